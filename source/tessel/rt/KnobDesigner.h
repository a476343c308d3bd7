#pragma once

#include "tessel/model/BaryRows.h"
#include "tessel/rt/Capacity.h"
#include "tessel/rt/FitRT.h"
#include "tessel/rt/Modal.h"
#include "tessel/rt/StructRT.h"

#include <complex>
#include <cstdint>

namespace tessel::rt
{

// The digital design of one knob-dependent band (a barycentric row at knob
// positions x, y), the same as tessel::design with default options, on fixed
// storage and cut into steps of bounded work, so that the audio thread can run
// a few of them per hop. A plain value: copy it to resume elsewhere.
//
// The states run in the order listed; below 80 kHz the design makes a second
// pass (fit 2 without the three fixed poles, and fit 1 again from its result),
// at 80 kHz and above it goes from refine straight to writeResult.
struct KnobDesigner
{
    enum class State : int32_t
    {
        idle,                 // no design
        evaluate,             // the row's weights at the knobs, poles and zeros
        setUp,                // grid, target, digital poles, fit 1's matrix
        factorise,            // fit 1's factorisation
        phaseIteration,       // fit 1's phase iteration, four rounds a step
        refine,               // LM of fit 1 (a provisional design from here on)
        setUpSecond,          // fit 2 without the fixed poles
        factoriseSecond,
        phaseIterationSecond,
        refineSecond,         // LM of fit 2
        matchColumns,         // fit 2's result moved onto fit 1's columns
        refineFromSecond,     // LM of fit 1 from there
        keepBetter,           // the better of the two passes
        writeResult,
        finished
    };

    const model::Bary* row = nullptr;
    double x = 0.5;
    double y = 0.5;
    double fs = 48000.0;
    State state = State::idle;
    int32_t stepCount = 0;
    int32_t workHint = 0;    // work units of the last step

    int32_t n = 0;
    double support[kMaxSupport] {};
    double num[kMaxSupport + 1] {};
    double den[kMaxSupport + 1] {};
    std::complex<double> poles[kMaxSupport] {};
    std::complex<double> zeros[kMaxSupport] {};
    int32_t poleCount = 0;
    int32_t zeroCount = 0;

    double grid[kMaxGrid] {};
    int32_t gridCount = 0;
    std::complex<double> H[kMaxGrid] {};
    std::complex<double> T[kMaxGrid] {};
    std::complex<double> dpoles[kMaxDigital] {};
    int32_t dpoleCount = 0;

    StructRT s1;
    StructRT s2;
    FitRT fit1;
    FitRT fit2;
    double best[kMaxColumns] {};
    double start[kMaxColumns] {};
    std::complex<double> cols2[kMaxGrid * kMaxColumns] {};
    std::complex<double> cols1[kMaxGrid * kMaxColumns] {};
    Modal result;

    // Sets the inputs and starts a design from the beginning (evaluate).
    void begin (const model::Bary& r, double knobX, double knobY, double rate) noexcept;

    // Abandons the design in progress.
    void stop () noexcept { state = State::idle; }

    bool idle () const noexcept { return state == State::idle; }

    // Does the work of the current state. True once finished.
    bool step () noexcept;

    // The usable design so far: the finished result once finished; from
    // refine on the final poles with the best coefficients yet (fit 1's LM
    // vector in refine, the first pass's result after it). False before.
    bool provisional (Modal& out) const noexcept;
};

} // namespace tessel::rt
