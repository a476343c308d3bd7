#include "core/oc/engine/EngineFixtures.h"
#include "core/oc/engine/ReferenceEngine.h"
#include "common/Sanitizers.h"

#include "oc/math/WideArithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

// Every sample loop of the engine (the baseline, the AVX2 loop, the AVX2 loop
// with AVX-512's registers for two cells side by side) against the plain
// reference, over programs of attacks, holds, releases, silence, a key that
// comes and goes, the limit mode, knob moves, a full bypass and restart, and
// host blocks of many sizes. The reference alone also runs the general
// model's options, which the loops do not have.
namespace
{
const auto kCurves = octest::rampCurves();

enum class Loop { baseline, wide, wideRegisters };

struct Event
{
    double at;    // seconds
    std::function<void (oc::RivuradEzer::Knobs*, oc::RivuradEzer::Smoothed&, std::function<void (double, int)>)> change;
};

struct Program
{
    const char* name;
    double fs;
    int channels;
    bool link;
    double seconds;
    double keyFrom, keyTo;    // the external key is there in [keyFrom, keyTo)
    std::vector<Event> events;
};

// Bursts and holds of a dense signal, quiet stretches and silence; the
// channels differ.
float programSample (int ch, int i, double fs, std::mt19937& rng)
{
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    const double t = i / fs;
    const double f = ch == 0 ? 97.0 : 151.0;
    double level;
    if (t < 0.02)
        level = 0.0;                        // silence
    else if (t < 0.17)
        level = 0.9;                        // sudden attack
    else if (t < 0.27)
        level = 0.45;                       // hold
    else if (t < 0.42)
        level = 0.01;                       // release
    else if (t < 0.52)
        level = 0.0;                        // silence
    else
        level = 0.15 + 0.6 * std::abs (std::sin (2.0 * M_PI * 2.5 * t));    // moving program
    return (float) (level * (0.7 * std::sin (2.0 * M_PI * f * t) + 0.3 * d (rng)));
}

struct Result
{
    double worstOutput = 0.0;      // largest |engine - reference| of an output sample
    double worstGain = 0.0;        // largest relative gain difference at block ends
    double errorDb = -400.0;       // error energy over signal energy
    double leastGain = 1.0;        // the deepest reduction the program reached
};

// The engine and the reference set up for a program.
oc::RivuradEzer preparedEngine (const Program& p)
{
    oc::RivuradEzer e;
    e.setPeakReduction (0.85);
    e.prepare (p.fs, p.channels, &kCurves);
    e.link = p.link;
    e.setPeakReduction (0.6, 1);
    e.knobs[1].makeup.target = 1.4;
    e.reset();
    return e;
}

struct Signals
{
    std::vector<float> in[2], key[2];
};

Signals signalsFor (const Program& p)
{
    const int n = (int) (p.seconds * p.fs);
    Signals s;
    std::mt19937 rng (1);
    for (int ch = 0; ch < 2; ++ch)
    {
        s.in[ch].resize ((size_t) n);
        s.key[ch].resize ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            s.in[ch][(size_t) i] = programSample (ch, i, p.fs, rng);
            s.key[ch][(size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * (300.0 + 200.0 * ch) * i / p.fs));
        }
    }
    return s;
}

Result compare (const Program& p, Loop loop)
{
    auto e = preparedEngine (p);
    e.allowWideArithmetic = loop != Loop::baseline;
    e.allowWideRegisters = loop == Loop::wideRegisters;
    octest::ReferenceEngine ref (e);

    const int n = (int) (p.seconds * p.fs);
    const auto [in, key] = signalsFor (p);
    std::vector<float> out[2] = { in[0], in[1] }, expected[2] = { in[0], in[1] };

    const int blocks[] = { 1, 7, 64, 333, 512, 16, 100 };
    Result r;
    double err = 0.0, energy = 0.0;
    size_t nextEvent = 0;
    for (int start = 0, b = 0; start < n; ++b)
    {
        int len = std::min (blocks[b % 7], n - start);
        while (nextEvent < p.events.size() && (int) (p.events[nextEvent].at * p.fs) <= start)
        {
            const auto& change = p.events[nextEvent++].change;
            change (e.knobs, e.active, [&] (double pr, int lane) { e.setPeakReduction (pr, lane); });
            change (ref.knobs, ref.active, [&] (double pr, int lane) { ref.setPeakReduction (pr, lane); });
        }
        if (nextEvent < p.events.size())
            len = std::min (len, std::max (1, (int) (p.events[nextEvent].at * p.fs) - start));
        const double t = start / p.fs;
        const bool withKey = t >= p.keyFrom && t < p.keyTo;
        float* io[2] = { out[0].data() + start, out[p.channels - 1].data() + start };
        float* ioRef[2] = { expected[0].data() + start, expected[p.channels - 1].data() + start };
        const float* k[2] = { key[0].data() + start, key[(size_t) p.channels - 1].data() + start };
        e.process (io, len, withKey ? k : nullptr);
        ref.process (ioRef, len, withKey ? k : nullptr);
        for (int ch = 0; ch < p.channels; ++ch)
        {
            r.worstGain = std::max (r.worstGain, std::abs (e.lastGain[ch] - ref.lastGain[ch]) / ref.lastGain[ch]);
            r.leastGain = std::min (r.leastGain, ref.lastGain[ch]);
            for (int i = start; i < start + len; ++i)
            {
                const double x = expected[ch][(size_t) i], d = out[ch][(size_t) i] - x;
                r.worstOutput = std::max (r.worstOutput, std::abs (d));
                err += d * d;
                energy += x * x;
            }
        }
        start += len;
    }
    r.errorDb = 10.0 * std::log10 (err / energy + 1e-40);
    return r;
}

// Knob moves shared by the programs.
auto limitOn (int lane)
{
    return [lane] (oc::RivuradEzer::Knobs* k, oc::RivuradEzer::Smoothed&, auto) {
        for (int l = 0; l < 2; ++l)
            if (lane < 0 || l == lane)
                k[l].limitBlend.target = 1.0;
    };
}
auto reduction (double pr, int lane)
{
    return [=] (oc::RivuradEzer::Knobs*, oc::RivuradEzer::Smoothed&, auto set) { set (pr, lane); };
}
auto makeup (double gain)
{
    return [=] (oc::RivuradEzer::Knobs* k, oc::RivuradEzer::Smoothed&, auto) { k[0].makeup.target = gain; };
}
auto bypass (bool off)
{
    return [=] (oc::RivuradEzer::Knobs*, oc::RivuradEzer::Smoothed& a, auto) { a.target = off ? 0.0 : 1.0; };
}

const std::vector<Event> kMoves = {
    { 0.2, limitOn (-1) }, { 0.3, reduction (0.5, -1) }, { 0.35, makeup (2.0) }, { 0.6, reduction (1.0, -1) },
};

std::vector<Program> programs()
{
    return {
        { "mono 48k", 48000.0, 1, true, 1.25, 0.25, 0.55,
          { { 0.2, limitOn (-1) }, { 0.3, reduction (0.5, -1) }, { 0.35, makeup (2.0) }, { 0.6, bypass (true) },
            { 1.0, bypass (false) }, { 1.05, reduction (1.0, -1) } } },
        { "linked 44.1k", 44100.0, 2, true, 0.8, 0.1, 0.5, kMoves },
        { "unlinked 96k", 96000.0, 2, false, 0.8, 0.3, 0.7, { { 0.15, limitOn (1) }, { 0.4, reduction (0.95, 0) } } },
        { "unlinked 48k", 48000.0, 2, false, 0.8, 0.45, 10.0, { { 0.25, limitOn (0) }, { 0.5, reduction (0.3, 1) } } },
    };
}

// What a loop may differ from the reference by.
//
// The baseline loop does the reference's single-precision steps operation for
// operation; it differs in the cell, whose fast exp and log (relative error
// about 6e-11) and rearranged step agree with the plain step to about 1e-9 in
// the gain (the cell's own tests), and in double-precision sums taken in
// another order. Its output may differ by rounding alone: two units in the
// last place of a full-scale float.
//
// The AVX2 loops fuse multiplies with adds, also in single-precision steps
// (stage power, curve index, output shaping), so they round differently
// there: a unit in the last place of the curve index (about 7.6e-6 at index
// 100) moves the drive by up to 2.3e-6 dB with these curves, 2.6e-7 in the
// gain for one sample, which the cell's attack averages down (measured: at
// most 2.1e-8). The bounds are 1e-7 in the gain, 1e-6 in an output sample
// and -135 dB of error energy; a relative change of 1e-6 in the trap fill or
// in the stage output of a wide loop breaks the gain bound four- to eightfold.
struct Tolerance
{
    double output, gain, errorDb;
};

void expectMatch (Loop loop)
{
    const Tolerance tol = loop == Loop::baseline ? Tolerance { 2.4e-7, 1e-9, -140.0 } : Tolerance { 1e-6, 1e-7, -135.0 };
    const auto all = programs();
    for (size_t i = 0; i < all.size(); ++i)
    {
        // Under the sanitizers every other program, for time.
        if (kestra_test::kSanitized && i % 2 == 1)
            continue;
        const auto& p = all[i];
        const auto r = compare (p, loop);
        std::printf ("%-14s worst output %.3g  worst gain %.3g  error %.1f dB  deepest gain %.3f\n", p.name,
                     r.worstOutput, r.worstGain, r.errorDb, r.leastGain);
        EXPECT_LT (r.leastGain, 0.2) << p.name;    // the program compresses hard
        EXPECT_LT (r.worstOutput, tol.output) << p.name;
        EXPECT_LT (r.worstGain, tol.gain) << p.name;
        EXPECT_LT (r.errorDb, tol.errorDb) << p.name;
    }
}
} // namespace

TEST (EngineReference, BaselineLoopMatchesTheReference)
{
    expectMatch (Loop::baseline);
}

TEST (EngineReference, Avx2LoopMatchesTheReference)
{
    if (! oc::processorHasWideArithmetic())
        GTEST_SKIP() << "this processor has no AVX2 with fused multiply-add";
    expectMatch (Loop::wide);
}

TEST (EngineReference, Avx512RegistersLoopMatchesTheReference)
{
    if (! oc::processorHasWideRegisters())
        GTEST_SKIP() << "this processor has no AVX-512 with 256-bit vectors";
    expectMatch (Loop::wideRegisters);
}

// The general model's options of the cell and the stage, which the shipped
// tune leaves off (the engine's loops do not compute them), run in the
// reference: the output stays finite and bounded, the program compresses
// hard, and the gain comes back in the silence.
TEST (EngineReference, TheGeneralModelRunsEveryOption)
{
    auto cellOptions = [] (oc::Tune& t) {
        t.attackShape = 3.0;
        t.kneeDbExponent = 3.0;
        t.peakHoldTime = 0.002;
        t.excessSmoothTime = 0.01;
        t.transferTime = 0.05;
        t.decayRelief = 0.3;
        t.rateLimitDbPerMs = 4.0;
        t.rateLimitExponent = 2.0;
    };
    auto stageOptions = [] (oc::Tune& t) {
        t.kneeExponent = 3.0;
        t.followerAttack = 0.001;
        t.followerRelease = 0.05;
        t.followerBlend = 0.5;
        t.crossLowOrder = 3.0;
        t.crossHighOrder = 1.0;
        t.stageAsymmetry = 0.1;
        t.sidechainBleed = 0.2;
        t.attackSoftLevel = 30.0;
        t.stepLimitMs = 0.3;
        t.stepLimitExponent = 2.0;
    };
    const Program p { "options", 48000.0, 2, false, 0.8, 0.65, 0.75, kMoves };
    for (auto options : { +cellOptions, +stageOptions })
    {
        oc::Tune tune;
        options (tune);
        const auto e = preparedEngine (p);
        octest::ReferenceEngine ref (e, tune);
        auto [in, key] = signalsFor (p);
        const int n = (int) in[0].size();
        double leastGain = 1.0, peak = 0.0, gainAtSilence = 0.0, gainInQuiet = 0.0;
        size_t nextEvent = 0;
        for (int start = 0; start < n; start += 64)
        {
            const int len = std::min (64, n - start);
            while (nextEvent < p.events.size() && (int) (p.events[nextEvent].at * p.fs) <= start)
                p.events[nextEvent++].change (ref.knobs, ref.active, [&] (double pr, int lane) { ref.setPeakReduction (pr, lane); });
            const double t = start / p.fs;
            float* io[2] = { in[0].data() + start, in[1].data() + start };
            const float* k[2] = { key[0].data() + start, key[1].data() + start };
            ref.process (io, len, t >= p.keyFrom && t < p.keyTo ? k : nullptr);
            for (int ch = 0; ch < 2; ++ch)
            {
                leastGain = std::min (leastGain, ref.lastGain[ch]);
                for (int i = start; i < start + len; ++i)
                {
                    ASSERT_TRUE (std::isfinite (in[ch][(size_t) i])) << i;
                    peak = std::max (peak, (double) std::abs (in[ch][(size_t) i]));
                }
            }
            if (t < 0.42)
                gainAtSilence = std::min (ref.lastGain[0], ref.lastGain[1]);
            if (t < 0.52)
                gainInQuiet = std::min (ref.lastGain[0], ref.lastGain[1]);
        }
        EXPECT_LT (leastGain, 0.2);
        EXPECT_LT (peak, 4.0);
        EXPECT_GT (gainInQuiet, 1.1 * gainAtSilence);    // 0.1 s into the silence
    }
}
