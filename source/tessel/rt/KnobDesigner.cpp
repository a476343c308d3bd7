/*
 * Designs one knob band as a state machine. begin sets the inputs, and each step call does the
 * work of the current state, leaving its results in the struct's fields for the next call. The
 * sequence evaluates the row's numerator and denominator at the knobs and finds their roots. It
 * then builds the grid, response, target, digital poles and fit 1, and runs fit 1's factorisation,
 * phase iteration and LM. Below kHighRate it adds a second pass through fit 2 and keeps the better
 * result. workHint reports the rough cost of the step just taken.
 */
#include "tessel/rt/KnobDesigner.h"

#include "dsp/Constants.h"
#include "tessel/Analog.h"
#include "tessel/model/Theta.h"
#include "tessel/rt/DesignRules.h"
#include "tessel/rt/FitKernels.h"

#include <algorithm>

namespace tessel::rt
{
namespace
{
using dsp::kTwoPi;

// Copies s's poles and divides each coefficient by its column scale, so the Modal holds unscaled
// coefficients.
void toModal (const StructRT& s, const double* coef, const double* scale, Modal& m) noexcept
{
    m = Modal {};
    m.nFir = s.nZero;
    m.nReal = s.nReal;
    m.nPairs = s.nPairs;
    for (int i = 0; i < s.nReal; ++i)
    {
        m.realPole[i] = s.real[i];
        m.realMult[i] = s.mult[i];
    }
    for (int i = 0; i < s.nPairs; ++i)
    {
        m.pairRe[i] = s.pairs[i].real();
        m.pairIm[i] = s.pairs[i].imag();
    }
    m.nCoef = s.columnCount();
    for (int j = 0; j < m.nCoef; ++j)
        m.coef[j] = coef[j] / scale[j];
}

// Up to four solves of a phase iteration; true once all are done, with the
// LM started from the last solution.
bool phaseRounds (FitRT& f) noexcept
{
    // Each call runs at most four rounds and stops early once roundCount passes kPhaseRounds. The
    // LM therefore starts after kPhaseRounds + 1 solves in all.
    for (int r = 0; r < 4 && f.roundCount <= kPhaseRounds; ++r)
        f.phaseRound();
    if (f.roundCount <= kPhaseRounds)
        return false;
    f.lmStart (f.xPhase);
    return true;
}
} // namespace

void KnobDesigner::begin (const model::Bary& r, double knobX, double knobY, double rate) noexcept
{
    row = &r;
    x = knobX;
    y = knobY;
    fs = rate;
    state = State::evaluate;
    stepCount = 0;
    workHint = 0;
}

bool KnobDesigner::step () noexcept
{
    // Rejects a state outside the enum's range and a missing row.
    if (state == State::idle || state > State::finished || row == nullptr)
    {
        workHint = 0;
        return false;
    }
    ++stepCount;

    switch (state)
    {
        case State::evaluate:
        {
            // The row's weights at the knob positions, and their roots.
            const model::Bary& b = *row;
            if (b.n < 1 || b.n > kMaxSupport || ! (fs > 0.0))
            {
                // Nothing to design (callers skip empty rows): a unit filter.
                result = Modal {};
                result.nCoef = 1;
                result.coef[0] = 1.0;
                workHint = 1;
                state = State::finished;
                return true;
            }
            n = b.n;
            // basis holds the monomials x^i y^j at index i * gY + j, so gX * gY must fit in its 64
            // entries.
            const int gX = model::basisX (b), gY = model::basisY (b), g = model::basisTerms (b);
            double basis[64];
            double xi = 1.0;
            for (int i = 0; i < gX; ++i)
            {
                double yj = 1.0;
                for (int j = 0; j < gY; ++j)
                {
                    basis[i * gY + j] = xi * yj;
                    yj *= y;
                }
                xi *= x;
            }
            for (int i = 0; i < n; ++i)
                support[i] = supportPoint (i, n);
            // The row's block holds n + 1 numerator rows of g coefficients followed by as many
            // denominator rows.
            const double* numBlock = &model::kTheta[(size_t) b.offset];
            const double* denBlock = numBlock + (n + 1) * g;
            // Each weight is the block's row dotted with the basis, a polynomial in the knob
            // positions.
            for (int r = 0; r <= n; ++r)
            {
                num[r] = 0.0;
                den[r] = 0.0;
                for (int k = 0; k < g; ++k)
                {
                    num[r] += numBlock[r * g + k] * basis[k];
                    den[r] += denBlock[r * g + k] * basis[k];
                }
            }
            poleCount = baryRoots (support, den, n, poles);
            zeroCount = baryRoots (support, num, n, zeros);
            workHint = 1;
            state = State::setUp;
            return false;
        }
        case State::setUp:
        {
            // The grid comes from the poles, and H is the barycentric response at each grid
            // frequency.
            gridCount = designGrid (poles, poleCount, fs, grid);
            for (int i = 0; i < gridCount; ++i)
                H[i] = baryResponse (support, num, den, n, grid[i]);
            minimumPhaseTarget (zeros, zeroCount, poles, poleCount, grid, H, gridCount, T);
            dpoleCount = mapPoles (poles, poleCount, fs, dpoles);
            structureRT (dpoles, dpoleCount, s1);
            fit1.build (s1, H, T, grid, gridCount, fs);
            workHint = 4;
            state = State::factorise;
            return false;
        }
        case State::factorise:
            fit1.qr();
            workHint = 2;
            state = State::phaseIteration;
            return false;
        case State::phaseIteration:
            if (phaseRounds (fit1))
                state = State::refine;
            workHint = 2;
            return false;
        case State::refine:
            // The hint is set before the call: a pending trial costs 1, a linearisation 2.
            workHint = fit1.trialPending ? 1 : 2;
            fit1.lmUnit();
            // After kLmIterations outer iterations, fit 1's scaled coefficients become best.
            if (fit1.iterCount > kLmIterations - 1)
            {
                std::copy (fit1.x, fit1.x + fit1.N, best);
                state = fs < kHighRate ? State::setUpSecond : State::writeResult;
            }
            return false;
        case State::setUpSecond:
            // Fit 2 is built from the first dpoleCount - 3 digital poles.
            structureRT (dpoles, dpoleCount - 3, s2);
            fit2.build (s2, H, T, grid, gridCount, fs);
            workHint = 2;
            state = State::factoriseSecond;
            return false;
        case State::factoriseSecond:
            fit2.qr();
            workHint = 2;
            state = State::phaseIterationSecond;
            return false;
        case State::phaseIterationSecond:
            if (phaseRounds (fit2))
                state = State::refineSecond;
            workHint = 2;
            return false;
        case State::refineSecond:
            workHint = fit2.trialPending ? 1 : 2;
            fit2.lmUnit();
            if (fit2.iterCount > kLmIterations - 1)
                state = State::matchColumns;
            return false;
        case State::matchColumns:
        {
            // Restart fit 1 from fit 2's result, each coefficient moved to the
            // matching column of the full structure.
            double x2[kMaxColumns];
            // Coefficients are moved in unscaled units. They are divided by fit 2's scales here
            // and multiplied by fit 1's below.
            for (int j = 0; j < fit2.N; ++j)
                x2[j] = fit2.x[j] / fit2.colScale[j];
            const int N1 = fit1.N, N2 = fit2.N;
            for (int i = 0; i < gridCount; ++i)
            {
                // The raw columns are recomputed because fit 1's A has already been scaled and
                // divided by |H|.
                const std::complex<double> z = std::polar (1.0, kTwoPi * grid[i] / fs);
                columnsRT (s2, z, cols2 + i * N2);
                columnsRT (s1, z, cols1 + i * N1);
            }
            kernels::matchColumns (cols1, N1, cols2, N2, gridCount, x2, start);
            for (int l = 0; l < N1; ++l)
                start[l] *= fit1.colScale[l];
            fit1.lmStart (start);
            workHint = 5;
            state = State::refineFromSecond;
            return false;
        }
        case State::refineFromSecond:
            workHint = fit1.trialPending ? 1 : 2;
            fit1.lmUnit();
            if (fit1.iterCount > kLmIterations - 1)
                state = State::keepBetter;
            return false;
        case State::keepBetter:
            // Both vectors are scored on fit 1's problem. On a tie the first pass's result is
            // kept.
            if (fit1.cost (fit1.x) < fit1.cost (best))
                std::copy (fit1.x, fit1.x + fit1.N, best);
            workHint = 1;
            state = State::writeResult;
            return false;
        case State::writeResult:
            // best is always in fit 1's column scale, so the result uses s1 and fit1.colScale.
            toModal (s1, best, fit1.colScale, result);
            workHint = 1;
            state = State::finished;
            return true;
        case State::idle:
        case State::finished:
            break;
    }
    // finished: stays so.
    workHint = 0;
    return true;
}

bool KnobDesigner::provisional (Modal& out) const noexcept
{
    if (state == State::finished)
    {
        out = result;
        return true;
    }
    // From setUpSecond onwards best holds the first pass's result. Before refine there is nothing
    // usable.
    if (state < State::refine || state > State::writeResult)
        return false;
    toModal (s1, state == State::refine ? fit1.x : best, fit1.colScale, out);
    return true;
}

} // namespace tessel::rt
