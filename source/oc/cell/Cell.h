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
// This is the cell of the shipped tune: a saturating light source with the
// plain memory, the square attack shape with the fourth-power knee, and none
// of the tune's other cell options (peak hold, soft level, rate and step
// limits, excess smoothing, transfer, decay relief, the alternative memory),
// which it leaves off; prepare reads only the fields this model uses. The
// general model with every option is the tests' plain reference cell.
//
// The state is public so that the stereo paths can copy a cell into another;
// the engine zeroes it with clear().
class Cell
{
public:
    void prepare (double fs, const Tune& tune) noexcept;
    void clear() noexcept;

    // A drive with everything derived from it alone: the saturated light
    // level and the attack factor. Lets callers prepare drives ahead of the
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
    // kFused: with fused multiply-adds (see MulAdd.h), as in the AVX2 loop.
    template <bool kFused = false>
    Drive prepareDrive (double driveDb) const noexcept;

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

    // prepareDrive of n drives; with kVector four at a time in vector
    // registers, where the compiler has vector extensions (worth it where the
    // registers hold four doubles).
    template <bool kVector, bool kFused, int N>
    void prepareDrives (const double* driveDb, DriveRun<N>& out, int n) const noexcept;

    // The charging half of a sample; returns the charge u (informational).
    double charge (double driveDb) noexcept;
    double charge (const Drive& drive) noexcept;

    // The discharging half without the traps (used by the calibration, where the
    // traps are neutral in the steady state).
    void decay() noexcept;

    // One full sample: charge, decay and traps, in the plain form that states
    // the model. Returns the gain in (0, 1].
    double step (double driveDb) noexcept;
    double step (const Drive& drive) noexcept;

    // One full sample in a run of samples, which carries ln(1 + u),
    // 1 / (1 + u), u + v and the terms of the next attack from step to step:
    // start it with startRun, after any change to the state. Equal to step()
    // within rounding, on a shorter serial chain (see CellInline.h).
    struct Run
    {
        double logU;    // ln(1 + u)
        double inv;     // 1 / (1 + u)
        double l, w;    // the last step's charge l and its decay factor 1 + w
        bool scaled;    // u + v is still that l (1 + w): no value was snapped to 0
        double logUc, t;    // ln(1 + u) after the last step's charge, and its decay's t
        bool series;        // logU is logUc + ln(1 + t) by the series
    };
    template <bool kWide = false>
    Run startRun() const noexcept;
    // kWide: the form of the loop compiled for AVX2 with FMA: four-lane traps
    // and fused multiply-adds (only callable from code compiled for them).
    template <bool kWide = false>
    double stepRun (const Drive& drive, Run& run) noexcept;

    double gain() const noexcept { return 1.0 / (1.0 + u + v); }

    // State.
    double u = 0.0;
    double v = 0.0;
    // Three traps; a fourth, always empty, pads them to a vector of four.
    double trap[4] = { 0.0, 0.0, 0.0, 0.0 };

    // Coefficients (computed by prepare).
    double knee4 = 0.0;
    double panelInv = 0.0;
    double memCoef = 0.0;
    double attackCoef = 0.0;
    double decayCoef = 0.0;
    double trapInv[4] = { 0.0, 0.0, 0.0, 0.0 };
    double trapFill[4] = { 0.0, 0.0, 0.0, 0.0 };
    double trapLeak[4] = { 0.0, 0.0, 0.0, 0.0 };
};
} // namespace oc

#include "oc/cell/CellInline.h"
