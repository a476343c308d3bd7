#include "oc/calibration/Calibration.h"

#include "oc/cell/Cell.h"
#include "oc/engine/Cross.h"
#include "oc/calibration/CurveLookup.h"
#include "oc/engine/Detector.h"
#include "oc/math/Constants.h"
#include "oc/math/FastPow.h"
#include "oc/engine/Oversampling.h"
#include "oc/calibration/tables/ReductionTargets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <vector>

namespace oc
{
namespace
{
    constexpr int kCurveSize = Curves::kSize;

    double db (double x) noexcept
    {
        return 20.0 * std::log10 (x);
    }

    // Magnitude of a biquad at the normalised frequency w.
    double magnitude (const detector::Biquad& f, double w) noexcept
    {
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        return std::abs ((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
    }

    // The target table at the fractional index x, clamped at both ends.
    double target (const float* table, double x) noexcept
    {
        constexpr int last = oc_tables::kReductionTargetSize - 1;
        if (x <= 0.0)
            return table[0];
        if (x >= last)
            return table[last];
        const int i = (int) x;
        return table[i] + (x - i) * ((double) table[i + 1] - table[i]);
    }

    // The detector's view of one period of the test tone: its per-sample level
    // in dB relative to the crest (the row), and the level the row stands for.
    struct Row
    {
        std::vector<double> level;
        double targetLevel = 0.0;
    };

    struct Setup
    {
        const Tune& tune;
        double N;
        int P;
        std::vector<double> period;    // the calibration period c_i
        double calibDb;
    };

    // The side-chain stage run on a steady periodic input: the level it passes to
    // the curve lookup in the last period, in dB relative to the crest.
    class StageSim
    {
    public:
        StageSim (const Setup& s, const detector::Stage& st, const std::vector<double>& shaped)
            : setup (s), stage (st), input (shaped)
        {
            const Tune& t = s.tune;
            followerOn = t.followerAttack > 0.0 || t.followerRelease > 0.0;
            attCoef = t.followerAttack > 0.0 ? 1.0 - std::exp (-1.0 / (s.N * t.followerAttack)) : 1.0;
            relCoef = t.followerRelease > 0.0 ? 1.0 - std::exp (-1.0 / (s.N * t.followerRelease)) : 1.0;
            extraPeriods = followerOn
                         ? (int) std::ceil (std::max (t.followerAttack, t.followerRelease) * 6.0 * s.N / s.P)
                         : 0;
            crossOn = t.crossAmount > 0.0;
            crossLinear = t.crossExponent == 1.0;
            loOrd = std::clamp ((int) std::lround (t.crossLowOrder), 2, 4);
            hiOrd = std::clamp ((int) std::lround (t.crossHighOrder), 1, 4);
            loP = detector::onePoleCoef (t.crossLowHz, s.N);
            hiP = detector::onePoleCoef (t.crossHighHz, s.N);
            gainLin = t.crossAmount * std::pow (10.0, -s.calibDb / 20.0);
            gainPow = t.crossAmount * std::pow (10.0, s.calibDb * (1.0 - 2.0 * t.crossExponent) / 20.0);
            out.resize ((size_t) s.P);
            gains.resize ((size_t) s.P);
        }

        double gainOf (double mag) const noexcept
        {
            const double r = stage.invThreshold * mag;
            if (r < 1e-12)
                return 1.0;
            const double rk = stage.kneeExponent == 2.0 ? r * r
                                                        : (double) fastPow ((float) r, (float) stage.kneeExponent);
            return (double) fastPow ((float) (1.0 + rk), (float) stage.gainExponent);
        }

        // Runs `periods` periods at `levelDb`; fills out and returns its maximum.
        double run (double levelDb, int periods)
        {
            const Tune& t = setup.tune;
            const double amp = std::pow (10.0, levelDb / 20.0);
            // Without the follower the gain of a sample depends on that sample
            // alone: the same in every period, so computed once.
            if (! followerOn)
                for (int i = 0; i < setup.P; ++i)
                    gains[(size_t) i] = gainOf (std::abs (amp * input[(size_t) i]));

            double s = 0.0, env = 0.0;
            Cross cross;
            const int total = periods + extraPeriods;
            double peak = -1e300;
            for (int p = 0; p < total; ++p)
            {
                const bool last = p == total - 1;
                for (int i = 0; i < setup.P; ++i)
                {
                    // The input is already shelved, so it is the stage input v.
                    const double v = amp * input[(size_t) i];
                    double g;
                    if (followerOn)
                    {
                        const double e = std::abs (v);
                        env += (e - env) * (e > env ? attCoef : relCoef);
                        g = gainOf (std::abs (env));
                        if (t.followerBlend > 0.0)
                            g = std::pow (g, 1.0 - t.followerBlend) * std::pow (gainOf (e), t.followerBlend);
                    }
                    else
                    {
                        g = gains[(size_t) i];
                    }
                    const double y = stage.fbN * (v * g - stage.fbA * s);
                    s = s * (1.0 - stage.shelfP) + stage.shelfP * y;
                    if (std::abs (s) < 1e-30)
                        s = 0.0;
                    const double c = crossOn ? cross.run (y, loP, hiP, loOrd, hiOrd) : 0.0;
                    if (! last)
                        continue;    // only the last period is measured

                    double l = std::abs (y) + t.stageAsymmetry * y;
                    if (crossOn)
                    {
                        if (crossLinear)
                            l += gainLin * c;
                        else if (c >= (double) FLT_MIN)
                            l += gainPow * (double) fastPow ((float) c, (float) t.crossExponent);
                    }
                    const double o = db (std::max (l, 1e-300)) - setup.calibDb;
                    out[(size_t) i] = o;
                    peak = std::max (peak, o);
                }
            }
            return peak;
        }

        std::vector<double> out;

    private:
        const Setup& setup;
        detector::Stage stage;
        const std::vector<double>& input;
        std::vector<double> gains;
        bool followerOn = false, crossOn = false, crossLinear = false;
        double attCoef = 1.0, relCoef = 1.0, loP = 0.0, hiP = 0.0, gainLin = 0.0, gainPow = 0.0;
        int extraPeriods = 0, loOrd = 2, hiOrd = 2;
    };

    // Rows of one stage flavour: sweep the stage, invert its output level, and
    // record the per-sample level of the sine whose output crest is W_m.
    std::vector<Row> stageRows (const Setup& s, double thresholdDb, double ratio, double shelfDb, double shelfHz)
    {
        const Tune& t = s.tune;
        const auto st = detector::stage (thresholdDb, ratio, shelfDb, shelfHz, t.kneeExponent, s.calibDb, s.N);

        // The input shelf in its steady state over the period.
        std::vector<double> shaped ((size_t) s.P);
        double lp = 0.0;
        for (int rep = 0; rep < 40; ++rep)
            for (int i = 0; i < s.P; ++i)
            {
                const double x = s.period[(size_t) i];
                lp += st.shelfP * (x - lp);
                shaped[(size_t) i] = x + st.shelfAmt * lp;
            }

        StageSim sim (s, st, shaped);
        std::vector<double> levels, outs;
        for (double level = -57.0;; level += 0.25)
        {
            levels.push_back (level);
            outs.push_back (sim.run (level, 12));
            if (outs.back() > 39.0 || level >= 543.0)
                break;
        }

        std::vector<Row> rows ((size_t) kCurveSize);
        const size_t n = levels.size();
        for (int m = 0; m < kCurveSize; ++m)
        {
            const double w = -56.0 + m / 2.0;
            size_t j = 1;
            while (j < n - 1 && outs[j] < w)
                ++j;
            double a = levels[j - 1];
            if (outs[j] > outs[j - 1])
                a += 0.25 * std::clamp ((w - outs[j - 1]) / (outs[j] - outs[j - 1]), 0.0, 1.0);
            sim.run (a, 30);
            auto& row = rows[(size_t) m];
            row.targetLevel = a;
            row.level.resize ((size_t) s.P);
            for (int i = 0; i < s.P; ++i)
                row.level[(size_t) i] = std::min (sim.out[(size_t) i], w);
        }
        return rows;
    }

    // The cell driven periodically by one row; finds its periodic steady state.
    class CellSim
    {
    public:
        CellSim (const Setup& s) : setup (s), drives ((size_t) s.P), prepared ((size_t) s.P), sin2 ((size_t) s.P)
        {
            cell.prepare (s.N, s.tune);
            cell.clear();
            for (int i = 0; i < s.P; ++i)
            {
                const double x = std::sin (2.0 * kPi * i / s.P);
                sin2[(size_t) i] = 2.0 * x * x;
            }
        }

        // Achieved reduction (dB) of the sine when the curve drives the cell
        // from row values, with the curve's entries up to m in place.
        double reduction (const float* curve, const Row& row, double capDb)
        {
            for (int i = 0; i < setup.P; ++i)
            {
                drives[(size_t) i] = lookupCurve (curve, (float) (2.0 * (row.level[(size_t) i] + 56.0)));
                prepared[(size_t) i] = cell.prepareDrive (drives[(size_t) i]);
            }

            // First u, with v running on from period to period, then v,
            // with u restarting from its solution each period.
            const double cap = std::pow (10.0, capDb / 20.0) - 1.0;
            uSolution = solve (uSolution, cap, [&] (double x)
            {
                cell.u = x;
                runPeriod (nullptr);
                return cell.u;
            });
            vSolution = solve (vSolution, cap, [&] (double x)
            {
                cell.u = uSolution;
                cell.v = x;
                runPeriod (nullptr);
                return cell.v;
            });

            cell.u = uSolution;
            cell.v = vSolution;
            double sum = 0.0;
            runPeriod (&sum);
            return -20.0 * std::log10 (sum / setup.P);
        }

    private:
        void runPeriod (double* weightedGain) noexcept
        {
            for (int i = 0; i < setup.P; ++i)
            {
                cell.charge (prepared[(size_t) i]);
                cell.decay();
                if (weightedGain != nullptr)
                    *weightedGain += sin2[(size_t) i] / (1.0 + cell.u + cell.v);
            }
        }

        // Fixed point of the one-period map F with Aitken steps, kept inside a
        // shrinking bracket (bisection when the extrapolation leaves it).
        template <typename Map>
        static double solve (double start, double cap, Map F)
        {
            double x = std::clamp (start, 0.0, cap);
            double lo = 0.0, hi = cap;
            for (int round = 0; round < 20; ++round)
            {
                const double e = F (x);
                if (std::abs (e - x) < 1e-9 * (x + 1.0))
                    break;
                if (x < e)
                    lo = x;
                else
                    hi = x;
                const double t = F (e);
                if (e < t)
                    lo = std::max (lo, e);
                else
                    hi = std::min (hi, e);
                const double d = x - 2.0 * e + t;
                const double a = std::abs (d) > 1e-300 ? x - (e - x) * (e - x) / d : e;
                x = (lo < a && a < hi) ? a : 0.5 * (lo + hi);
            }
            return x;
        }

        const Setup& setup;
        Cell cell;
        std::vector<double> drives;
        std::vector<Cell::Drive> prepared;
        std::vector<double> sin2;
        double uSolution = 0.0, vSolution = 0.0;
    };

    // Bisects every value of one curve against its target table.
    double fitCurve (const Setup& s, const std::vector<Row>& rows, const float* table, float* curve)
    {
        // The cell's knee and light saturation start it slowly: the curve
        // climbs in steps of up to 32 dB, bisected 16 times.
        const double span = 32.0;
        const int halvings = 16;

        CellSim sim (s);
        double worst = 0.0;
        for (int m = 0; m < kCurveSize; ++m)
        {
            const auto& row = rows[(size_t) m];
            const double R = target (table, 2.0 * (row.targetLevel + 56.0));
            if (R <= 0.0)
            {
                curve[m] = 0.0f;
                continue;
            }
            double lo = m > 0 ? curve[m - 1] : 0.0;
            double hi = lo + span;
            double achieved = 0.0;
            for (int h = 0; h < halvings; ++h)
            {
                const float c = (float) (0.5 * (lo + hi));
                curve[m] = c;
                achieved = sim.reduction (curve, row, c);
                if (achieved < R)
                    lo = c;
                else
                    hi = c;
            }
            worst = std::max (worst, std::abs (achieved - R));
        }
        return worst;
    }
}

Curves calibrateCurves (const Tune& t, double fs)
{
    const double N = fs * oversamplingFor (fs);
    const int P = std::max (8, (int) std::lround (N / 1000.0));

    // The test tone through the emphasis branches; the peaking filters only
    // scale it (their magnitude at the tone), the phase does not matter here.
    const double lpLow = detector::onePoleCoef (t.emphLowHz, N);
    const double amtLow = std::pow (10.0, t.emphLowDb / 20.0) - 1.0;
    const double lpHigh = detector::onePoleCoef (t.emphHighHz, N);
    const double amtHigh = std::pow (10.0, t.emphHighDb / 20.0) - 1.0;
    const double w = 2.0 * kPi / P;
    double G = 1.0;
    for (int k = 0; k < 3; ++k)
        G *= magnitude (detector::peaking (t.peakHz[k], t.peakDb[k], t.peakQ[k], N), w);

    Setup s { t, N, P, std::vector<double> ((size_t) P), 0.0 };
    double a = 0.0, b = 0.0;
    for (int i = 0; i < 60 * P; ++i)
    {
        const double x = std::sin (w * (i % P));
        a += lpLow * (x - a);
        b += lpHigh * (x - b);
        if (i >= 59 * P)
            s.period[(size_t) (i - 59 * P)] = G * (x + amtLow * a + amtHigh * (x - b));
    }
    double crest = 0.0;
    for (double c : s.period)
        crest = std::max (crest, std::abs (c));
    s.calibDb = db (crest);

    Curves curves;
    curves.calibDb = s.calibDb;

    std::vector<Row> compRows, limitRows;
    if (t.compRatio > 1.0)
    {
        compRows = stageRows (s, t.compThresholdDb, t.compRatio, t.compShelfDb, t.compShelfHz);
        const bool same = t.limitThresholdDb == t.compThresholdDb && t.limitRatio == t.compRatio
                       && t.limitShelfDb == t.compShelfDb && t.limitShelfHz == t.compShelfHz;
        limitRows = same ? compRows
                         : stageRows (s, t.limitThresholdDb, t.limitRatio, t.limitShelfDb, t.limitShelfHz);
    }
    else
    {
        compRows.resize ((size_t) kCurveSize);
        for (int m = 0; m < kCurveSize; ++m)
        {
            auto& row = compRows[(size_t) m];
            row.targetLevel = -56.0 + m / 2.0;
            row.level.resize ((size_t) P);
            for (int i = 0; i < P; ++i)
                row.level[(size_t) i] = db (std::max (std::abs (s.period[(size_t) i]), 1e-9)) - s.calibDb
                                      + row.targetLevel;
        }
        limitRows = compRows;
    }

    const double missComp = fitCurve (s, compRows, oc_tables::CURVE_COMP, curves.comp);
    const double missLimit = fitCurve (s, limitRows, oc_tables::CURVE_LIMIT, curves.limit);
    curves.fitErrorDb = std::max (missComp, missLimit);
    return curves;
}
} // namespace oc
