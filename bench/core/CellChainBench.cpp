#include "oc/Cell.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The optical cell's serial chain on its own: prepared drives of a program-like
// drive curve (0 to 20 dB), stepped one after another at a 4x rate. This is the
// part of the engine's frame that no reordering can overlap with itself.
namespace
{
constexpr double kRate = 192000.0;

void stepAll (oc::Cell& cell, const std::vector<oc::Cell::Drive>& drives, double& sink)
{
    double g = 0.0;
    for (const auto& d : drives)
        g += cell.stepAs<true> (d);
    sink += g;
}

__attribute__ ((target ("avx2,fma"))) void stepAllWide (oc::Cell& cell, const std::vector<oc::Cell::Drive>& drives,
                                                       double& sink)
{
    double g = 0.0;
    for (const auto& d : drives)
        g += cell.stepAs<true> (d);
    sink += g;
}

void runChain (benchmark::State& state, bool wide)
{
    oc::Tune tune;
    oc::Cell cell;
    cell.prepare (kRate, tune);
    const int n = 2048;
    std::vector<oc::Cell::Drive> drives ((size_t) n);
    for (int i = 0; i < n; ++i)
        drives[(size_t) i] = cell.prepareDriveAs<true> (10.0 + 10.0 * std::sin (i * 0.01));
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
