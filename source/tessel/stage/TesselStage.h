#pragma once

#include "tessel/Predesign.h"
#include "tessel/Setting.h"
#include "tessel/engine/Engine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The equaliser as the processor sees it: it reads the stage's 13 parameters,
// turns them into a tessel::Setting, owns the filter engine and the cache of
// provisional designs, and runs the stage in place on the host's audio with
// its own 20 ms on/off and polarity fades.
//
// Threads: process() runs on the audio thread, which owns the engine and the
// fades. prepare() runs while audio is stopped. The message thread asks for
// provisional designs (parameterChanged, LoadingState); the cache's own mutex
// and spin flag order that with the audio thread, and lastAudioMs keeps it to
// times when no audio has run for 100 ms.
class TesselStage
{
public:
    static constexpr int kNumParams = 13;
    static constexpr int kSubBlock = 1024;
    static constexpr int kPreroll = 4096;
    static constexpr double kIdleMs = 100.0;
    static constexpr double kLongAgoMs = -1.0e9;

    // Index order of the parameters (the host's order of the stage's IDs).
    enum Param { on, hf, hfGain, mid, midGain, hiQ, lf, lfGain, hp, lp, eqIn, filtIn, phase };

    // Marks the stage as loading a saved state for the guard's lifetime; at
    // its end, when no audio has run for 100 ms, asks once for the designs of
    // the loaded setting.
    class LoadingState
    {
    public:
        explicit LoadingState (TesselStage& s) noexcept;
        ~LoadingState();
        LoadingState (const LoadingState&) = delete;
        LoadingState& operator= (const LoadingState&) = delete;

    private:
        TesselStage* stage;
    };

    TesselStage();

    // The raw values of the 13 parameters, in Param order.
    std::array<std::atomic<float>*, kNumParams> params {};

    // The parameters as a Setting (lf, hf and mid kept when the equaliser is
    // switched out; see engineTarget).
    tessel::Setting setting() const noexcept;
    // What the engine implements: the setting without shelves and bell when
    // the equaliser section is switched out.
    static tessel::Setting engineTarget (tessel::Setting s) noexcept;
    bool stageOn (bool active) const noexcept;
    bool polarityInverted() const noexcept;

    // Not for the audio thread.
    void prepare (double fs, int numChannels);

    bool prepared() const noexcept { return engine != nullptr; }

    // One host block, in place. `running` is false for the first block after
    // a prepare (the fades jump to their targets); `reset` clears the engine
    // and warms it with a synthetic past of the incoming audio.
    void process (float* const* io, int numChannels, int n, bool active, bool running, bool reset) noexcept;

    // A parameter changed on the message thread: keeps the cached designs
    // current while no audio runs.
    void parameterChanged();

    static double nowMs() noexcept;

    tessel::Predesign predesign;
    std::unique_ptr<tessel::Engine> engine;
    std::atomic<double> lastAudioMs { kLongAgoMs };
    std::atomic<bool> loading { false };
    // How many predesign requests were made (for tests and diagnostics).
    std::atomic<int> requests { 0 };

    int onLen = 1, onPos = 0;
    bool isOn = false;
    int polLen = 1, polPos = 0;
    bool polarity = false;
    int channels = 2;

private:
    void requestIfIdle();
    void drive (float* const* buf, int n) noexcept;
    void mix (float* const* io, int numChannels, int offset, int n) noexcept;
    bool warmUp (float* const* io, int numChannels, int n) noexcept;
    bool makePreroll (const float* x, int n, float* out) noexcept;

    std::vector<float> dry[2], wet[2];
    std::vector<float> preroll[2];
    std::vector<double> burgF, burgB, burgSeq;
};
