#pragma once

#include "common/Steps.h"
#include "oc/StereoComp.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace oc
{
// The compressor's private state, for the tests that check it.
struct StereoCompInside
{
    StereoComp& c;
    int& activePath () { return c.activePath; }
    StereoComp::Path& activePathRef () { return c.activePathRef (); }
    StereoComp::Path (&paths ())[2] { return c.paths; }
    int& switchState () { return c.modeSwitch.state; }
    bool& learned () { return c.levelMatch.learned; }
    double& matchDb () { return c.levelMatch.matchDb; }
    int& fadeCount () { return c.modeSwitch.fadeCount; }
    int& avgCount () { return c.levelMatch.avgCount; }
    int& waitLen () { return c.modeSwitch.waitLen; }
    int& srcA () { return c.srcA; }
    int& srcB () { return c.srcB; }
    bool& learnA () { return c.learnA; }
    bool& learnB () { return c.learnB; }
    void start (int mode) { c.start (mode); }
};
} // namespace oc

inline oc::StereoCompInside inside (oc::StereoComp& c) { return { c }; }

// Drives an oc::StereoComp the way the processor does: per host block the
// settings, the external key pointers, beginBlock and processBlock. Setting
// changes happen at fixed sample positions so that renderings with different
// block sizes see them at the same samples.
namespace stereo_test
{
constexpr double kFs = 48000.0;
constexpr double kPi = 3.14159265358979323846;

struct Signal
{
    std::vector<float> l, r;
    size_t size () const { return l.size (); }
};

struct Event
{
    size_t at;
    std::function<void (oc::StereoComp&)> change;
};

inline std::unique_ptr<oc::StereoComp> makeComp (int channels = 2, int blockSize = 512)
{
    auto c = std::make_unique<oc::StereoComp> ();
    c->settings.reductionA = c->settings.reductionB = 0.8;
    c->settings.gainA = c->settings.gainB = 0.5;
    c->prepare (kFs, channels, blockSize);
    return c;
}

// A dense program-like signal: a few low partials with slow amplitude
// movement on each channel, different between the channels. Its largest
// sample-to-sample step is small, so a click stands out.
inline Signal program (size_t n, double level = 0.5, unsigned seed = 3)
{
    Signal s { std::vector<float> (n), std::vector<float> (n) };
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> ph (0.0, 2.0 * kPi);
    const double hz[] = { 55.0, 110.0, 165.5, 221.0, 330.0, 440.0 };
    double pl[6], pr[6];
    for (int k = 0; k < 6; ++k)
    {
        pl[k] = ph (rng);
        pr[k] = ph (rng);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / kFs;
        const double env = 0.75 + 0.25 * std::sin (2.0 * kPi * 1.3 * t);
        double a = 0.0, b = 0.0;
        for (int k = 0; k < 6; ++k)
        {
            a += std::sin (2.0 * kPi * hz[k] * t + pl[k]) / 6.0;
            b += std::sin (2.0 * kPi * hz[k] * 1.01 * t + pr[k]) / 6.0;
        }
        s.l[i] = (float) (level * env * a);
        s.r[i] = (float) (level * (1.0 - 0.3 * env) * b);
    }
    return s;
}

inline Signal sine (size_t n, double hz, double ampL, double ampR)
{
    Signal s { std::vector<float> (n), std::vector<float> (n) };
    for (size_t i = 0; i < n; ++i)
    {
        const double v = std::sin (2.0 * kPi * hz * (double) i / kFs);
        s.l[i] = (float) (ampL * v);
        s.r[i] = (float) (ampR * v);
    }
    return s;
}

// Renders the input through the compressor. blocks gives the host block
// sizes in turn (repeated); events are applied before the block that starts
// at their position (blocks are split there).
inline Signal render (oc::StereoComp& comp, const Signal& in, const std::vector<int>& blocks,
                      std::vector<Event> events = {}, const Signal* ext = nullptr)
{
    Signal out = in;
    size_t pos = 0, next = 0, b = 0;
    while (pos < out.size ())
    {
        while (next < events.size () && events[next].at <= pos)
            events[next++].change (comp);
        size_t n = (size_t) blocks[b++ % blocks.size ()];
        n = std::min (n, out.size () - pos);
        if (next < events.size ())
            n = std::min (n, events[next].at - pos);
        if (ext != nullptr)
            comp.setExternalKey (ext->l.data () + pos, ext->r.data () + pos);
        else
            comp.setExternalKey (nullptr, nullptr);
        float* io[2] = { out.l.data () + pos, (comp.channels () == 2 ? out.r.data () : out.l.data ()) + pos };
        comp.beginBlock ((int) n);
        comp.processBlock (io, (int) n);
        pos += n;
    }
    return out;
}

using kestra_test::maxStep;

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (to - from));
}

inline double db (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }
} // namespace stereo_test
