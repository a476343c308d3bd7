#include "EveryKeyFilter.h"
#include "oc/key/KeyChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The key chain alone, stereo at 48 kHz in 512-sample blocks, with every
// section on; "gliding" keeps a bell and low-pass frequency sweep running so
// the 16-sample redesigns are included. core_pct as in the compressor bench.
namespace
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

void keyChain (benchmark::State& state)
{
    const bool gliding = state.range (0) != 0;
    oc::KeyChain chain;
    chain.prepare (kFs);
    oc::KeyParams p = everyKeyFilterOn();
    chain.set (p, false);
    chain.reset ();

    std::vector<float> in[2], ext[2], out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].resize (kBlock);
        ext[ch].resize (kBlock);
        out[ch].resize (kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            in[ch][(size_t) i] = (float) (0.5 * std::sin (0.05 * i + ch));
            ext[ch][(size_t) i] = (float) (0.3 * std::sin (0.011 * i + ch));
        }
    }
    const float* key[2] = { in[0].data (), in[1].data () };
    const float* ex[2] = { ext[0].data (), ext[1].data () };
    float* o[2] = { out[0].data (), out[1].data () };
    int k = 0;
    for (auto _ : state)
    {
        if (gliding)
        {
            // A new target every block, never reached: the bands keep gliding.
            p.bellHz = (++k & 1) ? 300.0 : 3000.0;
            p.lpHz = (k & 1) ? 2000.0 : 12000.0;
            chain.set (p, true);
        }
        chain.process (key, ex, o, 2, kBlock);
        benchmark::DoNotOptimize (out[0].data ());
    }
    state.counters["core_pct"] = benchmark::Counter (kBlock / kFs / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate
                                                         | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (keyChain)->ArgNames ({ "gliding" })->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
