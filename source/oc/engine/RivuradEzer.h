#pragma once

#include "oc/cell/Cell.h"
#include "oc/engine/Cross.h"
#include "oc/calibration/Curves.h"
#include "oc/engine/Detector.h"
#include "oc/engine/HalfBand.h"
#include "oc/math/Pair.h"
#include "oc/math/Quad.h"
#include "oc/calibration/Tune.h"
#include "oc/math/WideArithmetic.h"

namespace oc
{
// One compressor channel engine for one or two channels. It
// oversamples the audio, runs the side-chain detector (emphasis, peaking
// filters, the compress or limit stage and the cross-band term), turns the
// detector level into a cell drive through two calibrated curves, steps the
// optical cell and applies its gain with make-up, a second-harmonic generator
// and a soft asymmetric saturation, decimates, removes DC and crossfades
// against a latency-matched dry signal.
//
// Two channels are either linked (one cell and one knob set for both) or two
// independent lanes, each with its own cell and knob set, which is how one
// engine serves the left/right and mid/side modes in a single pass.
//
// The engine is a plain value: copying it copies every state, which is how the
// stereo paths clone a prepared template engine.
class RivuradEzer
{
public:
    using Curves = oc::Curves;

    // A control that is approached by one-pole smoothing at the base rate.
    struct Smoothed
    {
        double current = 0.0;
        double target = 0.0;
    };

    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxLatency = 29;

    RivuradEzer() noexcept;

    // Sets up everything for the base rate fs and 1 or 2 channels. With curves
    // given they are copied; otherwise they come from the calibration (computed
    // once per sample rate and shared through a cache). Not for the audio thread.
    void prepare (double fs, int channels, const Curves* curves);

    // The engine reset: clears cells, halfband rings, detector, stage, cross and
    // output states and the dry ring; smoothed controls jump to their targets and
    // lastGain becomes 1.
    void reset() noexcept;

    // Peak reduction knob position 0..1: sets the drive and second-harmonic
    // targets of one lane, or of both with lane -1.
    void setPeakReduction (double pr, int lane = -1) noexcept;

    // Processes io (numChannels channels) in place. key is null or holds the
    // external key, one channel per engine channel.
    void process (float* const* io, int numSamples, const float* const* key) noexcept;

    const Curves& curves() const noexcept { return curveSet; }
    Cell& cell (int channel) noexcept { return cells[channel]; }
    const Cell& cell (int channel) const noexcept { return cells[channel]; }

    // The constants of the model: the defaults, fixed when the program is
    // built. The sample loop computes this tune's model and no other (the
    // options it leaves off have no code there).
    static constexpr Tune tune {};

    // The smoothed controls of one lane; the stereo paths write the targets of
    // makeup and limitBlend, setPeakReduction those of drive and h2Amount.
    struct Knobs
    {
        Smoothed h2Amount;
        Smoothed drive;
        Smoothed makeup { 1.0, 1.0 };
        Smoothed limitBlend;
    };
    // Lane 0 serves a mono or linked engine; lane 1 only the second channel
    // of an unlinked one.
    Knobs knobs[kMaxChannels];
    // The soft bypass, shared by both lanes.
    Smoothed active { 1.0, 1.0 };

    // Readable results.
    int latency = 29;           // base-rate samples of delay, reported to the host
    double lastGain[kMaxChannels] = { 1.0, 1.0 };   // cell gain of each channel's last sample
    int oversampling = 4;
    int numChannels = 1;
    double fs = 48000.0;
    bool link = true;           // one cell and knob set for both channels

    // The knob lanes in use: 2 for an unlinked stereo engine, else 1.
    int lanes() const noexcept { return numChannels == 2 && ! link ? 2 : 1; }

    // Whether the AVX2 loop may be used where the processor has it; cleared,
    // the baseline SSE2 loop runs everywhere (lets tests compare the two).
    bool allowWideArithmetic = true;
    // Whether the AVX2 loop may step an unlinked engine's two cells side by
    // side in one vector, in code compiled for AVX-512's thirty-two registers,
    // where the processor has them (the same arithmetic; lets tests compare
    // the two).
    bool allowWideRegisters = true;

private:
    // Working arrays of one chunk of the sample loop (defined with the loop).
    struct Chunk;

    void clearSignalState() noexcept;
    // Every smoothed control jumps to its target; the gains read 1.
    void snapControls() noexcept;
    void clearStage (int mode) noexcept;
    void setupStage();
    template <bool kFused>
    Pair detectorFilter (Pair x) noexcept;
    void flushDetector() noexcept;
    template <int os, bool kFused, typename T>
    static void upsample (HalfBand<47, 65, T>& first, HalfBand<23, 90, T>& second, T x, T* out) noexcept;
    template <int OS, int NC>
    void run (float* const* io, int numSamples, const float* const* key, bool runComp, bool runLimit) noexcept;
#if KESTRA_WIDE_ARITHMETIC
    template <int OS, int NC>
    __attribute__ ((target ("avx2,fma"))) void runWide (float* const* io, int numSamples, const float* const* key,
                                                       bool runComp, bool runLimit) noexcept;
#endif
    template <int OS, int NC, bool kWide>
    void runSamples (float* const* io, int numSamples, const float* const* key, bool runComp, bool runLimit) noexcept;
    template <int OS, int NC, bool kWide>
    void runChunk (Chunk& w, float* const* io, int start, int count, const float* const* key, bool runComp,
                   bool runLimit) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkControls (Chunk& w, int count) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkUpsample (Chunk& w, float* const* io, int start, int count, const float* const* key) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkDetector (Chunk& w, int count, bool withKey, bool runComp, bool runLimit) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkStage (Chunk& w, int mode, int count) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkDrives (Chunk& w, int count) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkCells (Chunk& w, int count) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkOutput (Chunk& w, int count) noexcept;
    template <int OS, int NC, bool kWide>
    void chunkDecimate (Chunk& w, float* const* io, int start, int count) noexcept;
    template <bool kFused>
    void shapeOutput (float* y, int n) const noexcept;

    Cell cells[kMaxChannels];
    Curves curveSet;
    bool needsReset = false;
    bool wideArithmetic = false;    // the processor has AVX2 and FMA
    bool wideRegisters = false;     // ... and AVX-512 with 256-bit vectors (VL)

    // Detector. The filter, stage and cross-band states hold both channels
    // side by side (the second lane idles in a mono engine).
    double lpLowCoef = 0.0, emphLowAmt = 0.0, lpHighCoef = 0.0, emphHighAmt = 0.0, dcCoef = 0.0;
    detector::Biquad peak[3];
    struct DetectorState
    {
        Pair dc, low, high;
        Pair s1[3];
        Pair s2[3];
    };
    DetectorState det;

    // Stage: index 0 compress, 1 limit.
    detector::Stage stage[2];
    struct StageState
    {
        Pair q;      // shelf input state
        Pair s;      // feedback shelf state
    };
    StageState stageState[2];
    BasicCross<Pair> cross[2];
    int holdLen = 1;
    int holdCount = 0;
    // Base samples since the detector's and stages' tiny states were last
    // flushed to zero (they are every kFlushEvery, counted from the last reset,
    // so the same samples whatever the host's block size).
    int flushPhase = 0;
    bool compActive = true, limitActive = true, keyWasPresent = false;

    double h2Norm = 0.0;
    double crossLoP = 0.0, crossHiP = 0.0, crossGainPow = 0.0;

    double smoothCoef = 0.0;
    double dcOutPole = 0.0, dcOutGain = 1.0;
    double dcOutIn[kMaxChannels] = { 0.0, 0.0 };
    double dcOutOut[kMaxChannels] = { 0.0, 0.0 };

    // Oversampling of the main input, both channels side by side; the
    // decimators always, the interpolators without a key. A mono engine runs
    // its key in the second lane. A stereo engine with a key interpolates main
    // and key together in the keyed pair, whose first two lanes then carry
    // the main input's history (handed over when the key comes and goes).
    HalfBand<47, 65, Pair> band47;
    HalfBand<23, 90, Pair> band23;
    HalfBand<47, 65, Quad> keyed47;
    HalfBand<23, 90, Quad> keyed23;

    float dry[kMaxChannels][kMaxLatency] = {};
    int delayPos = 0;
    int fadeHold = 0;
};
} // namespace oc
