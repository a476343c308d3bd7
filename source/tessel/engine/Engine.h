#pragma once

#include "tessel/KnobBands.h"
#include "tessel/Setting.h"
#include "tessel/fit/Bank.h"
#include "tessel/rt/KnobDesigner.h"
#include "tessel/rt/Modal.h"
#include "tessel/rt/RtFilter.h"

#include <cstdint>
#include <vector>

namespace tessel
{
class Predesign;

// Runs the equaliser on the audio thread. Every channel passes through the
// console's base response and the equaliser-out path (in series, both always
// running, so that either output can feed a chain), then through a chain of up
// to four modal filters: high-pass, shelf network, mid bell, low-pass.
//
// A control change never alters a running filter abruptly: a new chain is
// built beside the running one, brought up to date by running the recent input
// history through it ("warming"), and crossfaded in. A finished design that
// refines a knob band of an otherwise unchanged chain glides the filter's
// coefficients instead. The knob bands are designed in slices by two
// KnobDesigners, within a fixed amount of work per hop.
//
// Moving targets. The work towards a new chain is a job: the designs of its
// knob bands, then the chain's build. A job that has not been heard yet is
// always carried through, whatever the target does meanwhile, so the sound
// keeps moving however often the target changes; the newest target starts the
// next job. While a crossfade runs, the next job waits until the crossfade is
// within kLeadHops hops of its end, so that it starts from the newest target
// and its provisional designs are ready when the crossfade ends. So while a
// knob moves, chains follow each other crossfade after crossfade, and the one
// heard most is never older than one and a half crossfades, the lead and two
// warm-ups (about 180 ms). A job whose chain already plays only refines that
// chain's bands; it is dropped when the target moves on, since the next chain
// replaces those bands anyway.
//
// Threads: prepare() runs while audio is stopped; everything else runs on the
// audio thread and neither allocates nor locks.
class Engine
{
public:
    // A knob band as one chain runs it.
    struct ChainBand
    {
        rt::Modal current;        // the design the filters use
        rt::Modal target;         // what a glide moves towards
        bool present = false;
        bool final = false;       // current is a finished design
        bool gliding = false;
        int32_t index = -1;       // position in the chain's series, -1 when absent
        int64_t glidePos = 0;     // samples of the glide done

        // A provisional design that no glide is refining yet.
        bool awaitsDesign() const noexcept { return present && ! final && ! gliding; }
        // Absent, or running a finished design.
        bool settled() const noexcept { return ! present || final; }
    };

    struct Chain
    {
        Setting setting;
        int32_t count = 0;
        const rt::Modal* series[4] {};
        rt::RtFilter filters[2][4];
        ChainBand bands[kKnobBands];   // in KnobBand order
        bool useEqOutPath = false;

        ChainBand& band (KnobBand b) noexcept { return bands[(int) b]; }
        const ChainBand& band (KnobBand b) const noexcept { return bands[(int) b]; }
        bool gliding() const noexcept { return bands[0].gliding || bands[1].gliding; }

        // Runs n samples through the first channel's filters in place, each
        // filter's output feeding the next; the last filter only advances its
        // state.
        void warm (double* x, long n) noexcept;
    };

    enum class Crossfade
    {
        idle,
        warming,    // the incoming chain runs through the recent history
        fading      // both chains run; the curve moves from the active one to the incoming one
    };

    // A knob band as a job prepares it.
    struct JobBand
    {
        bool present = false;
        bool need = false;        // its designer is working for this job
        bool ready = false;       // modal holds a usable design
        bool final = false;       // modal is a finished design
        rt::Modal modal;
    };

    struct Job
    {
        Setting setting;
        bool pending = false;
        bool chainBuilt = false;
        int32_t chainIndex = -1;
        JobBand bands[kKnobBands];

        bool needsDesigner() const noexcept { return bands[0].need || bands[1].need; }
        bool ready() const noexcept { return bands[0].ready && bands[1].ready; }
    };

    // Configuration.
    double fs = 48000.0;
    int32_t channels = 2;
    static constexpr double kCrossfadeSec = 0.098;
    static constexpr int kCrossfadeShape = 3;
    static constexpr double kTaperSec = 0.002;
    static constexpr double kFadeExponent = 2.2;  // of curve B; its weights rise with exponent 1.2
    static constexpr double kFadeDelaySec = 0.009;
    static constexpr double kWarmSec = 0.0854;
    static constexpr int kBackgroundBudget = 4;
    static constexpr int kUrgentBudget = 8;
    static constexpr double kGlideSec = 0.02;
    // How many hops before a crossfade's end the next job starts: the
    // provisional designs of both bands take about 15 hops at the background
    // budget.
    static constexpr int kLeadHops = 16;
    int32_t hop = 32;
    int64_t warmLen = 0, warmPerHop = 0, xfadeLen = 1, glideLen = 1;
    int64_t historyMask = 0;

    // The offline designs of the fixed filters.
    Bank bank;

    // Per channel: the base and equaliser-out filters.
    rt::RtFilter base[2], eqOut[2];

    // Per channel, rings of the base outputs and of the equaliser-out outputs.
    std::vector<double> histBase[2], histEqOut[2];

    std::vector<double> curveA, curveB, glideCurve;
    std::vector<double> scratch[2];
    const std::vector<double>* curve = &curveA;

    Chain chains[2];

    // Control block.
    int32_t active = 0;
    Setting target;            // written by the stage every block
    Crossfade crossfade = Crossfade::idle;
    int64_t xfPos = 0, warmPos = 0;
    int64_t histPos = 0;       // samples processed since reset
    // The base and equaliser-out outputs are in the rings up to here
    // (exclusive): runFixed() can run those filters ahead of histPos.
    int64_t fixedEnd = 0;
    bool resetPending = false;
    bool noDesignWork = false;

    rt::KnobDesigner designers[kKnobBands];   // in KnobBand order
    Job job;

    // The stage's cache of provisional designs; skipped while null.
    Predesign* predesign = nullptr;

    rt::KnobDesigner& designer (KnobBand b) noexcept { return designers[(int) b]; }

    // Configures for fs and the channel count, takes the fixed designs, designs
    // the knob bands of `setting` completely, builds the first chain and
    // resets. Not for the audio thread.
    void prepare (double sampleRate, int numChannels, const Setting& setting);

    void build (Chain& c) noexcept;
    void reset() noexcept;
    // Once per hop, before the hop's first sample.
    void hopTick() noexcept;
    // Runs the base and equaliser-out filters over the next n samples (from
    // histPos on, n at most kMaxAhead) ahead of the chains, which do not
    // affect them: their outputs wait in the history rings for sample() and
    // run(), which otherwise run those filters themselves. Longer stretches
    // than a hop let both filters run in one pass.
    void runFixed (const float* const* ch, int n) noexcept;
    static constexpr int kMaxAhead = 1024;
    // Processes the sample at `index` of every channel in place.
    void sample (float* const* ch, int index) noexcept;
    // Processes n samples from `index` that do not cross a hop boundary: the
    // same result as n calls of sample(), in blocks while no filter glides.
    void run (float* const* ch, int index, int n) noexcept;

    // Starts the designs that refine chain i's provisional bands.
    void startExactJob (int chainIndex) noexcept;
    // Glides the band towards `modal`; a design of other poles is refused and
    // the band keeps its current design as final.
    void startGlide (Chain& c, KnobBand b, const rt::Modal& modal) noexcept;
    void glideStep (Chain& c) noexcept;
    void finishGlides (Chain& c) noexcept;

    // True when two settings give the same chain of filters.
    static bool sameChain (const Setting& a, const Setting& b) noexcept;

private:
    bool rebuildAfterReset() noexcept;
    void followTarget() noexcept;
    void startJob (int counting) noexcept;
    bool nextJobMayStart() const noexcept;
    int nextDesign() const noexcept;
    void designWithinBudget() noexcept;
    void designFinished (KnobBand b) noexcept;
    bool buildNextChain() noexcept;

    void startDesigner (KnobBand b, const BandDesign& d) noexcept;
    bool takeCached (KnobBand b, const BandDesign& d) noexcept;
    void designStatic (KnobBand b, const BandDesign& d, rt::Modal& out) noexcept;
    void warmStep() noexcept;
    void runBlock (float* const* ch, int index, int len, bool fading) noexcept;
    static constexpr int kFixedChunk = 256;
    void fixedStretch (const float* const* ch, int index, int64_t from, int n) noexcept;
    void runChain (Chain& c, int channel, double& x) noexcept;
};

} // namespace tessel
