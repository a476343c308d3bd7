#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The equaliser's knobs automated the way hosts automate: one value per
// block, set before the block is processed. The left channel carries probe
// sines whose level shows the band; the right channel carries a dense
// program signal, on which a click would stand out. The compressor does not
// compress here, so it passes both unchanged.
using namespace rig;

namespace
{
const Audio kNoKey;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kProbeLevel = 0.03;
constexpr double kStretchSec = 0.25;   // the stretch whose level is compared
constexpr double kRecentSec = 0.4;     // how far back a value counts as recent
constexpr double kToleranceDb = 1.5;
constexpr double kHoldSec = 0.25;      // at the first value, before the knob moves

// 0 at t = 0, 1 half a period later, 0 again after a whole period.
double triangle (double t, double period)
{
    const double phase = std::fmod (t / period, 1.0);
    return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
}

// A knob and what it does: the switches that bring its band in, the
// frequencies that show the band, and the value the host sends for the block
// that starts at time t of the movement (block `index` of it).
struct Automation
{
    const char* what;
    const char* id;
    std::function<void (Rig&)> bandIn;
    std::vector<double> probes;
    std::function<float (double t, long index)> value;
    double seconds;   // of movement, after the hold
};

// The levels of the probes, in dB, over [from, from + n): a DFT bin each.
// Every probe makes a whole number of cycles in a stretch (a multiple of
// 4 Hz), so steady probes do not leak into each other's bins.
std::vector<double> levels (const std::vector<float>& x, size_t from, size_t n, const std::vector<double>& probes, double fs)
{
    std::vector<double> out;
    for (double f : probes)
    {
        std::complex<double> sum = 0.0, w = 1.0;
        const auto step = std::polar (1.0, -kTwoPi * f / fs);
        for (size_t i = from; i < from + n; ++i)
        {
            sum += (double) x[i] * w;
            w *= step;
        }
        out.push_back (20.0 * std::log10 (std::max (2.0 * std::abs (sum) / (double) n, 1e-12)));
    }
    return out;
}

Audio signal (const std::vector<double>& probes, size_t n, double fs)
{
    Audio in (2, std::vector<float> (n));
    for (size_t i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (double f : probes)
            s += kProbeLevel * std::sin (kTwoPi * f * (double) i / fs);
        in[0][i] = (float) s;
    }
    in[1] = program (1, n, 0.5)[0];
    return in;
}

// A processor that has played nothing but `value` from its preparation on.
std::unique_ptr<Rig> staticRig (const Automation& a, float value, double fs)
{
    auto r = std::make_unique<Rig> (Set::stereo(), Set::disabled(), 512, fs);
    r->set ("reduction", 0.0f);
    a.bandIn (*r);
    r->set (a.id, value);
    r->p->prepareToPlay (fs, 512);
    return r;
}

// What the host sends: the value of each block, from the knob's first value.
struct Rendered
{
    Audio out;
    std::vector<std::pair<size_t, float>> sent;   // block start, value
    long allocations = 0, locks = 0;
};

Rendered automate (const Automation& a, const Audio& in, int block, double fs)
{
    auto r = staticRig (a, a.value (0.0, 0), fs);
    r->countRealTime = true;
    Rendered result;
    const size_t n = in[0].size(), hold = (size_t) (kHoldSec * fs);
    result.out.assign (2, std::vector<float> (n));
    std::vector<float> l ((size_t) block), rr ((size_t) block);
    long index = 0;
    for (size_t pos = 0; pos < n; pos += (size_t) block)
    {
        const size_t len = std::min ((size_t) block, n - pos);
        const double t = pos < hold ? 0.0 : (double) (pos - hold) / fs;
        const float v = a.value (t, pos < hold ? 0 : index++);
        r->set (a.id, v);
        result.sent.push_back ({ pos, v });
        std::copy (in[0].begin() + (long) pos, in[0].begin() + (long) (pos + len), l.begin());
        std::copy (in[1].begin() + (long) pos, in[1].begin() + (long) (pos + len), rr.begin());
        float* ch[2] = { l.data(), rr.data() };
        r->block (ch, 2, (int) len);
        std::copy (l.begin(), l.begin() + (long) len, result.out[0].begin() + (long) pos);
        std::copy (rr.begin(), rr.begin() + (long) len, result.out[1].begin() + (long) pos);
    }
    result.allocations = r->allocations;
    result.locks = r->locks;
    return result;
}

// The probe levels of a static render at each value: a grid over 0..1 for
// a gain knob (linear in dB between grid points), or the positions of a
// stepped knob.
struct StaticLevels
{
    std::vector<float> values;
    std::vector<std::vector<double>> db;
    bool stepped = false;

    StaticLevels (const Automation& a, std::vector<float> at, bool isStepped, double fs)
        : values (std::move (at)), stepped (isStepped)
    {
        const size_t settle = (size_t) (kHoldSec * fs), window = (size_t) (kStretchSec * fs);
        const auto in = signal (a.probes, settle + window, fs);
        for (float v : values)
        {
            auto r = staticRig (a, v, fs);
            const auto out = r->render (in, kNoKey, { 512 });
            db.push_back (levels (out[0], settle, window, a.probes, fs));
        }
    }

    std::vector<double> at (float v) const
    {
        if (stepped)
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] == v)
                    return db[i];
        size_t i = 1;
        while (i + 1 < values.size() && values[i] < v)
            ++i;
        const double f = std::clamp ((double) (v - values[i - 1]) / (double) (values[i] - values[i - 1]), 0.0, 1.0);
        std::vector<double> out;
        for (size_t k = 0; k < db[i].size(); ++k)
            out.push_back (db[i - 1][k] + f * (db[i][k] - db[i - 1][k]));
        return out;
    }
};

// How far, at worst, a probe's level over a stretch of the automated render
// lies outside the levels of static renders at the values the knob had in the
// 400 ms up to the stretch's end, in dB (negative when inside). For a gain
// knob those are all values between its lowest and highest there, since the
// knob passed through them; a level between two values' levels is what a
// crossfade from one to the other plays.
double outside (const Automation& a, const Rendered& r, const StaticLevels& ref, double fs, std::string& where)
{
    const size_t stretch = (size_t) (kStretchSec * fs), recent = (size_t) (kRecentSec * fs);
    const size_t first = (size_t) (kHoldSec * fs), n = r.out[0].size();
    double worst = -1e9;
    for (size_t from = first; from + stretch <= n; from += stretch)
    {
        const size_t end = from + stretch;
        const auto got = levels (r.out[0], from, stretch, a.probes, fs);
        // The values of the blocks that overlap [end - recent, end).
        std::vector<float> had;
        for (size_t k = 0; k < r.sent.size(); ++k)
        {
            const size_t blockEnd = k + 1 < r.sent.size() ? r.sent[k + 1].first : n;
            if (blockEnd > end - std::min (end, recent) && r.sent[k].first < end)
                had.push_back (r.sent[k].second);
        }
        if (! ref.stepped)
        {
            const auto [lo, hi] = std::minmax_element (had.begin(), had.end());
            const float from0 = *lo, to0 = *hi;
            had.clear();
            had.push_back (from0);
            for (float v : ref.values)
                if (v > from0 && v < to0)
                    had.push_back (v);
            had.push_back (to0);
        }
        for (size_t p = 0; p < a.probes.size(); ++p)
        {
            double lo = 1e9, hi = -1e9;
            for (float v : had)
            {
                const double l = ref.at (v)[p];
                lo = std::min (lo, l);
                hi = std::max (hi, l);
            }
            const double excess = std::max (lo - got[p], got[p] - hi);
            if (excess > worst)
            {
                worst = excess;
                where = "stretch at " + std::to_string ((double) from / fs) + " s, probe " + std::to_string ((int) a.probes[p])
                        + " Hz: " + std::to_string (got[p]) + " dB against " + std::to_string (lo) + " .. "
                        + std::to_string (hi) + " dB";
            }
        }
    }
    return worst;
}

// Renders the automation at every block size and checks that the band follows
// the knob, that nothing clicks (the program's largest step between samples
// within 1.1 times that of static renders at the values it passes), and that
// the audio thread neither allocates nor locks.
void follows (const Automation& a, const std::vector<float>& clickRefs, bool stepped, const std::vector<float>& grid,
              const std::vector<int>& blocks, double fs)
{
    const size_t n = (size_t) ((kHoldSec + a.seconds) * fs);
    const auto in = signal (a.probes, n, fs);
    const StaticLevels ref (a, grid, stepped, fs);
    double calm = 0.0;
    for (float v : clickRefs)
        calm = std::max (calm, maxStep (staticRig (a, v, fs)->render (in, kNoKey, { 512 })[1], 0, n));

    for (int block : blocks)
    {
        const std::string where = std::string (a.what) + " at " + std::to_string ((int) fs) + " Hz, blocks of "
                                  + std::to_string (block);
        const auto r = automate (a, in, block, fs);
        std::string worstAt;
        EXPECT_LE (outside (a, r, ref, fs, worstAt), kToleranceDb) << where << ": " << worstAt;
        EXPECT_LT (maxStep (r.out[1], 0, n), 1.1 * calm) << where;
        EXPECT_EQ (r.allocations, 0) << where;
        EXPECT_EQ (r.locks, 0) << where;
    }
}

std::vector<float> gainGrid()
{
    std::vector<float> g;
    for (int i = 0; i <= 32; ++i)
        g.push_back ((float) i / 32.0f);
    return g;
}

const std::vector<int> kBlocks = { 16, 32, 64, 128, 512, 4096 };

// A gain knob on a triangle, 0 -> 1 -> 0 over four seconds.
Automation gain (const char* what, const char* id, std::function<void (Rig&)> bandIn, double probe)
{
    return { what, id, std::move (bandIn), { probe }, [] (double t, long) { return (float) triangle (t, 4.0); }, 4.0 };
}
} // namespace

TEST (EqualiserAutomation, MidGainFollowsAtEveryBlockSize)
{
    const auto a = gain ("mid gain", "tsMidGain", [] (Rig& r) { r.set ("tsMid", 3); }, 1600.0);
    for (double fs : { 48000.0, 96000.0 })
        follows (a, { 0.0f, 0.5f, 1.0f }, false, gainGrid(), kBlocks, fs);
}

TEST (EqualiserAutomation, HighGainFollowsAtEveryBlockSize)
{
    const auto a = gain ("high gain", "tsHfGain", [] (Rig& r) { r.set ("tsHf", 2); }, 8000.0);
    for (double fs : { 48000.0, 96000.0 })
        follows (a, { 0.0f, 0.5f, 1.0f }, false, gainGrid(), kBlocks, fs);
}

TEST (EqualiserAutomation, LowGainFollowsAtEveryBlockSize)
{
    const auto a = gain ("low gain", "tsLfGain", [] (Rig& r) { r.set ("tsLf", 2); }, 40.0);
    for (double fs : { 48000.0, 96000.0 })
        follows (a, { 0.0f, 0.5f, 1.0f }, false, gainGrid(), kBlocks, fs);
}

// One value per sample.
TEST (EqualiserAutomation, MidGainFollowsInOneSampleBlocks)
{
    const auto a = gain ("mid gain", "tsMidGain", [] (Rig& r) { r.set ("tsMid", 3); }, 1600.0);
    follows (a, { 0.0f, 0.5f, 1.0f }, false, gainGrid(), { 1 }, 48000.0);
}

// The bell's frequency switch, a new position at every block: it alternates
// between two neighbouring positions, and the pair moves up one position every
// 0.6 s (360/700 Hz, then 700 Hz/1.6 kHz, ... up to 4.8/7.2 kHz). The probes
// sit at the six centre frequencies; the boost at full gain shows which
// positions play. (Blocks of half a hop would show every hop the same one of
// the pair: 24 samples do not.)
TEST (EqualiserAutomation, SteppedFrequencyFollowsAtEveryBlockSize)
{
    const Automation a { "bell frequency", "tsMid", [] (Rig& r) { r.set ("tsMidGain", 1.0f); },
                         { 360.0, 700.0, 1600.0, 3200.0, 4800.0, 7200.0 },
                         [] (double t, long index) { return (float) (1 + std::min ((int) (t / 0.6), 4) + index % 2); },
                         3.0 };
    const std::vector<float> positions = { 1, 2, 3, 4, 5, 6 };
    for (double fs : { 48000.0, 96000.0 })
        follows (a, positions, true, positions, { 24, 64, 500 }, fs);
}
