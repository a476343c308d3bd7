#include "PluginBench.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

// The whole processor (equaliser stage and compressor) with every band of the
// equaliser in, at 48 kHz stereo in blocks of 512: static and with the mid
// knob sweeping; in blocks of 64, static and with the three gains automated;
// and the processor's preparation, cold (a rate no instance has prepared for)
// and again at a rate prepared before.
namespace
{
using namespace pluginbench;

struct Plugin
{
    std::unique_ptr<RivuradEzerProcessor> p = std::make_unique<RivuradEzerProcessor>();
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    long pos = 0;

    explicit Plugin (int blockSamples = kBlock) : blockSize (blockSamples), buffer (2, blockSamples)
    {
        startJuce();
        set ("reduction", 0.8f);
        set ("tsHp", 1);
        set ("tsLp", 3);
        set ("tsLf", 2);
        set ("tsLfGain", 0.6f);
        set ("tsHf", 2);
        set ("tsHfGain", 0.7f);
        set ("tsMid", 3);
        set ("tsMidGain", 0.4f);
        p->prepareToPlay (kFs, blockSize);
        for (int k = 0; k < 40 * kBlock / blockSize; ++k)
            block();
    }

    void set (const char* id, float plain) { pluginbench::set (*p, id, plain); }

    void block()
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = buffer.getWritePointer (c);
            for (int i = 0; i < blockSize; ++i)
                x[i] = (float) (0.4 * std::sin (2.0 * 3.14159265358979 * (110.0 + 55.0 * c) * (double) (pos + i) / kFs));
        }
        p->processBlock (buffer, midi);
        pos += blockSize;
    }
};

void BM_PluginEqualiserStatic (benchmark::State& state)
{
    Plugin b;
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_PluginEqualiserStatic)->Unit (benchmark::kMicrosecond);

void BM_PluginEqualiserSweeping (benchmark::State& state)
{
    Plugin b;
    auto* mid = b.p->state().getRawParameterValue ("tsMidGain");
    for (auto _ : state)
    {
        const double phase = std::fmod ((double) b.pos / kFs, 2.0);
        mid->store ((float) (phase < 1.0 ? phase : 2.0 - phase));
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_PluginEqualiserSweeping)->Unit (benchmark::kMicrosecond);

double threadMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}

// 0 at t = 0, 1 half a period later, 0 again after a whole period.
float triangle (double t, double period)
{
    const double phase = std::fmod (t / period, 1.0);
    return (float) (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
}

// Host blocks of 64 samples at 48 kHz through the whole processor, static
// (arg 0) or with the mid, high and low gains automated on triangles of 3,
// 1.7 and 5 seconds, one value per block as hosts' automation sets it. Each
// iteration plays the same 10 seconds on a new processor. "core_pct" is the
// mean share of a core; "p999_pct_of_block" and "worst_pct_of_block" are the
// 99.9th-percentile and the slowest block in percent of the block's duration
// (1.33 ms), each block at its fastest over the iterations (what other
// processes cost a block now and then does not count); "worst_once_pct" is
// the slowest block as played. Times are the thread's CPU time.
void BM_PluginBlock64 (benchmark::State& state)
{
    const bool automated = state.range (0) != 0;
    constexpr int block = 64;
    const int blocks = 10 * (int) kFs / block;
    std::vector<double> fastest ((size_t) blocks, 1.0e300);
    double total = 0.0, worstOnce = 0.0;
    long played = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto b = std::make_unique<Plugin> (block);
        b->pos = 0;
        auto* mid = b->p->state().getRawParameterValue ("tsMidGain");
        auto* high = b->p->state().getRawParameterValue ("tsHfGain");
        auto* low = b->p->state().getRawParameterValue ("tsLfGain");
        state.ResumeTiming();
        for (int k = 0; k < blocks; ++k)
        {
            if (automated)
            {
                const double t = (double) k * block / kFs;
                mid->store (triangle (t, 3.0));
                high->store (triangle (t, 1.7));
                low->store (triangle (t, 5.0));
            }
            const double t0 = threadMicros();
            b->block();
            const double us = threadMicros() - t0;
            fastest[(size_t) k] = std::min (fastest[(size_t) k], us);
            worstOnce = std::max (worstOnce, us);
            total += us;
            ++played;
        }
    }
    const double blockUs = block / kFs * 1.0e6;
    std::sort (fastest.begin(), fastest.end());
    state.counters["core_pct"] = 100.0 * total / ((double) played * blockUs);
    state.counters["p999_pct_of_block"] = 100.0 * fastest[(size_t) (0.999 * (double) (fastest.size() - 1))] / blockUs;
    state.counters["worst_pct_of_block"] = 100.0 * fastest.back() / blockUs;
    state.counters["worst_once_pct"] = 100.0 * worstOnce / blockUs;
}
BENCHMARK (BM_PluginBlock64)->ArgName ("automated")->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond);

// Preparation at a rate never prepared before: the compressor's calibration,
// the 31 fixed designs and the full designs of the current knob bands.
void BM_PrepareCold (benchmark::State& state)
{
    Plugin b;
    double rate = 44000.0;
    for (auto _ : state)
    {
        rate += 1.0;
        b.p->prepareToPlay (rate, kBlock);
    }
}
BENCHMARK (BM_PrepareCold)->Iterations (4)->Unit (benchmark::kMillisecond);

// Preparation again at a rate prepared before.
void BM_PrepareCached (benchmark::State& state)
{
    Plugin b;
    for (auto _ : state)
        b.p->prepareToPlay (kFs, kBlock);
}
BENCHMARK (BM_PrepareCached)->Unit (benchmark::kMillisecond);
} // namespace
