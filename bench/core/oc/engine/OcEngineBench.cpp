#include "oc/calibration/Calibration.h"
#include "oc/engine/RivuradEzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// A program-like signal: two tones and a slow level change, so the detector,
// the stage and the cell all work (about 10 to 20 dB of reduction).
std::vector<float> programSignal (double fs, int n, double phase)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double env = 0.3 + 0.25 * std::sin (2.0 * M_PI * 0.7 * t + phase);
        x[(size_t) i] = (float) (env * (std::sin (2.0 * M_PI * 110.0 * t + phase)
                                       + 0.5 * std::sin (2.0 * M_PI * 2300.0 * t)));
    }
    return x;
}

// How the engine runs: wide false holds it to its baseline SSE2 loop on every
// processor; linked false runs the two channels as independent lanes (as in
// Dual L/R and Mid/Side); withKey feeds it a key of its own.
struct Variant
{
    bool wide = true;
    bool linked = true;
    bool withKey = false;
    bool wideRegisters = true;    // false: the AVX2 loop steps two cells one after the other
};

// Reports the time per sample frame (one sample of every channel).
void runProcess (benchmark::State& state, double fs, int channels, Variant variant = {})
{
    oc::RivuradEzer e;
    e.allowWideArithmetic = variant.wide;
    e.allowWideRegisters = variant.wideRegisters;
    e.link = variant.linked;
    e.setPeakReduction (0.8);
    e.prepare (fs, channels, nullptr);    // calibrates once per process (cached)
    const int len = (int) fs;             // one second, played in a loop
    std::vector<std::vector<float>> source, key;
    for (int ch = 0; ch < channels; ++ch)
    {
        source.push_back (programSignal (fs, len, ch));
        key.push_back (programSignal (fs, len, ch + 0.5));
    }
    std::vector<std::vector<float>> work ((size_t) channels, std::vector<float> (kBlock));
    int pos = 0;
    for (auto _ : state)
    {
        float* io[2];
        const float* keyIn[2];
        for (int ch = 0; ch < channels; ++ch)
        {
            std::copy (source[(size_t) ch].begin() + pos, source[(size_t) ch].begin() + pos + kBlock,
                       work[(size_t) ch].begin());
            io[ch] = work[(size_t) ch].data();
            keyIn[ch] = key[(size_t) ch].data() + pos;
        }
        e.process (io, kBlock, variant.withKey ? keyIn : nullptr);
        benchmark::DoNotOptimize (work[0][0]);
        pos = pos + 2 * kBlock > len ? 0 : pos + kBlock;
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
    // Time per frame (printed as a duration).
    state.counters["per_frame"] = benchmark::Counter ((double) kBlock, benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
}

void BM_ProcessStereo48k (benchmark::State& state)
{
    runProcess (state, 48000.0, 2);
}

void BM_ProcessMono96k (benchmark::State& state)
{
    runProcess (state, 96000.0, 1);
}

// Two independent lanes, as Dual L/R and Mid/Side run.
void BM_ProcessStereo48kUnlinked (benchmark::State& state)
{
    runProcess (state, 48000.0, 2, { true, false, false });
}

// With a key of its own, as with the key filters or an external key.
void BM_ProcessStereo48kKeyed (benchmark::State& state)
{
    runProcess (state, 48000.0, 2, { true, true, true });
}

void BM_ProcessStereo48kBaseline (benchmark::State& state)
{
    runProcess (state, 48000.0, 2, { false, true, false });
}

void BM_ProcessMono96kBaseline (benchmark::State& state)
{
    runProcess (state, 96000.0, 1, { false, true, false });
}

// Each loop the dispatch can choose, at each oversampling rate (4x at 44.1
// and 48 kHz, 2x at 96 kHz), linked (Stereo) and as two lanes (Dual L/R and
// Mid/Side): loop 0 is the baseline, 1 AVX2 with fused multiply-adds, 2 the
// same with AVX-512's registers for two cells side by side (unlinked only;
// where the processor has them, else as 1).
void BM_ProcessStereo (benchmark::State& state)
{
    const int loop = (int) state.range (2);
    runProcess (state, (double) state.range (0), 2, { loop > 0, state.range (1) != 0, false, loop > 1 });
}

// Cold: the calibration itself, as the first prepare of a process pays it.
void BM_CalibrateCold (benchmark::State& state)
{
    const double fs = (double) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (oc::calibrateCurves (oc::Tune(), fs));
}

// Cached: every later prepare at a rate already calibrated (another engine,
// another instance, a host re-prepare).
void BM_PrepareCached (benchmark::State& state)
{
    const double fs = (double) state.range (0);
    oc::RivuradEzer e;
    e.prepare (fs, 2, nullptr);
    for (auto _ : state)
    {
        e.prepare (fs, 2, nullptr);
        benchmark::DoNotOptimize (e.latency);
    }
}
}

BENCHMARK (BM_ProcessStereo48k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessMono96k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessStereo48kUnlinked)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessStereo48kKeyed)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessStereo48kBaseline)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessMono96kBaseline)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessStereo)
    ->ArgNames ({ "fs", "linked", "loop" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 1, 0 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalibrateCold)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_PrepareCached)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
