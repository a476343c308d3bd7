#pragma once

#include "oc/LevelMatch.h"
#include "oc/MeterFeed.h"
#include "oc/ModeSwitch.h"
#include "oc/key/KeyChain.h"
#include "oc/key/KeyParams.h"
#include "oc/engine/RivuradEzer.h"

#include <atomic>
#include <vector>

namespace oc
{
// The plug-in's compressor around the channel engine: a linked stereo engine,
// or an unlinked one whose two independent lanes are left/right or mid/side,
// fed through the key chain (optionally from the host's side-chain input), with
// parallel mix, key listen, level-matched bypass and a feed of the key for
// the editor's spectrum.
//
// A stereo mode change never switches a running engine: the idle path is set
// up in the new mode, runs silently for 30 ms on a copy of the input so its
// filters and cells settle, and is then crossfaded in over 20 ms.
//
// All memory is sized in prepare; nothing below it allocates.
//
// Use from the audio callback, per host block of n samples:
//   1. write the settings;
//   2. setExternalKey with the side-chain channels of this block, or nulls;
//   3. beginBlock (n), then processBlock (io, n).
// A reset request is honoured with clear () after step 1. The editor reads
// the meter feed only.
class StereoComp
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kKeyRingSize = MeterFeed::kKeyRingSize;
    static constexpr int kGrRingSize = MeterFeed::kGrRingSize;
    static constexpr int kMinBlock = 64;

    enum Mode { stereo = 0, dual = 1, midSide = 2 };

    // The user's settings, written by the processor before each block.
    struct Settings
    {
        double reductionA = 0.0, gainA = 0.5;
        bool limitA = false;
        double reductionB = 0.0, gainB = 0.5;
        bool limitB = false;
        bool active = true;
        int requestedMode = stereo;
        KeyParams keyParams;
        double listenTarget = 0.0;  // 1 to hear the key
        double mixTarget = 1.0;     // 0 dry .. 1 compressed
        bool match = false;         // level-matched bypass
    };

    StereoComp ();

    // Calibrates the template engine at fs and sets both paths up for the
    // channel count and host block size. Not for the audio thread. Leaves path
    // 0 active in the requested mode and everything cleared.
    void prepare (double fs, int channels, int blockSize);

    Settings settings;

    // Host side-chain channels for the coming block (null: none). With one
    // main channel only the first is used; a mono side chain passes the same
    // channel twice.
    void setExternalKey (const float* key1, const float* key2) noexcept;

    // Start of a host block of n samples: pushes the settings, reloads key
    // chains whose settings differ, clears the level sums, follows a stereo
    // mode change and restarts the level match when a setting changed.
    void beginBlock (int n) noexcept;

    // Processes n samples of io (numChannels channels) in place, in segments
    // bounded by the work blocks, the mode switch and the history hop, feeds
    // the gain-reduction history and publishes the block's meter values.
    void processBlock (float* const* io, int n) noexcept;

    // Clears every signal state at once (the processor's reset): engines,
    // rings, key chains, path selection, level match measurement, ramps and
    // the history accumulation.
    void clear () noexcept;

    int latencySamples () const noexcept { return latency; }
    // Whether a stereo mode switch is under way (both paths run).
    bool switching () const noexcept { return modeSwitch.running (); }
    int channels () const noexcept { return numChannels; }
    // The gain reduction in dB of the cell that serves channel ch (0 or 1).
    double gainReductionDb (int ch) const noexcept;

    // The values the editor reads; see MeterFeed.
    MeterFeed& meters () noexcept { return feed; }
    const MeterFeed& meters () const noexcept { return feed; }

private:
    // Tests and benchmarks look inside through this.
    friend struct StereoCompInside;

    struct Path
    {
        int mode = stereo;
        // Linked with knob set A in Stereo. In Dual L/R and Mid/Side its lanes
        // are independent: lane 0 left or mid with knob set A, lane 1 right or
        // side with knob set B.
        RivuradEzer engine;
        KeyChain keyChain;

        std::vector<float> dryRing[kMaxChannels];
        std::vector<float> keyDelayRing[kMaxChannels];
        int dryPos = 0;
        int keyPos = 0;

        std::vector<float> dry[kMaxChannels];       // dry, delayed like the engines
        std::vector<float> keyDelayed[kMaxChannels];
        std::vector<float> keyFiltered[kMaxChannels];
        std::vector<float> work[kMaxChannels];      // mid and side
        std::vector<float> extWork[kMaxChannels];   // external key as mid and side
        std::vector<float> copy[kMaxChannels];      // the input while this path is the standby
    };

    // Pushes the knob sets into both paths' engines.
    void apply () noexcept;

    // ---- The pieces the block processing is made of ----
    void start (int mode) noexcept;
    void run (Path& path, float* const* io, int n, int offset, bool live) noexcept;
    // The mode switch decision taken once per block.
    void followMode () noexcept;
    // One segment (at most blockSize samples, not crossing a switch event):
    // the active path in place and, during a switch, the standby on a copy,
    // blended in. offset is the segment's position in the host block.
    void runSegment (float* const* io, int n, int offset) noexcept;
    // After a segment of n samples while the history is on: keeps the largest
    // gain reduction per channel and writes a history entry every grHop samples.
    void accumulateHistory (int n) noexcept;
    // The block's gain reduction and output level into the feed.
    void publishMeters () noexcept;

    Path& activePathRef () noexcept { return paths[activePath]; }
    const Path& activePathRef () const noexcept { return paths[activePath]; }
    // The cell gain that serves channel ch (0 or 1) in the active path.
    double channelGain (int ch) const noexcept;

    int latency = 1;
    int numChannels = 2;
    int blockSize = kMinBlock;
    double levelSum[kMaxChannels] = { 0.0, 0.0 };
    int levelCount = 0;

    RivuradEzer templateEngine;
    Path paths[2];
    int activePath = 0;

    // Mode switch: its timing, and where the new path's cells come from.
    ModeSwitch modeSwitch;
    int srcA = -1, srcB = -1;
    bool learnA = false, learnB = false;

    // Ramps shared by both paths.
    double listen = 0.0, listenStep = 1.0 / 480.0;
    double mix = 1.0, mixStep = 1.0 / 2400.0;
    double matchWeight = 0.0, matchStep = 1.0 / 480.0;

    LevelMatch levelMatch;

    // The meters, the gain-reduction history and the key spectrum feed.
    MeterFeed feed;
    int grSamples = 0;
    float grMax[2] = { 0.0f, 0.0f };

    struct Previous
    {
        double reductionA, gainA, reductionB, gainB, mix;
        bool limitA, limitB;
        int mode;
        KeyParams key;
        bool active;
    };

    void preparePath (Path& p, double fs);
    void setPathMode (Path& p, int mode) noexcept;
    void clearPath (Path& p) noexcept;
    void finishWait () noexcept;
    void settleSwitch () noexcept;
    void carryCells () noexcept;
    static void transferSlowState (Cell& target, const Cell& source) noexcept;
    // The cell behind a carry-over source index: -1 the linked cell, 0 or 1 a lane's.
    static const Cell& sourceCell (const Path& p, int index) noexcept;
    void setupEngine (RivuradEzer& e) noexcept;

    const float* extKey[kMaxChannels] = { nullptr, nullptr };
    Previous previous {};
    bool previousValid = false;
};
} // namespace oc
