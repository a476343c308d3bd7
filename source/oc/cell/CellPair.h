#pragma once

#include "oc/cell/Cell.h"

#include <cstdint>

namespace oc
{
#if defined(__GNUC__)
// Two cells of one tune, stepped side by side in the two lanes of one vector:
// the cells of an engine whose two channels compress on their own. Stepped
// one after the other they cost two steps' instructions; side by side, one
// step's instructions serve both. The pair's eleven vector states and its
// coefficients want more than sixteen registers, so the engine steps it only
// where AVX-512 gives it thirty-two; with sixteen the spills cost what the
// pair saves.
//
// Each lane does exactly the arithmetic of Cell::stepRun. The pair takes the
// step that the cells' runs take almost always: both carry their sums (no
// value was snapped to zero) and the series forms, and any attack step is
// short. A cell that does not charge takes an attack step of exactly 0, which
// leaves its u, l, ln(1 + u) and 1 / (1 + u) as they are, as its own step
// would. Any other step (a long attack, an empty cell, a run that lost its
// carried sums) goes to the two cells' own stepRun, from the state the pair
// holds, and so do the steps after it until both runs carry again; the pair
// then takes over.
class CellPair
{
public:
    // Takes over the two cells' states and starts their runs (kWide as for
    // Cell::stepRun).
    template <bool kWide>
    void start (const Cell& a, const Cell& b) noexcept;
    // Hands the states back.
    void finish (Cell& a, Cell& b) const noexcept;

    // Steps both cells through n prepared drives, interleaved (the first
    // cell's drive j at 2j, the second's at 2j + 1), into their gains. kWide
    // as for Cell::stepRun.
    template <bool kWide, int N>
    void run (const Cell::DriveRun<N>& drives, int n, double* gainA, double* gainB) noexcept;

private:
    typedef double Vec __attribute__ ((vector_size (16)));
    typedef std::int64_t Mask __attribute__ ((vector_size (16)));

    // The two cells' state lane by lane (see Cell::Run), which run keeps
    // in a local copy, in registers.
    struct Lanes
    {
        Vec u, v, logU, inv, l, w, logUc, t;
        Vec trap[3];
        bool carried;    // both runs carry their sums and series forms
    };

    // The shared tune's coefficients.
    struct Coefficients
    {
        double memCoef, decayCoef;
        Vec trapFill[3], trapInv[3], trapLeak[3];
    };

    // Whether both runs carry their sums and series forms (the pair's steps).
    static bool carry (const Cell::Run& a, const Cell::Run& b) noexcept
    {
        return a.scaled && b.scaled && a.series && b.series;
    }
    template <bool kWide>
    bool stepTogether (Lanes& s, const Coefficients& c, Vec b, Vec r, Vec D, Vec k, double& ga,
                       double& gb) noexcept;
    template <bool kWide>
    void settleLanes (Lanes& s) noexcept;
    void pack() noexcept;
    void unpack() noexcept;

    // The scalar form, for the steps the pair does not take.
    Cell cell[2];
    Cell::Run runs[2] {};

    Lanes lanes {};
    Coefficients coefficients {};
};
#endif
} // namespace oc

#include "oc/cell/CellPairInline.h"
