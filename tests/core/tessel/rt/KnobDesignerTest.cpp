#include "tessel/DesignStandIn.h"
#include "tessel/fit/Design.h"
#include "tessel/model/BaryRows.h"
#include "tessel/model/Theta.h"
#include "tessel/rt/DesignRules.h"
#include "tessel/rt/KnobDesigner.h"

#include "common/AllocationCounter.h"
#include "common/Sanitizers.h"
#include "core/tessel/fit/MagnitudeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tessel;

namespace
{
using cd = std::complex<double>;
using State = rt::KnobDesigner::State;
const double kRates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

struct Band
{
    std::string name;
    const model::Bary* row;
    double x, y;
};

// Shelf rows of every shape (lf only, hf only, both; every high-pass block)
// and bell rows, normal and Hi-Q, at knob positions including the ends.
std::vector<Band> someBands()
{
    std::vector<Band> bands;
    for (int r : { 1, 4, 19, 26, 47, 66, 83, 99 })
        for (double x : { 0.0, 0.5, 1.0 })
            for (double y : { 0.0, 0.3, 1.0 })
                bands.push_back ({ "kNetR " + std::to_string (r), &model::kNetR[(size_t) r], x, y });
    for (int r = 0; r < 12; ++r)
        for (double x : { 0.0, 0.25, 0.5, 0.8, 1.0 })
            bands.push_back ({ "kMid " + std::to_string (r), &model::kMid[(size_t) r], x, 0.5 });
    return bands;
}

std::string where (const Band& b, double fs)
{
    return b.name + " x " + std::to_string (b.x) + " y " + std::to_string (b.y) + " at " + std::to_string (fs);
}

// Runs a design to the end; returns the states visited, step by step, and
// the work hint each step reported.
std::vector<int> runToEnd (rt::KnobDesigner& d, std::vector<int>* hints = nullptr)
{
    std::vector<int> states;
    for (int guard = 0; guard < 2000; ++guard)
    {
        states.push_back ((int) d.state);
        const bool done = d.step();
        if (hints != nullptr)
            hints->push_back (d.workHint);
        if (done)
            break;
    }
    return states;
}

// The row's support points and denominator weights at (x, y), as bary()
// evaluates them.
void denominatorWeights (const model::Bary& row, double x, double y, double* support, double* den)
{
    const int gY = model::basisY (row), g = model::basisTerms (row);
    double basis[25];
    double xi = 1.0;
    for (int i = 0; i < model::basisX (row); ++i, xi *= x)
    {
        double yj = 1.0;
        for (int j = 0; j < gY; ++j, yj *= y)
            basis[i * gY + j] = xi * yj;
    }
    const double* block = &model::kTheta[(size_t) row.offset] + (row.n + 1) * g;
    for (int r = 0; r <= row.n; ++r)
    {
        den[r] = 0.0;
        for (int k = 0; k < g; ++k)
            den[r] += block[r * g + k] * basis[k];
    }
    for (int i = 0; i < row.n; ++i)
        support[i] = supportPoint (i, row.n);
}

bool equalModal (const rt::Modal& a, const rt::Modal& b) { return std::memcmp (&a, &b, sizeof (rt::Modal)) == 0; }
} // namespace

// The designer run step by step is the offline design: the same Modal, bit
// for bit, and it matches the analog magnitude. The full sweep (every row,
// 11 x 11 knobs, tools/tessel-design-check) measures at most 0.085 dB worst
// and 0.03 dB RMS, both at 88.2 kHz.
TEST (KnobDesigner, StepsGiveTheOfflineDesign)
{
    auto d = std::make_unique<rt::KnobDesigner>();
    const auto bands = someBands();
    const int stride = kestra_test::kSanitized ? 7 : 1;
    for (double fs : kRates)
    {
        for (size_t i = 0; i < bands.size(); i += (size_t) stride)
        {
            const Band& b = bands[i];
            d->begin (*b.row, b.x, b.y, fs);
            runToEnd (*d);
            ASSERT_EQ (d->state, State::finished) << where (b, fs);
            const Analog a = bary (1, *b.row, b.x, b.y);
            if (i % 5 == 0)
                EXPECT_TRUE (equalModal (d->result, toModal (design (a, fs, DesignOpts {})))) << where (b, fs);
            const auto err = tessel_test::magnitudeError (a, d->result, fs, 200);
            EXPECT_LT (err.worst, 0.15) << where (b, fs) << ", worst at " << err.worstHz;
            EXPECT_LT (err.rms, 0.04) << where (b, fs);
        }
    }
}

// At 96 kHz and up there is no second pass: 1 -> 5 -> 13 -> 14; below 80 kHz
// the states run through 6..12 in order.
TEST (KnobDesigner, StatesFollowTheRate)
{
    auto d = std::make_unique<rt::KnobDesigner>();
    for (double fs : { 48000.0, 96000.0 })
    {
        d->begin (model::kNetR[47], 0.2, 0.9, fs);
        std::vector<int> hints;
        const auto states = runToEnd (*d, &hints);
        std::vector<int> distinct;
        for (int s : states)
            if (distinct.empty() || distinct.back() != s)
                distinct.push_back (s);
        const std::vector<int> want = fs < 80000.0 ? std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }
                                                   : std::vector<int> { 1, 2, 3, 4, 5, 13 };
        EXPECT_EQ (distinct, want) << fs;

        // The work hints the engine's budget counts: set-up 4, column
        // matching 5, a factorisation or four phase rounds 2, an LM
        // linearisation 2 and a trial 1, the small steps 1.
        for (size_t i = 0; i < states.size(); ++i)
        {
            const int s = states[i];
            const bool lm = s == 5 || s == 9 || s == 11;
            const int want = s == 2 ? 4 : s == 10 ? 5 : (s == 1 || s >= 12) ? 1 : 2;
            if (lm)
                EXPECT_TRUE (hints[i] == 1 || hints[i] == 2) << "state " << s;
            else
                EXPECT_EQ (hints[i], want) << "state " << s;
        }
        EXPECT_EQ (d->state, State::finished);
        EXPECT_EQ (d->stepCount, (int) states.size());
        EXPECT_TRUE (d->step()) << "a finished design stays finished";
        EXPECT_EQ (d->workHint, 0);
    }

    rt::KnobDesigner idle;
    EXPECT_FALSE (idle.step());
    EXPECT_EQ (idle.state, State::idle);

    // An empty row (callers skip those) finishes at once with a unit filter.
    d->begin (model::kNetR[0], 0.5, 0.5, 48000.0);
    EXPECT_TRUE (d->step());
    EXPECT_EQ (d->state, State::finished);
    EXPECT_EQ (rt::response (d->result, std::polar (1.0, 0.3)), cd (1.0, 0.0));
}

// The stand-in stops where refining begins, with LM about to start from the phase
// solution; its provisional design, and every later one, has the poles of the
// finished design. Nothing here allocates.
TEST (KnobDesigner, StandInAndProvisionalDesignsHaveTheFinalPoles)
{
    auto d = std::make_unique<rt::KnobDesigner>();
    for (double fs : { 44100.0, 96000.0 })
    {
        for (const Band& b : { Band { "kNetR 66", &model::kNetR[66], 0.9, 0.1 }, Band { "kMid 9", &model::kMid[9], 0.15, 0.5 } })
        {
            rt::Modal early;
            d->begin (*b.row, b.x, b.y, fs);
            EXPECT_FALSE (d->provisional (early));
            std::vector<rt::Modal> provisional;
            provisional.reserve (1000);

            kestra_test::AllocationGuard guard;
            designStandIn (*d, *b.row, b.x, b.y, fs);
            EXPECT_EQ (d->state, State::refine) << where (b, fs);
            EXPECT_EQ (std::memcmp (d->fit1.x, d->fit1.xPhase, (size_t) d->fit1.N * sizeof (double)), 0);
            EXPECT_EQ (d->fit1.lambda, 0.001);
            EXPECT_EQ (d->fit1.iterCount, 0);
            EXPECT_FALSE (d->fit1.trialPending);

            while (d->state != State::finished)
            {
                rt::Modal m;
                EXPECT_TRUE (d->provisional (m));
                if (provisional.empty() || ! equalModal (provisional.back(), m))
                    provisional.push_back (m);
                d->step();
            }
            EXPECT_EQ (guard.count(), 0) << where (b, fs);
            for (const auto& m : provisional)
                EXPECT_TRUE (rt::samePoles (m, d->result)) << where (b, fs);
            // The stand-in's own design is already close: the phase iteration
            // alone gets the magnitude within a few tenths of a dB.
            const auto err = tessel_test::magnitudeError (bary (1, *b.row, b.x, b.y), provisional.front(), fs, 100);
            EXPECT_LT (err.worst, 1.0) << where (b, fs);
            rt::Modal last;
            EXPECT_TRUE (d->provisional (last));
            EXPECT_TRUE (equalModal (last, d->result));
        }
    }
}

// An LM pass ends after 40 completed iterations even when every trial is
// rejected (here: a start whose cost is not a number): the damping runs out,
// later iterations make no step, and the design moves on in bounded steps.
TEST (KnobDesigner, RejectedTrialsStillEndThePass)
{
    auto d = std::make_unique<rt::KnobDesigner>();
    designStandIn (*d, model::kMid[3], 0.7, 0.5, 48000.0);
    ASSERT_EQ (d->state, State::refine);
    d->fit1.x[0] = std::nan ("");
    std::vector<double> start (d->fit1.x, d->fit1.x + d->fit1.N);
    int steps = 0;
    while (d->state == State::refine && steps < 1000)
    {
        d->step();
        ++steps;
    }
    EXPECT_EQ (d->state, State::setUpSecond);
    EXPECT_EQ (d->fit1.iterCount, 40);
    // One linearisation and trials until the damping reaches 1e6 (0.001 * 4^15),
    // then 39 iterations that make no step.
    EXPECT_EQ (steps, 1 + 15 + 39);
    EXPECT_EQ (std::memcmp (d->best, start.data(), start.size() * sizeof (double)), 0);
    while (! d->step())
        ;
    EXPECT_EQ (d->state, State::finished);
}

// Every digital pole of every knob design lies inside the unit circle, over a
// 101 x 101 knob grid at every rate. The poles come from the row's
// denominator alone (the fit only sets numerators), so no fitting is needed:
// the row's roots, mapped as the designer maps them.
TEST (KnobDesigner, EveryKnobDesignIsStable)
{
    const int step = kestra_test::kSanitized ? 10 : 1;
    double largest = 0.0;
    std::string atLargest;
    auto check = [&] (const model::Bary& row, double x, double y, const char* table, size_t index) {
        double support[rt::kMaxSupport], den[rt::kMaxSupport + 1];
        denominatorWeights (row, x, y, support, den);
        cd poles[rt::kMaxSupport];
        const int np = rt::baryRoots (support, den, row.n, poles);
        for (double fs : kRates)
        {
            cd z[rt::kMaxDigital];
            const int nz = rt::mapPoles (poles, np, fs, z);
            for (int i = 0; i < nz; ++i)
            {
                const double r = std::abs (z[i]);
                if (! (r < 1.0) || r > largest)
                {
                    largest = std::isnan (r) ? 2.0 : std::max (largest, r);
                    atLargest = std::string (table) + " " + std::to_string (index) + " x " + std::to_string (x)
                                + " y " + std::to_string (y) + " fs " + std::to_string (fs);
                }
            }
        }
    };
    for (size_t r = 0; r < model::kNetR.size(); ++r)
    {
        const model::Bary& row = model::kNetR[r];
        if (row.n == 0)
            continue;
        const int nx = row.useX ? 100 : 0, ny = row.useY ? 100 : 0;
        for (int i = 0; i <= nx; i += step)
            for (int j = 0; j <= ny; j += step)
                check (row, i / 100.0, j / 100.0, "kNetR", r);
    }
    for (size_t r = 0; r < model::kMid.size(); ++r)
        for (int i = 0; i <= 100; i += step)
            check (model::kMid[r], i / 100.0, 0.5, "kMid", r);
    EXPECT_LT (largest, 1.0) << atLargest;
    // A real margin, not rounding luck: the slowest pole (a few hertz at
    // 192 kHz) still sits clear of the circle.
    EXPECT_LT (largest, 1.0 - 1e-5) << atLargest;
}
