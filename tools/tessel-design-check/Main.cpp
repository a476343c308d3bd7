// tessel-design-check: the digital designs of the equaliser against the analog
// model, as a Markdown table.
//
//   tessel-design-check [knob steps, default 11]
//
// For every design family and rate: the worst level error and the worst RMS
// level error (dB, 20 Hz .. min(20 kHz, 0.45 fs), where the analog response is
// above -20 dB); the worst phase error against the minimum-phase target (deg,
// up to min(fs / 4, 10 kHz), the band the fit follows the phase in), the
// constant delay that explains most of it (samples) and what remains without
// that delay (deg); the worst
// phase difference from the analog model itself, which adds the excess phase
// of right-half-plane zeros that the minimum-phase target leaves out; that
// excess phase alone; and the largest pole radius.

#include "tessel/Analog.h"
#include "tessel/fit/Bank.h"
#include "tessel/fit/Design.h"
#include "tessel/model/BaryRows.h"
#include "tessel/rt/DesignRules.h"
#include "tessel/rt/KnobDesigner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tessel;

namespace
{
using cd = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// Measurements of one design, or of a whole family once designs are merged through add: every
// figure becomes the largest seen, the two counts are summed, and worstWhere names the design that
// gave the largest level error.
struct Figures
{
    double worst = 0.0, worstRms = 0.0, phaseToTarget = 0.0, phaseToAnalog = 0.0, excess = 0.0, radius = 0.0;
    double delay = 0.0, afterDelay = 0.0;   // samples; deg
    int designs = 0, withRhpZeros = 0;
    std::string worstWhere;

    void add (const Figures& o)
    {
        // Strictly greater, so on a tie the location added first is kept; an INFINITY from a
        // design with a NaN error beats any finite value.
        if (o.worst > worst)
        {
            worst = o.worst;
            worstWhere = o.worstWhere;
        }
        worstRms = std::max (worstRms, o.worstRms);
        phaseToTarget = std::max (phaseToTarget, o.phaseToTarget);
        phaseToAnalog = std::max (phaseToAnalog, o.phaseToAnalog);
        excess = std::max (excess, o.excess);
        delay = std::max (delay, o.delay);
        afterDelay = std::max (afterDelay, o.afterDelay);
        radius = std::max (radius, o.radius);
        designs += o.designs;
        withRhpZeros += o.withRhpZeros;
    }
};

// The minimum-phase correction at f and the polarity the design chose (from
// its own grid point nearest 1 kHz).
struct Target
{
    const Analog& a;
    double sign = 1.0;

    // Each right-half-plane zero q contributes (jw + conj q) / (jw - q), which has magnitude one
    // at every w, so h times the product has q moved to its mirror -conj q at the same level;
    // right-half-plane poles are mirrored the same way. Roots of magnitude 2π·2 MHz or more are
    // left as they are.
    cd correction (double f) const
    {
        cd c (1.0, 0.0);
        // A model with types set gets no correction and keeps sign 1, so its target is the analog
        // response itself.
        if (a.types != nullptr)
            return c;
        const double w = kTwoPi * f;
        for (const auto& q : a.zeros)
            if (q.real() > 0.0 && std::abs (q) < kTwoPi * 2e6)
                c *= cd (q.real(), w - q.imag()) / cd (-q.real(), w - q.imag());
        for (const auto& p : a.poles)
            if (p.real() > 0.0 && std::abs (p) < kTwoPi * 2e6)
                c *= cd (-p.real(), w - p.imag()) / cd (p.real(), w - p.imag());
        return c;
    }

    // Picks the grid point nearest 1 kHz (the earlier one on a tie) and sets sign to -1 only where
    // the correction's real part there is below -1e-12, so a near-zero real part keeps the
    // polarity positive.
    Target (const Analog& model, double fs) : a (model)
    {
        if (a.types != nullptr)
            return;
        std::vector<double> grid ((size_t) rt::gridCapacity ((int) a.poles.size()));
        grid.resize ((size_t) rt::designGrid (a.poles.data(), (int) a.poles.size(), fs, grid.data()));
        size_t n = 0;
        for (size_t i = 1; i < grid.size(); ++i)
            if (std::abs (grid[i] - 1000.0) < std::abs (grid[n] - 1000.0))
                n = i;
        const cd c = correction (grid[n]);
        sign = std::abs (c.real()) > 1e-12 && c.real() < 0.0 ? -1.0 : 1.0;
    }
};

// Compares the digital design m with the model a at 500 log-spaced frequencies from 20 Hz to top;
// at 44.1 kHz top is min(20000, 19845) = 19845 Hz and phaseBand is 10000 Hz. Points below the
// level floor are left out of the level, RMS and phase figures alike.
Figures measure (const Analog& a, const rt::Modal& m, double fs, const std::string& where)
{
    Figures r;
    r.designs = 1;
    for (const auto& q : a.zeros)
        if (q.real() > 0.0 && std::abs (q) < kTwoPi * 2e6)
        {
            r.withRhpZeros = 1;
            break;
        }
    const Target target (a, fs);
    const double top = std::min (20000.0, 0.45 * fs);
    const double phaseBand = std::min (fs / 4.0, 10000.0);
    double sum = 0.0;
    int counted = 0;
    std::vector<std::pair<double, double>> phase;   // (w, error to target), rad
    constexpr int kPoints = 500;
    for (int i = 0; i < kPoints; ++i)
    {
        const double f = 20.0 * std::pow (top / 20.0, (double) i / (kPoints - 1));
        const cd h = a.H (f);
        if (std::abs (h) < 0.1)
            continue;
        // The digital response on the unit circle at z = e^(j 2π f / fs).
        const cd d = rt::response (m, std::polar (1.0, kTwoPi * f / fs));
        const double e = 20.0 * std::log10 (std::abs (d) / std::abs (h));
        // Written as a negated <= so that a NaN error, which fails every comparison, also takes
        // the worst place, where it is stored as INFINITY.
        if (! (std::abs (e) <= r.worst))
        {
            r.worst = std::isnan (e) ? INFINITY : std::abs (e);
            r.worstWhere = where + " at " + std::to_string ((int) f) + " Hz";
        }
        sum += e * e;
        ++counted;
        if (f <= phaseBand)
        {
            // Phase of the design against the sign-corrected minimum-phase target, wrapped by arg
            // to (-π, π] radians; w is kept in radians per sample so that the delay fit below
            // comes out in samples.
            const double e = std::arg (d / (target.sign * h * target.correction (f)));
            phase.push_back ({ kTwoPi * f / fs, e });
            r.phaseToTarget = std::max (r.phaseToTarget, std::abs (e) * kDeg);
            // Against h itself, so this also carries the excess phase that the correction removes;
            // the next line records that excess phase alone.
            r.phaseToAnalog = std::max (r.phaseToAnalog, std::abs (std::arg (d / h)) * kDeg);
            r.excess = std::max (r.excess, std::abs (std::arg (target.sign * target.correction (f))) * kDeg);
        }
    }
    r.worstRms = counted > 0 ? std::sqrt (sum / counted) : 0.0;

    // Most of the phase error is a constant sub-sample delay: its least-squares
    // value, and what remains without it.
    double ew = 0.0, ww = 0.0;
    for (const auto& [w, e] : phase)
    {
        ew += e * w;
        ww += w * w;
    }
    // Least squares of e ≈ -w τ through the origin gives τ = -Σ e w / Σ w²; if every error were
    // -0.5 w, τ would be 0.5 samples. With no phase points ww is zero and τ stays 0.
    const double tau = ww > 0.0 ? -ew / ww : 0.0;
    r.delay = std::abs (tau);
    for (const auto& [w, e] : phase)
        r.afterDelay = std::max (r.afterDelay, std::abs (e + w * tau) * kDeg);
    for (int i = 0; i < m.nReal; ++i)
        r.radius = std::max (r.radius, std::abs (m.realPole[i]));
    for (int i = 0; i < m.nPairs; ++i)
        r.radius = std::max (r.radius, std::hypot (m.pairRe[i], m.pairIm[i]));
    return r;
}

void row (const char* family, double fs, const Figures& f)
{
    std::printf ("| %-10s | %6.1f | %5d | %6.3f | %6.4f | %6.2f | %5.3f | %6.2f | %6.2f | %6.3f | %3d | %.7f | %s |\n", family,
                 fs / 1000.0, f.designs, f.worst, f.worstRms, f.phaseToTarget, f.delay, f.afterDelay, f.phaseToAnalog,
                 f.excess, f.withRhpZeros, f.radius,
                 f.worstWhere.c_str());
}
} // namespace

int main (int argc, char** argv)
{
    // At least 2 steps, so the divisor steps - 1 in the knob sweeps is never zero; a non-numeric
    // argument makes atoi return 0 and so gives 2.
    const int steps = argc > 1 ? std::max (2, std::atoi (argv[1])) : 11;
    const double rates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    auto designer = std::make_unique<rt::KnobDesigner>();

    std::printf ("| family     | kHz    | n     | worst dB | worst RMS dB | phase to target deg | delay samples | phase less delay deg | phase to analog deg | excess phase deg | RHP zeros | largest radius | worst at |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const auto t0 = std::chrono::steady_clock::now();
    for (double fs : rates)
    {
        const Bank b = designBank (fs);
        Figures fixed, hp, lp, pair;
        fixed.add (measure (fixedSection (0, 0), b.base, fs, "base"));
        fixed.add (measure (fixedSection (6, 6), b.eqOut, fs, "eqOut"));
        for (int i = 1; i <= 4; ++i)
            hp.add (measure (bary (1, model::kHighPass[(size_t) i], 0.5, 0.5), b.hp[i], fs, "hp " + std::to_string (i)));
        // Low-pass design i is measured against fixedSection (4, i + 1), so the model's second
        // argument runs from 1 to 5.
        for (int i = 0; i <= 4; ++i)
            lp.add (measure (fixedSection (4, i + 1), b.lp[i], fs, "lp " + std::to_string (i)));
        // Twenty pair designs on a 4 by 5 grid: i = 13 is pair[2][3].
        for (int i = 0; i < 20; ++i)
            pair.add (measure (bary (5, model::kPair[(size_t) i], 0.5, 0.5), b.pair[i / 5][i % 5], fs, "pair " + std::to_string (i)));

        Figures shelf, mid, hiQ;
        // Runs the designer until step reports done, then measures its result; the label keeps
        // four characters of each knob value, so 0.5 prints as 0.50.
        auto knob = [&] (const model::Bary& r, double x, double y, const std::string& name) {
            designer->begin (r, x, y, fs);
            while (! designer->step())
                ;
            return measure (bary (1, r, x, y), designer->result, fs,
                            name + " x " + std::to_string (x).substr (0, 4) + " y " + std::to_string (y).substr (0, 4));
        };
        for (size_t r = 0; r < model::kNetR.size(); ++r)
        {
            const model::Bary& netRow = model::kNetR[r];
            if (netRow.n == 0)
                continue;
            // A knob the row does not use is measured once at 0.5; a used knob runs 0, 0.1, ... 1
            // when steps is 11.
            const int nx = netRow.useX ? steps : 1, ny = netRow.useY ? steps : 1;
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    shelf.add (knob (netRow, nx > 1 ? i / (steps - 1.0) : 0.5, ny > 1 ? j / (steps - 1.0) : 0.5,
                                     "kNetR[" + std::to_string (r) + "]"));
        }
        // Twelve kMid rows, the first six into mid and the rest into hiQ; only x is swept, while y
        // stays at 0.5.
        for (int r = 0; r < 12; ++r)
            for (int i = 0; i < steps; ++i)
                (r < 6 ? mid : hiQ).add (knob (model::kMid[(size_t) r], i / (steps - 1.0), 0.5, "kMid[" + std::to_string (r) + "]"));

        row ("base+eqOut", fs, fixed);
        row ("high-pass", fs, hp);
        row ("low-pass", fs, lp);
        row ("pairs", fs, pair);
        row ("shelves", fs, shelf);
        row ("mid", fs, mid);
        row ("mid Hi-Q", fs, hiQ);
        // Flushed after each rate, so that rate's rows show while the next rate is still being
        // measured.
        std::fflush (stdout);
    }
    std::printf ("\n%.1f s\n", std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
    return 0;
}
