/*
 * Times the stereo compressor block by block on fixed synthetic audio. Rig builds one second of
 * two-channel input and a separate key signal, sets up the compressor, then plays the input in
 * 512-sample blocks, wrapping back to the start. Each block copies fresh input into a work buffer,
 * hands over the matching key slice, then calls beginBlock before processBlock. steadyMode times a
 * fixed mode, and switching keeps a mode change running.
 */
#include "key/EveryKeyFilter.h"
#include "oc/StereoComp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Cost of the stereo compressor at 48 kHz, stereo, 512-sample blocks,
// reported as the share of one core that real-time playback takes
// ("core_pct"): 100 % means one core is fully busy.
namespace
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;
constexpr int kLength = 48000;  // one second of input, looped

struct Rig
{
    std::unique_ptr<oc::StereoComp> comp = std::make_unique<oc::StereoComp> ();
    std::vector<float> in[2], key[2], buf[2];
    int pos = 0;

    Rig (int mode, bool keyFilter)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            in[ch].resize (kLength);
            key[ch].resize (kLength);
            buf[ch].resize (kBlock);
            for (int i = 0; i < kLength; ++i)
            {
                const double t = i / kFs;
                // Each channel gets a low tone (110 Hz left, 113 Hz right) plus 1870 Hz whose
                // level swings between 0 and 0.2 twice a second.
                in[ch][(size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * (110.0 + 3.0 * ch) * t)
                                              + 0.2 * std::sin (2.0 * M_PI * 1870.0 * t)
                                              * (0.5 + 0.5 * std::sin (2.0 * M_PI * 2.0 * t)));
                key[ch][(size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * (60.0 + ch) * t));
            }
        }
        auto& c = *comp;
        c.settings.reductionA = c.settings.reductionB = 0.8;
        c.settings.gainA = c.settings.gainB = 0.5;
        c.settings.requestedMode = mode;
        if (keyFilter)
        {
            c.settings.keyParams = everyKeyFilterOn();
            c.settings.keyParams.extDb = 6.0;
        }
        c.meters().grRingOn = true;
        c.meters().keyRingOn = true;
        c.prepare (kFs, 2, kBlock);
    }

    void block ()
    {
        for (int ch = 0; ch < 2; ++ch)
            std::copy (in[ch].begin () + pos, in[ch].begin () + pos + kBlock, buf[ch].begin ());
        // The key is read at the same pos as the input, so the two stay in step across the wrap.
        comp->setExternalKey (key[0].data () + pos, key[1].data () + pos);
        float* io[2] = { buf[0].data (), buf[1].data () };
        comp->beginBlock (kBlock);
        comp->processBlock (io, kBlock);
        pos += kBlock;
        // The wrap drops the tail: 48000 / 512 is 93.75, so after 93 blocks pos is 47616, 47616 +
        // 512 exceeds 48000, and the last 384 samples never play.
        if (pos + kBlock > kLength)
            pos = 0;
    }
};

// A block holds 512 / 48000 s, about 10.67 ms, of audio, so 107 us per block reads as 1 %.
void reportCorePercent (benchmark::State& state)
{
    // core_pct = 100 * (time per block) / (audio time per block)
    state.counters["core_pct"] = benchmark::Counter (kBlock / kFs / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate
                                                         | benchmark::Counter::kInvert);
}

void steadyMode (benchmark::State& state)
{
    Rig rig ((int) state.range (0), state.range (1) != 0);
    // Twenty untimed blocks, about 0.21 s of audio, run before timing starts.
    for (int i = 0; i < 20; ++i)
        rig.block ();
    for (auto _ : state)
    {
        rig.block ();
        benchmark::DoNotOptimize (rig.buf[0].data ());
    }
    reportCorePercent (state);
}

// The worst case: a mode switch is always in progress, so both paths run.
// Whenever one finishes the next one starts.
void switching (benchmark::State& state)
{
    Rig rig (0, state.range (0) != 0);
    for (auto _ : state)
    {
        // A new mode is requested only once the previous switch has finished, stepping 0, 1, 2 and
        // back to 0.
        if (! rig.comp->switching ())
            rig.comp->settings.requestedMode = (rig.comp->settings.requestedMode + 1) % 3;
        rig.block ();
        benchmark::DoNotOptimize (rig.buf[0].data ());
    }
    reportCorePercent (state);
}
} // namespace

// Six runs: each of the three modes, with the key filter off and on.
BENCHMARK (steadyMode)
    ->ArgNames ({ "mode", "keyFilter" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (switching)->ArgNames ({ "keyFilter" })->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
