#pragma once

#include "tessel/Predesign.h"
#include "tessel/Setting.h"
#include "tessel/engine/Engine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The equaliser as the processor sees it: it takes the equaliser's setting
// and switches as plain values (Controls), owns the filter engine and the
// cache of provisional designs, and runs the stage in place on the host's
// audio with its own 20 ms on/off and polarity fades.
//
// Threads: process() runs on the audio thread, which owns the engine and the
// fades. prepare() runs while audio is stopped. The message thread asks for
// provisional designs (settingChanged, beginLoading/endLoading); the cache's
// own mutex and spin flag order that with the audio thread, and lastAudioMs
// keeps it to times when no audio has run for 100 ms.
class TesselStage
{
public:
    static constexpr int kSubBlock = 1024;
    static constexpr int kPreroll = 4096;
    static constexpr double kPastSec = 0.15;
    static constexpr double kIdleMs = 100.0;
    static constexpr double kLongAgoMs = -1.0e9;

    // What the stage runs on: the setting its knobs and switches show, and
    // the two switches that drive its fades.
    struct Controls
    {
        tessel::Setting setting;
        bool on = false;        // heard: the processor active and the stage switched in
        bool inverted = false;  // polarity inverted
    };

    TesselStage();

    // What the engine implements: the setting without shelves and bell when
    // the equaliser section is switched out.
    static tessel::Setting engineTarget (tessel::Setting s) noexcept;

    // Not for the audio thread.
    void prepare (double fs, int numChannels, const Controls& controls);

    bool prepared() const noexcept { return engine != nullptr; }

    // One host block, in place. `running` is false for the first block after
    // a prepare (the fades jump to their targets); `reset` clears the engine
    // and warms it with a synthetic past of the incoming audio.
    void process (float* const* io, int numChannels, int n, const Controls& controls, bool running, bool reset) noexcept;

    // Message thread: the setting changed. Keeps the cached designs current
    // while no audio runs and no saved state is being loaded.
    void settingChanged (const tessel::Setting& current);
    // Whether settingChanged would ask for designs now (no audio in the last
    // kIdleMs and no state loading): callers skip building the setting
    // otherwise.
    bool wantsSetting() const noexcept;

    // Message thread: a saved state is being loaded. Its many changes ask for
    // no designs; its end asks once, for the setting loaded, when no audio
    // has run for 100 ms.
    void beginLoading() noexcept;
    void endLoading (const tessel::Setting& loaded);

    static double nowMs() noexcept;

    // The cache of provisional designs, the engine (audio thread; tests look
    // inside) and the atomics the threads share.
    tessel::Predesign predesign;
    std::unique_ptr<tessel::Engine> engine;
    std::atomic<double> lastAudioMs { kLongAgoMs };
    std::atomic<bool> loading { false };
    // How many predesign requests were made (for tests and diagnostics).
    std::atomic<int> requests { 0 };

private:
    // The fades (audio thread).
    int onLen = 1, onPos = 0;
    bool isOn = false;
    int polLen = 1, polPos = 0;
    bool polarity = false;
    // Switched out and faded out: the engine does not run (audio thread).
    bool resting = false;
    int channels = 2;

    void requestIfIdle (const tessel::Setting& current);
    void drive (float* const* buf, int n) noexcept;
    void mix (float* const* io, int numChannels, int offset, int n) noexcept;
    bool warmUp (float* const* io, int numChannels, int n) noexcept;
    // The input's last pastLen samples, kept for a resting engine to replay
    // when it wakes (audio thread).
    void remember (const float* const* io, int numChannels, int n) noexcept;
    void replayPast() noexcept;
    // Runs the engine over the preroll buffers, a past nobody hears: without
    // design work, which the audio after it does.
    void runPreroll() noexcept;
    void clearPast() noexcept;
    bool makePreroll (const float* x, int n, float* out) noexcept;

    std::vector<float> dry[2], wet[2];
    std::vector<float> preroll[2];
    // At least kPastSec, in which the filters' slowest modes fade by about
    // -100 dB (replayed in the block that wakes the stage, it costs that
    // block about twice a reset's warm-up at 48 kHz). A power of two, a
    // whole number of prerolls.
    std::vector<float> past[2];
    int pastLen = kPreroll;
    int pastAt = 0;    // the oldest sample of the rings, the next written
    std::vector<double> burgF, burgB, burgSeq;
};
