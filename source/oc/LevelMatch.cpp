/*
 * Accumulates the K-weighted power of the dry signal and of the output over windows of blockLen
 * samples; matchCount and matchSum carry a window across host blocks. Each finished window is
 * dropped as silent, skipped while skipBlocks counts down after restart or skipNext, or folded
 * into a running average. Once five windows have counted, every further window recomputes the
 * output-over-dry difference. prepare must come before learn, and restart clears the averages but
 * keeps matchDb.
 */
#include "oc/LevelMatch.h"

#include "oc/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace oc
{
namespace
{
constexpr double kWindowSeconds = 0.1;
constexpr double kSilencePower = 1.17e-6;  // about -59 dB: quieter windows never count
constexpr int kSkipWindows = 5;
constexpr int kMinAveraged = 5;
constexpr int kMaxAveraged = 30;
constexpr double kMaxMatchDb = 30.0;

using dsp::sanitise;
} // namespace

void LevelMatch::prepare (double fs, MeterFeed& feed) noexcept
{
    // At 48 kHz a window is 4800 samples; the max keeps it at one sample or more at very low
    // rates.
    blockLen = std::max (1, (int) std::lround (kWindowSeconds * fs));
    for (auto& ch : kWeight)
        for (auto& k : ch)
            k.prepare (fs);
    matchDb = 0.0;
    learned = false;
    feed.matchPublished.store (0.0f);
    feed.matchPublishedFlag.store (false);
    restart ();
}

void LevelMatch::restart () noexcept
{
    matchCount = 0;
    matchSum[0] = matchSum[1] = 0.0;
    avgCount = 0;
    avgPower[0] = avgPower[1] = 0.0;
    skipBlocks = kSkipWindows;
    for (auto& ch : kWeight)
        for (auto& k : ch)
            k.clear ();
}

void LevelMatch::skipNext () noexcept
{
    skipBlocks = kSkipWindows;
}

void LevelMatch::learn (const float* const* dry, const float* const* out, int nch, double scale, int n,
                        MeterFeed& feed) noexcept
{
    int i = 0;
    while (i < n)
    {
        // Windows close exactly every blockLen samples, however the
        // host splits its blocks.
        const int len = std::min (n - i, blockLen - matchCount);
        for (int ch = 0; ch < nch; ++ch)
        {
            double sd = 0.0, so = 0.0;
            for (int k = i; k < i + len; ++k)
            {
                const double d = kWeight[ch][0].run (dry[ch][k]);
                const double o = kWeight[ch][1].run (sanitise (out[ch][k]));
                sd += d * d;
                so += o * o;
            }
            matchSum[0] += sd;
            matchSum[1] += so;
        }
        matchCount += len;
        i += len;
        if (matchCount < blockLen)
            break;

        const double meanDry = matchSum[0] * scale / matchCount;
        const double meanOut = matchSum[1] * scale / matchCount;
        if (meanDry > kSilencePower)
        {
            if (skipBlocks > 0)
            {
                --skipBlocks;
            }
            else
            {
                // avgCount climbs to 30 and then stays there, so each later window weighs 1/30 and
                // the average becomes exponential rather than a plain mean. For example, the
                // fourth window adds (meanDry - avg) / 4.
                avgCount = std::min (avgCount, kMaxAveraged - 1) + 1;
                avgPower[0] += (meanDry - avgPower[0]) / avgCount;
                avgPower[1] += (meanOut - avgPower[1]) / avgCount;
                if (avgCount >= kMinAveraged)
                {
                    // The 1e-12 floor keeps log10 finite when the output is silent. avgPower[0] is
                    // an average of windows each above kSilencePower, so the division is by a
                    // positive number.
                    matchDb = std::clamp (10.0 * std::log10 (std::max (avgPower[1], 1e-12) / avgPower[0]),
                                          -kMaxMatchDb, kMaxMatchDb);
                    learned = true;
                    feed.matchPublished.store ((float) matchDb, std::memory_order_relaxed);
                    feed.matchPublishedFlag.store (true, std::memory_order_relaxed);
                }
            }
        }
        matchSum[0] = matchSum[1] = 0.0;
        matchCount = 0;
    }
}
} // namespace oc
