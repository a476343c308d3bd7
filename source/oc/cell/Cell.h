#pragma once

#include "oc/calibration/Tune.h"

#include <cstddef>

namespace oc
{
// The optical gain cell: a lamp driven by the side chain lights a photoresistor
// that shunts the audio path. Its conductance is held as a fast charge u and a
// slow memory charge v, and the gain is 1/(1 + u + v). Charging follows the
// drive (dB of attenuation asked for) with a shaped attack; discharging is a
// first-order decay plus three charge traps that soak up charge while the cell
// is lit and hand it back slowly, which gives the program-dependent release.
//
// The state is public so that the stereo paths can copy a cell into another;
// the engine zeroes it with clear().
class Cell
{
public:
    void prepare (double fs, const Tune& tune) noexcept;
    void clear() noexcept;

    // A drive with everything derived from it alone: the saturated light
    // level and the attack factors. Lets callers prepare drives ahead of the
    // cell's serial update (the calibration reuses them period after period).
    // (No member initialisers: prepareDrive sets every field, and arrays of
    // drives are filled per sample without clearing them first.)
    struct Drive
    {
        double b;    // linear excess of the drive
        double r;    // ... after the light source's saturation
        double d;    // charging target, dB
        double D;    // charging target, nepers
        double k;    // attack factor of the step
    };
    Drive prepareDrive (double driveDb) const noexcept;

    // The same for the usual configuration, where the options the tune leaves
    // off are not tested per sample (kUsual true requires usual()).
    template <bool kUsual>
    Drive prepareDriveAs (double driveDb) const noexcept;

    // Prepared drives of a run of up to N samples, field by field, so that
    // vector code stores whole registers into them.
    template <int N>
    struct DriveRun
    {
        // Sized through size_t: an int bound converts with a sign warning.
        static constexpr std::size_t kSize = static_cast<std::size_t> (N);
        double b[kSize], r[kSize], d[kSize], D[kSize], k[kSize];

        Drive operator[] (int i) const noexcept { return Drive { b[i], r[i], d[i], D[i], k[i] }; }
        void set (int i, const Drive& x) noexcept
        {
            b[i] = x.b;
            r[i] = x.r;
            d[i] = x.d;
            D[i] = x.D;
            k[i] = x.k;
        }
    };

    // prepareDriveAs<true> of n drives (requires usual()); with kVector four
    // at a time in vector registers, where the compiler has vector extensions
    // (worth it where the registers hold four doubles).
    template <bool kVector, int N>
    void prepareUsualDrives (const double* driveDb, DriveRun<N>& out, int n) const noexcept;

    // Whether a drive can be prepared ahead (the peak hold makes it depend on
    // the cell's state).
    bool preparesDrives() const noexcept { return holdCoef <= 0.0; }

    // The charging half of a sample; returns the charge u (informational).
    double charge (double driveDb) noexcept;
    double charge (const Drive& drive) noexcept;

    // The discharging half without the traps (used by the calibration, where the
    // traps are neutral in the steady state).
    void decay() noexcept;

    // One full sample: charge, decay and traps. Returns the gain in (0, 1].
    double step (double driveDb) noexcept;
    double step (const Drive& drive) noexcept;
    template <bool kUsual>
    double stepAs (const Drive& drive) noexcept;

    // One full sample of the usual configuration (requires usual()) in a run
    // of samples, which carries ln(1 + u), 1 / (1 + u), u + v and the terms of
    // the next attack from step to step: start it with startUsualRun, after
    // any change to the state. Equal to step() within rounding, on a shorter
    // serial chain (see CellInline.h).
    struct UsualRun
    {
        double logU;    // ln(1 + u)
        double inv;     // 1 / (1 + u)
        double l, w;    // the last step's charge l and its decay factor 1 + w
        bool scaled;    // u + v is still that l (1 + w): no value was snapped to 0
        double logUc, t;    // ln(1 + u) after the last step's charge, and its decay's t
        bool series;        // logU is logUc + ln(1 + t) by the series
    };
    UsualRun startUsualRun() const noexcept;
    // kWide: compiled where the registers hold four doubles (AVX2).
    template <bool kWide = false>
    double stepUsual (const Drive& drive, UsualRun& run) noexcept;

    // Whether the cell runs in its usual configuration: a saturating light
    // source with the plain memory, a square attack shape with the fourth-power
    // knee, and no hold, soft level, rate or step limit, excess smoothing,
    // transfer or decay relief.
    bool usual() const noexcept
    {
        return holdCoef <= 0.0 && panelInv > 0.0 && ! altMemory && excessCoef <= 0.0 && transferCoef <= 0.0
            && relief <= 0.0 && shape == 2.0 && softInv <= 0.0 && knee > 0.0 && kneePow == 4.0 && rate <= 0.0
            && stepLim <= 0.0;
    }

    double gain() const noexcept { return 1.0 / (1.0 + u + v); }

    // State.
    double u = 0.0;
    double v = 0.0;
    double excess = 0.0;
    // Three traps; a fourth, always empty, pads them to a vector of four.
    double trap[4] = { 0.0, 0.0, 0.0, 0.0 };
    double hold = 0.0;
    bool driveAbove = false;

    // Coefficients (computed by prepare).
    double shape = 2.0;
    double rate = 0.0;
    double ratePow = 1.0;
    double softInv = 0.0;
    double softPow = 4.0;
    double stepLim = 0.0;
    double stepPow = 1.0;
    double knee = 0.0;
    double knee4 = 0.0;
    double kneePow = 4.0;
    double holdCoef = 0.0;
    double panelInv = 0.0;
    double panel = 0.0;
    double memCoef = 0.0;
    bool altMemory = false;
    double excessCoef = 0.0;
    double transferCoef = 0.0;
    double relief = 0.0;
    double attackCoef = 0.0;
    double decayCoef = 0.0;
    double trapInv[4] = { 0.0, 0.0, 0.0, 0.0 };
    double trapFill[4] = { 0.0, 0.0, 0.0, 0.0 };
    double trapLeak[4] = { 0.0, 0.0, 0.0, 0.0 };

private:
    template <bool kUsual>
    void setTarget (Drive& x, double nepers) const noexcept;
    template <bool kUsual>
    double chargeAs (const Drive& drive) noexcept;
    double discharge() noexcept { return dischargeAs<false>(); }
    template <bool kUsual>
    double dischargeAs() noexcept;
    template <bool kUsual>
    void finishStep (double du, double dv, double l, double p) noexcept;
    void settleAltMemory() noexcept;
};
} // namespace oc

#include "oc/cell/CellInline.h"
