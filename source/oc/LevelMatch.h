#pragma once

#include "oc/KWeighting.h"
#include "oc/MeterFeed.h"

namespace oc
{
// The level match behind the level-matched bypass: while the compressor runs
// it measures, in windows of 100 ms, the K-weighted power of the dry signal
// and of the output, averages the windows that are not silent, and learns the
// difference in dB, which the bypass then applies to the dry signal.
class LevelMatch
{
public:
    static constexpr int kMaxChannels = 2;

    // Sizes the windows and weighting filters for fs and forgets what was
    // learned. Not for the audio thread.
    void prepare (double fs, MeterFeed& feed) noexcept;

    // Restarts the measurement (count and averages cleared, the next five
    // windows skipped). The learned value is kept.
    void restart () noexcept;
    // Skips the next five windows, after the compressor comes back on.
    void skipNext () noexcept;

    // Measures n samples of dry and output on nch channels; scale 2 counts a
    // mid/side pair as the left and right it stands for. Publishes a newly
    // learned difference to the feed.
    void learn (const float* const* dry, const float* const* out, int nch, double scale, int n,
                MeterFeed& feed) noexcept;

    bool learned = false;
    double matchDb = 0.0;  // output over dry, in dB

private:
    friend struct StereoCompInside;

    KWeighting kWeight[kMaxChannels][2];  // dry, output
    int blockLen = 4800;
    int matchCount = 0;
    double matchSum[2] = { 0.0, 0.0 };  // dry, output
    int skipBlocks = 5;
    int avgCount = 0;
    double avgPower[2] = { 0.0, 0.0 };
};
} // namespace oc
