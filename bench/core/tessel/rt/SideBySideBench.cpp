#include "tessel/engine/Engine.h"
#include "tessel/rt/LoopBuild.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// block2's builds over each filter the equaliser runs at 48 kHz with every
// band in (the fixed base and equaliser-out filters, then the chain: high-
// pass, shelves, bell, high-/low-pass pair), in blocks of one hop (32
// samples), as the engine runs the chain; and the base and equaliser-out
// filters in series through series2 (one pass for both with AVX2) in blocks
// of 256, as the engine runs them ahead of the chain. "per_sample" is the time per sample of
// both channels, in seconds (printed with an SI prefix, "n" for ns). The general build is the loop every structure ran before the
// structure-specific loops.
namespace
{
using tessel::rt::LoopBuild;
using tessel::rt::RtFilter;

// The chain filters' blocks (one hop) and the fixed filters' (Engine::kFixedChunk).
constexpr long kHopBlock = 32;
constexpr long kFixedBlock = 256;
constexpr long kMaxBlock = 256;

std::unique_ptr<tessel::Engine> everyBandIn()
{
    tessel::Setting s;
    s.hp = 1;
    s.lp = 3;
    s.lf = 2;
    s.lfGain = 0.6;
    s.hf = 2;
    s.hfGain = 0.7;
    s.mid = 3;
    s.midGain = 0.4;
    auto e = std::make_unique<tessel::Engine>();
    e->prepare (48000.0, 2, s);
    return e;
}

// Blocks of `block` samples of a fixed two-channel signal through `run`.
template <class Run>
void runBlocks (benchmark::State& state, LoopBuild build, long block, Run run)
{
    if (! tessel::rt::runsOnThisProcessor (build))
    {
        state.SkipWithError ("this processor does not run the build");
        return;
    }
    std::vector<double> l (4096), r (4096), bl ((size_t) block), br ((size_t) block);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = std::sin (0.05 * (double) i) + 0.3 * std::sin (1.3 * (double) i);
        r[i] = std::cos (0.011 * (double) i * (double) i);
    }
    size_t pos = 0;
    for (auto _ : state)
    {
        for (long i = 0; i < block; ++i)
        {
            bl[(size_t) i] = l[pos + (size_t) i];
            br[(size_t) i] = r[pos + (size_t) i];
        }
        run (bl.data(), br.data());
        benchmark::DoNotOptimize (bl.data());
        pos = (pos + (size_t) block) % l.size();
    }
    state.counters["per_sample"] =
        benchmark::Counter ((double) block, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runFilter (benchmark::State& state, LoopBuild build, RtFilter left, RtFilter right)
{
    runBlocks (state, build, kHopBlock, [&] (double* l, double* r) {
        tessel::rt::block2With<true> (build, left, right, l, r, kHopBlock);
    });
}

void runSeries (benchmark::State& state, LoopBuild build, RtFilter first, RtFilter second)
{
    RtFilter a[2] = { first, first }, b[2] = { second, second };
    double midL[kMaxBlock], midR[kMaxBlock];
    runBlocks (state, build, kFixedBlock, [&] (double* l, double* r) {
        tessel::rt::series2With (build, a, b, l, r, midL, midR, kFixedBlock);
    });
}

const bool registered = [] {
    const auto e = everyBandIn();
    std::vector<std::pair<std::string, const RtFilter*>> filters = { { "base", &e->base[0] },
                                                                     { "eqOut", &e->eqOut[0] } };
    const char* chainNames[] = { "highPass", "shelves", "bell", "pair" };
    const auto& chain = e->chains[e->active];
    for (int i = 0; i < chain.count && i < 4; ++i)
        filters.push_back ({ chainNames[i], &chain.filters[0][i] });
    const std::pair<const char*, LoopBuild> builds[] = { { "general", LoopBuild::general },
                                                         { "shaped", LoopBuild::shaped },
                                                         { "shapedAvx2", LoopBuild::shapedAvx2 } };
    for (const auto& [name, filter] : filters)
        for (const auto& [buildName, build] : builds)
            benchmark::RegisterBenchmark (("BM_SideBySide/" + name + "/" + buildName).c_str(), runFilter, build, *filter,
                                          *filter);
    for (const auto& [buildName, build] : builds)
        benchmark::RegisterBenchmark ((std::string ("BM_SideBySide/baseThenEqOut/") + buildName).c_str(), runSeries, build,
                                      e->base[0], e->eqOut[0]);
    return true;
}();
} // namespace
