#pragma once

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
// Everything but prepare() runs on the audio thread and neither allocates nor
// locks.
class Engine
{
public:
    struct Chain
    {
        Setting setting;
        int32_t count = 0;
        const rt::Modal* series[4] {};
        rt::RtFilter filters[2][4];
        rt::Modal currentA, currentB;
        bool hasA = false, hasB = false;
        bool finalA = false, finalB = false;
        int32_t indexA = -1, indexB = -1;
        bool useEqOutPath = false;
        rt::Modal targetA, targetB;
        bool glidingA = false, glidingB = false;
        int64_t glidePosA = 0, glidePosB = 0;

        // Runs n samples through the first channel's filters in place, each
        // filter's output feeding the next; the last filter only advances its
        // state. The int is not read.
        void warm (int, double* x, long n) noexcept;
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
    int32_t xfState = 0;       // 0 idle, 1 warming, 2 crossfading
    int64_t xfPos = 0, warmPos = 0;
    int64_t histPos = 0;       // samples processed since reset
    bool resetPending = false;
    bool noDesignWork = false;

    rt::KnobDesigner designerA;  // shelf network
    rt::KnobDesigner designerB;  // mid bell

    struct Job
    {
        Setting setting;
        bool pending = false;
        bool chainBuilt = false;
        int32_t chainIndex = -1;
        bool hasA = false, hasB = false;
        bool needA = false, needB = false;
        bool readyA = false, readyB = false;
        bool finalA = false, finalB = false;
        rt::Modal modalA, modalB;
    } job;

    // The stage's cache of provisional designs; skipped while null.
    Predesign* predesign = nullptr;

    // Configures for fs and the channel count, takes the fixed designs, designs
    // the knob bands of `setting` completely, builds the first chain and
    // resets. Not for the audio thread.
    void prepare (double sampleRate, int numChannels, const Setting& setting);

    void build (Chain& c) noexcept;
    void reset() noexcept;
    // Once per hop, before the hop's first sample.
    void hopTick() noexcept;
    // Processes the sample at `index` of every channel in place.
    void sample (float* const* ch, int index) noexcept;
    // Processes n samples from `index` that do not cross a hop boundary: the
    // same result as n calls of sample(), in blocks while no filter glides.
    void run (float* const* ch, int index, int n) noexcept;

    void startExactJob (int chainIndex) noexcept;
    // Starts glide A of the chain towards `modal` (the flag is not read; band
    // B glides start inside hopTick).
    void startGlide (Chain& c, bool, const rt::Modal& modal) noexcept;
    void glideStep (Chain& c) noexcept;
    void finishGlides (Chain& c) noexcept;

    // Comparisons of settings: same shelf design, same bell design, same chain.
    static bool sameShelf (const Setting& a, const Setting& b) noexcept;
    static bool sameMid (const Setting& a, const Setting& b) noexcept;
    static bool same (const Setting& a, const Setting& b) noexcept;

private:
    void startDesigner (rt::KnobDesigner& d, const model::Bary* row, double x, double y) noexcept;
    bool takeCached (bool bandA, const model::Bary* row, double x, double y) noexcept;
    void designStatic (rt::KnobDesigner& d, const model::Bary* row, double x, double y, rt::Modal& out) noexcept;
    void warmStep() noexcept;
    void runBlock (float* const* ch, int index, int len, bool fading) noexcept;
    void runChain (Chain& c, int channel, double& x) noexcept;
};

// The shelf network's row for a setting (lf, hf and hp select it); n = 0 when
// the setting has no shelf band. The mid bell's row, for mid >= 1.
const model::Bary& shelfRow (const Setting& s) noexcept;
const model::Bary& midRow (const Setting& s) noexcept;

} // namespace tessel
