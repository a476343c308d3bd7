#include "oc/cell/Cell.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The optical cell's serial chain on its own: prepared drives of a program-like
// drive curve (0 to 20 dB), stepped one after another at a 4x rate. This is the
// part of the engine's frame that no reordering can overlap with itself.
namespace
{
constexpr double kRate = 192000.0;

// Inlined into both callers, so that each compiles it with its instruction set.
template <bool kWide>
inline __attribute__ ((always_inline)) void stepRuns (oc::Cell& cell, const std::vector<oc::Cell::Drive>& drives,
                                                     double& sink)
{
    // In runs of 64 steps, as the engine's chunks.
    double g = 0.0;
    for (size_t start = 0; start < drives.size(); start += 64)
    {
        auto run = cell.startRun<kWide>();
        for (size_t i = start; i < std::min (drives.size(), start + 64); ++i)
            g += cell.stepRun<kWide> (drives[i], run);
    }
    sink += g;
}

void stepAll (oc::Cell& cell, const std::vector<oc::Cell::Drive>& drives, double& sink)
{
    stepRuns<false> (cell, drives, sink);
}

__attribute__ ((target ("avx2,fma"))) void stepAllWide (oc::Cell& cell, const std::vector<oc::Cell::Drive>& drives,
                                                       double& sink)
{
    stepRuns<true> (cell, drives, sink);
}

void runChain (benchmark::State& state, bool wide)
{
    oc::Tune tune;
    oc::Cell cell;
    cell.prepare (kRate, tune);
    const int n = 2048;
    std::vector<oc::Cell::Drive> drives ((size_t) n);
    for (int i = 0; i < n; ++i)
        drives[(size_t) i] = cell.prepareDrive (10.0 + 10.0 * std::sin (i * 0.01));
    // (A drive that follows an audio waveform, where charging switches on and
    // off within each cycle, costs about a fifth more per step.)
    double sink = 0.0;
    for (auto _ : state)
    {
        if (wide)
            stepAllWide (cell, drives, sink);
        else
            stepAll (cell, drives, sink);
        benchmark::DoNotOptimize (sink);
    }
    state.counters["per_step"] = benchmark::Counter ((double) n, benchmark::Counter::kIsIterationInvariantRate
                                                                     | benchmark::Counter::kInvert);
}

void BM_CellChain (benchmark::State& state) { runChain (state, true); }
void BM_CellChainBaseline (benchmark::State& state) { runChain (state, false); }
} // namespace

BENCHMARK (BM_CellChain);
BENCHMARK (BM_CellChainBaseline);
