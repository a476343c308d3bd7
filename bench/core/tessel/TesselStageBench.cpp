#include "tessel/stage/TesselStage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

// The equaliser stage alone, stereo, every band in: high-pass, both shelves,
// the bell and a low-pass (four modal filters per channel after the two fixed
// ones). "core_pct" is the share of one core that real-time playback takes
// (CPU time per second of audio, in percent; ignore the unit "s" the library
// prints for an inverted rate).
namespace
{
struct Stage
{
    TesselStage::Controls controls;
    TesselStage stage;
    double fs;
    int block;
    std::vector<float> l, r;
    long pos = 0;

    Stage (double rate, int blockSize) : fs (rate), block (blockSize), l ((size_t) blockSize), r ((size_t) blockSize)
    {
        controls.on = true;
        auto& s = controls.setting;
        s.hf = 2;
        s.hfGain = 0.7;
        s.mid = 3;
        s.midGain = 0.4;
        s.hiQ = 1;
        s.lf = 2;
        s.lfGain = 0.6;
        s.hp = 1;
        s.lp = 3;
        stage.prepare (fs, 2, controls);
        for (int k = 0; k < 40; ++k)
            run();
    }

    void run()
    {
        for (int i = 0; i < block; ++i, ++pos)
        {
            const double t = (double) pos / fs;
            l[(size_t) i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t));
            r[(size_t) i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 330.0 * t));
        }
        float* io[2] = { l.data(), r.data() };
        stage.process (io, 2, block, controls, true, false);
    }

    // Moves the mid knob a little every block: a continuous sweep end to end
    // and back every two seconds, so designers always work and chains cross.
    void sweep()
    {
        const double phase = std::fmod ((double) pos / fs, 2.0);
        controls.setting.midGain = (double) (float) (phase < 1.0 ? phase : 2.0 - phase);
    }
};

void reportLoad (benchmark::State& state, const Stage& s)
{
    state.counters["core_pct"] = benchmark::Counter (s.block / s.fs / 100.0,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StageStatic (benchmark::State& state)
{
    Stage s ((double) state.range (0), 512);
    for (auto _ : state)
    {
        s.run();
        benchmark::DoNotOptimize (s.l[0]);
    }
    reportLoad (state, s);
}
BENCHMARK (BM_StageStatic)->ArgName ("fs")->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);

void BM_StageSweeping (benchmark::State& state)
{
    Stage s ((double) state.range (0), 512);
    for (auto _ : state)
    {
        s.sweep();
        s.run();
        benchmark::DoNotOptimize (s.l[0]);
    }
    reportLoad (state, s);
}
BENCHMARK (BM_StageSweeping)->ArgName ("fs")->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);

// CPU time of this thread: on a shared machine, wall time would count the
// moments the scheduler gave the core to someone else.
double threadMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}

// The slowest single host block of 64 samples at 48 kHz while the mid knob
// sweeps (four seconds of audio per iteration), in percent of the block's
// duration (1.33 ms), and the 99.9th percentile.
void BM_StageWorstBlock64 (benchmark::State& state)
{
    Stage s (48000.0, 64);
    std::vector<double> times;
    times.reserve (3 * 4 * 48000 / 64);
    for (auto _ : state)
    {
        for (int k = 0; k < 4 * 48000 / 64; ++k)
        {
            s.sweep();
            const double t0 = threadMicros();
            s.run();
            times.push_back (threadMicros() - t0);
        }
    }
    std::sort (times.begin(), times.end());
    const double block = 64.0 / 48000.0 * 1.0e6;
    state.counters["worst_pct_of_block"] = 100.0 * times.back() / block;
    // The one-in-a-thousand block: a measure less at the mercy of the other
    // processes sharing the machine's caches.
    state.counters["p999_pct_of_block"] = 100.0 * times[(size_t) (0.999 * (double) (times.size() - 1))] / block;
}
BENCHMARK (BM_StageWorstBlock64)->Iterations (3)->Unit (benchmark::kMillisecond);

// 0 at t = 0, 1 half a period later, 0 again after a whole period.
double triangle (double t, double period)
{
    const double phase = std::fmod (t / period, 1.0);
    return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
}

// Host blocks of 64 samples at 48 kHz, static (arg 0) or with the three gain
// knobs automated as a host does it, one value per block: mid, high and low
// gain on triangles of 3, 1.7 and 5 seconds. Each iteration plays the same
// 10 seconds on a new stage. "core_pct" is the mean share of a core;
// "p999_pct_of_block" and "worst_pct_of_block" are the 99.9th-percentile and
// the slowest block in percent of the block's duration (1.33 ms), each block
// taken at its fastest over the iterations, so that what the other processes
// on the machine cost a block now and then does not count; "p999_once_pct"
// and "worst_once_pct" are the same over every block played, noise and all.
// Times are the thread's CPU time.
void BM_StageBlock64 (benchmark::State& state)
{
    const bool automated = state.range (0) != 0;
    const int blocks = 10 * 48000 / 64;
    std::vector<double> fastest ((size_t) blocks, 1.0e300), all;
    all.reserve ((size_t) blocks * 5);
    double total = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto s = std::make_unique<Stage> (48000.0, 64);
        state.ResumeTiming();
        for (int k = 0; k < blocks; ++k)
        {
            if (automated)
            {
                const double t = (double) k * 64.0 / s->fs;
                // Float values, as the host's parameters hold them.
                auto& setting = s->controls.setting;
                setting.midGain = (double) (float) triangle (t, 3.0);
                setting.hfGain = (double) (float) triangle (t, 1.7);
                setting.lfGain = (double) (float) triangle (t, 5.0);
            }
            const double t0 = threadMicros();
            s->run();
            const double us = threadMicros() - t0;
            fastest[(size_t) k] = std::min (fastest[(size_t) k], us);
            total += us;
            all.push_back (us);
        }
    }
    const double block = 64.0 / 48000.0 * 1.0e6;
    auto percent = [block] (std::vector<double>& t, double q)
    {
        std::sort (t.begin(), t.end());
        return 100.0 * t[(size_t) (q * (double) (t.size() - 1))] / block;
    };
    state.counters["core_pct"] = 100.0 * total / ((double) all.size() * block);
    state.counters["p999_pct_of_block"] = percent (fastest, 0.999);
    state.counters["worst_pct_of_block"] = percent (fastest, 1.0);
    state.counters["p999_once_pct"] = percent (all, 0.999);
    state.counters["worst_once_pct"] = percent (all, 1.0);
}
BENCHMARK (BM_StageBlock64)->ArgName ("automated")->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond);
} // namespace
