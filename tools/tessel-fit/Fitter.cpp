/*
 * Fits a barycentric row's numerator and denominator coefficients to a circuit response sampled
 * over knob positions and log-spaced frequencies. fitRow tries 1 to n active support points on a
 * coarse grid of 5 knob steps and 40 frequencies, keeping the lowest-error fit whose poles stay in
 * the left half plane. It then raises the numerator deficit while error and stability hold, and
 * refits once on a 9 by 80 grid. Layout maps the unknowns to weights, basis terms and the row's
 * table, while solve runs Sanathanan-Koerner passes of a linear least-squares problem. RowEval
 * reads the table back to check error and pole positions.
 */
#include "Fitter.h"

#include "tessel/Analog.h"
#include "tessel/EigReal.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace tesselfit
{
namespace
{
using cd = std::complex<double>;
using tessel::model::Bary;

double db (cd h) { return 20.0 * std::log10 (std::abs (h)); }

std::vector<double> logGrid (double lo, double hi, int count)
{
    std::vector<double> v ((size_t) count);
    for (int i = 0; i < count; ++i)
        v[(size_t) i] = lo * std::pow (hi / lo, (double) i / (count - 1));
    return v;
}

struct Sample
{
    double x, y;
    cd s;
    cd h;
};

// The unknowns of one fit: weights r = 0 and r = active[k] + 1, basis terms
// x^i y^j with i <= dX, j <= dY; first all numerator ones, then denominator.
struct Layout
{
    // The row, the support indices that carry weight (weight w ≥ 1 uses support[active[w - 1]] and
    // table slot active[w - 1] + 1), and the knob degrees of the fit.
    const Bary& row;
    std::vector<int> active;
    int dX, dY;
    std::vector<double> support;
    int deficit = 0;     // the numerator's degree is held this far below the row's order

    // Numerator weights are B c: the columns of B span the weight vectors
    // (constant weight first, scaled as the basis functions) whose numerator
    // polynomial has degree at most order - deficit. Its expansion at infinity,
    // N0 + sum_k (sum_i Ni zi^k) / s^(k + 1), must then start late enough:
    // N0 = 0 and the first deficit - 1 moments sum_i Ni zi^k vanish.
    Eigen::MatrixXd numeratorBasis() const
    {
        // c has deficit rows: row 0 picks the constant weight and row k the moment of order k - 1.
        // In it, |z| undoes phi's scaling, and z is divided by the largest active |z| to keep
        // entries within 1. The last w - deficit right singular vectors span its null space; with
        // deficit 1, c is just (1, 0, ...), and the basis is every weight vector with zero
        // constant weight.
        const int w = weights();
        if (deficit == 0)
            return Eigen::MatrixXd::Identity (w, w);
        double scale = 0.0;
        for (int a : active)
            scale = std::max (scale, std::abs (support[(size_t) a]));
        Eigen::MatrixXd c = Eigen::MatrixXd::Zero (deficit, w);
        c (0, 0) = 1.0;
        for (int k = 1; k < deficit; ++k)
            for (int i = 1; i < w; ++i)
            {
                const double z = support[(size_t) active[(size_t) i - 1]] / scale;
                c (k, i) = std::abs (z) * std::pow (z, k - 1);
            }
        Eigen::JacobiSVD<Eigen::MatrixXd> svd (c, Eigen::ComputeFullV);
        return svd.matrixV().rightCols (w - deficit);
    }

    int weights() const { return 1 + (int) active.size(); }
    int terms() const { return (dX + 1) * (dY + 1); }
    int unknowns() const { return 2 * weights() * terms(); }

    // Basis function of weight w (0 constant, else 1 / (s - z)), scaled by |z|
    // so that all columns have similar size.
    cd phi (int w, cd s) const
    {
        if (w == 0)
            return 1.0;
        const double z = support[(size_t) active[(size_t) w - 1]];
        return std::abs (z) / (s - z);
    }
    // Term t is x^(t / (dY + 1)) y^(t % (dY + 1)); with dY = 2, t = 5 is x y².
    double term (int t, double x, double y) const { return std::pow (x, t / (dY + 1)) * std::pow (y, t % (dY + 1)); }

    // Denominator at a sample for unknowns v.
    cd den (const Eigen::VectorXd& v, const Sample& p) const
    {
        cd d = 0.0;
        const int half = weights() * terms();
        for (int w = 0; w < weights(); ++w)
        {
            double c = 0.0;
            for (int t = 0; t < terms(); ++t)
                c += v (half + w * terms() + t) * term (t, p.x, p.y);
            d += c * phi (w, p.s);
        }
        return d;
    }

    // The unknowns written into the row's full table layout.
    std::vector<double> toTable (const Eigen::VectorXd& v) const
    {
        const int gY = tessel::model::basisY (row);
        const int g = tessel::model::basisTerms (row);
        std::vector<double> out ((size_t) tessel::model::rowDoubles (row), 0.0);
        const int half = weights() * terms();
        for (int part = 0; part < 2; ++part)
        {
            for (int w = 0; w < weights(); ++w)
            {
                const int r = w == 0 ? 0 : active[(size_t) w - 1] + 1;
                const double scale = w == 0 ? 1.0 : std::abs (support[(size_t) active[(size_t) w - 1]]);
                for (int t = 0; t < terms(); ++t)
                {
                    const int i = t / (dY + 1), j = t % (dY + 1);
                    // Table index: the numerator block and then the denominator block, each of (n
                    // + 1) g doubles, then slot r, then x power i times the table's y stride gY
                    // plus j; entries beyond the fit's degrees stay zero. The factor |z| undoes
                    // phi's scaling, so the table holds plain 1 / (s - z) weights.
                    out[(size_t) (part * (row.n + 1) * g + r * g + i * gY + j)] = v (part * half + w * terms() + t) * scale;
                }
            }
        }
        return out;
    }
};

// Sanathanan-Koerner iterations of the linearised problem N - H D = 0,
// weighted for relative error, normalised by |unknowns| = 1.
Eigen::VectorXd solve (const Layout& lay, const std::vector<Sample>& samples, int iterations)
{
    const int W = lay.weights();
    const int T = lay.terms();
    const Eigen::MatrixXd basis = lay.numeratorBasis();
    // The numerator is parametrised through the null-space basis, so it has free columns per term
    // and the deficit constraints hold exactly; the denominator keeps one column per weight and
    // term.
    const int free = (int) basis.cols();
    const int numCols = free * T;
    const int cols = numCols + W * T;
    const int half = W * T;
    Eigen::VectorXd v = Eigen::VectorXd::Zero (2 * half);
    std::vector<double> weight (samples.size());
    // The first pass weights each sample by 1 / |h| for relative error, with a floor so that a
    // zero response cannot divide by zero.
    for (size_t k = 0; k < samples.size(); ++k)
        weight[k] = 1.0 / std::max (std::abs (samples[k].h), 1e-12);

    std::vector<cd> ph ((size_t) W);
    std::vector<cd> phB ((size_t) free);
    for (int it = 0; it < iterations; ++it)
    {
        // Each complex equation N - h D = 0 becomes a real row and an imaginary row, 2k and 2k +
        // 1.
        Eigen::MatrixXd a ((Eigen::Index) (2 * samples.size()), cols);
        for (size_t k = 0; k < samples.size(); ++k)
        {
            const auto& p = samples[k];
            for (int w = 0; w < W; ++w)
                ph[(size_t) w] = lay.phi (w, p.s) * weight[k];
            for (int c = 0; c < free; ++c)
            {
                phB[(size_t) c] = 0.0;
                for (int w = 0; w < W; ++w)
                    phB[(size_t) c] += ph[(size_t) w] * basis (w, c);
            }
            for (int t = 0; t < T; ++t)
            {
                const double b = lay.term (t, p.x, p.y);
                for (int c = 0; c < free; ++c)
                {
                    const cd num = phB[(size_t) c] * b;
                    a ((Eigen::Index) (2 * k), c * T + t) = num.real();
                    a ((Eigen::Index) (2 * k + 1), c * T + t) = num.imag();
                }
                for (int w = 0; w < W; ++w)
                {
                    const cd den = -p.h * ph[(size_t) w] * b;
                    a ((Eigen::Index) (2 * k), numCols + w * T + t) = den.real();
                    a ((Eigen::Index) (2 * k + 1), numCols + w * T + t) = den.imag();
                }
            }
        }
        // QR reduces the tall system to its square R, which has the same right singular vectors;
        // the last of them, for the smallest singular value, is the unit vector minimising |A u|.
        // topRows (cols) needs at least cols rows, so 2 × samples ≥ cols.
        Eigen::HouseholderQR<Eigen::MatrixXd> qr (a);
        const Eigen::MatrixXd r = qr.matrixQR().topRows (cols).triangularView<Eigen::Upper>();
        Eigen::JacobiSVD<Eigen::MatrixXd> svd (r, Eigen::ComputeFullV);
        const Eigen::VectorXd u = svd.matrixV().col (cols - 1);

        // Back to one unknown per weight and basis term.
        for (int w = 0; w < W; ++w)
            for (int t = 0; t < T; ++t)
            {
                double n = 0.0;
                for (int c = 0; c < free; ++c)
                    n += basis (w, c) * u (c * T + t);
                v (w * T + t) = n;
                v (half + w * T + t) = u (numCols + w * T + t);
            }

        // Sanathanan-Koerner reweighting: dividing by the previous denominator makes the next
        // linear residual approximate the relative error of N / D.
        for (size_t k = 0; k < samples.size(); ++k)
            weight[k] = 1.0 / (std::max (std::abs (lay.den (v, samples[k])), 1e-300) * std::max (std::abs (samples[k].h), 1e-12));
    }

    // Fix the sign: the constant denominator weight is positive at the knobs' centre.
    double d0 = 0.0;
    for (int t = 0; t < T; ++t)
        d0 += v (half + t) * lay.term (t, 0.5, 0.5);
    if (d0 < 0.0)
        v = -v;
    return v;
}

// The order is x, then y, with frequency innermost; a row using only x with knobs 5 and freqs 40
// gives 5 × 1 × 40 = 200 samples.
std::vector<Sample> sampleGrid (const RowTarget& target, int knobs, int freqs)
{
    const auto xs = knobAxis (target.row.useX != 0, knobs);
    const auto ys = knobAxis (target.row.useY != 0, knobs);
    const auto fs = logGrid (15.0, 25000.0, freqs);
    std::vector<Sample> out;
    for (double x : xs)
        for (double y : ys)
            for (double f : fs)
                out.push_back ({ x, y, cd (0.0, 2.0 * M_PI * f), target.response (x, y, f) });
    return out;
}

double worstDb (const Bary& row, const std::vector<double>& theta, const std::vector<Sample>& samples)
{
    const RowEval e { row, theta.data() };
    double worst = 0.0;
    for (const auto& p : samples)
    {
        const double err = std::abs (db (e.H (p.x, p.y, p.s.imag() / (2.0 * M_PI))) - db (p.h));
        worst = std::max (worst, std::isfinite (err) ? err : 1e9);
    }
    return worst;
}

double worstPole (const Bary& row, const std::vector<double>& theta, int knobs)
{
    const RowEval e { row, theta.data() };
    double worst = -1e300;
    for (double x : knobAxis (row.useX != 0, knobs))
        for (double y : knobAxis (row.useY != 0, knobs))
            worst = std::max (worst, e.largestPoleReal (x, y));
    return worst;
}

// Spreads m indices evenly over 0..n - 1, rounded half away from zero: spread (3, 4) is 0, 2, 3,
// and spread (1, n) is the middle (n - 1) / 2.
std::vector<int> spread (int m, int n)
{
    std::vector<int> v;
    if (m == 1)
        return { (n - 1) / 2 };
    for (int k = 0; k < m; ++k)
        v.push_back ((int) std::lround ((double) k * (n - 1) / (m - 1)));
    return v;
}
} // namespace

std::vector<double> knobAxis (bool used, int count)
{
    if (! used)
        return { 0.5 };
    std::vector<double> v ((size_t) count);
    for (int i = 0; i < count; ++i)
        v[(size_t) i] = (double) i / (count - 1);
    return v;
}

// Evaluates each weight's knob polynomial at x, y, with the same table layout that toTable writes,
// into an Analog at the row's support points, then takes its H at f.
cd RowEval::H (double x, double y, double f) const
{
    tessel::Analog a;
    a.n = row.n;
    const int gY = tessel::model::basisY (row), g = tessel::model::basisTerms (row);
    a.support.resize ((size_t) row.n);
    a.num.assign ((size_t) row.n + 1, 0.0);
    a.den.assign ((size_t) row.n + 1, 0.0);
    for (int i = 0; i < row.n; ++i)
        a.support[(size_t) i] = tessel::supportPoint (i, row.n);
    for (int r = 0; r <= row.n; ++r)
        for (int k = 0; k < g; ++k)
        {
            const double b = std::pow (x, k / gY) * std::pow (y, k % gY);
            a.num[(size_t) r] += theta[r * g + k] * b;
            a.den[(size_t) r] += theta[(row.n + 1) * g + r * g + k] * b;
        }
    return a.H (f);
}

double RowEval::largestPoleReal (double x, double y) const
{
    const int n = row.n;
    const int gY = tessel::model::basisY (row), g = tessel::model::basisTerms (row);
    std::vector<double> d ((size_t) n + 1, 0.0);
    for (int r = 0; r <= n; ++r)
        for (int k = 0; k < g; ++k)
            d[(size_t) r] += theta[(n + 1) * g + r * g + k] * std::pow (x, k / gY) * std::pow (y, k % gY);
    // A zero constant weight returns 1e300, so callers treat it as unstable, as they do non-finite
    // eigenvalues.
    if (d[0] == 0.0)
        return 1e300;
    // Every row gets the same -d[c + 1] / d0 added to diag(z); by the matrix determinant lemma the
    // eigenvalues of this matrix are the roots of d0 + Σ d[c + 1] / (s - z_c), the row's poles.
    std::vector<double> m ((size_t) (n * n));
    for (int b = 0; b < n; ++b)
        for (int c = 0; c < n; ++c)
            m[(size_t) (b * n + c)] = (b == c ? tessel::supportPoint (b, n) : 0.0) - d[(size_t) c + 1] / d[0];
    double worst = -1e300;
    for (auto p : tessel::eigReal (m, n))
        worst = std::max (worst, std::isfinite (p.real()) ? p.real() : 1e300);
    return worst;
}

FitResult fitRow (const RowTarget& target)
{
    const Bary& row = target.row;
    std::vector<double> support ((size_t) row.n);
    for (int i = 0; i < row.n; ++i)
        support[(size_t) i] = tessel::supportPoint (i, row.n);
    const int dX = row.useX != 0 ? std::min (row.degX, 2) : 0;
    const int dY = row.useY != 0 ? std::min (row.degY, 2) : 0;

    // Fewest support points that reproduce the circuit, on a coarse grid.
    const auto coarse = sampleGrid (target, 5, 40);
    std::vector<int> best;
    double bestErr = 1e300;
    // More active points are tried only until one fits within 1e-3 dB; fits with a pole real part
    // ≥ 0 anywhere on an 11-step knob grid are skipped before they can become best.
    for (int m = 1; m <= row.n; ++m)
    {
        Layout lay { row, spread (m, row.n), dX, dY, support, 0 };
        const auto theta = lay.toTable (solve (lay, coarse, 3));
        const double err = worstDb (row, theta, coarse);
        if (worstPole (row, theta, 11) >= 0.0)
            continue;
        if (err < bestErr)
        {
            bestErr = err;
            best = lay.active;
        }
        if (err < 1e-3)
            break;
    }
    // With no stable fit found, all n support points are made active.
    if (best.empty())
        best = spread (row.n, row.n);

    // Where the circuit's numerator is of lower degree than its denominator
    // (a low-pass over a high-pass), say so exactly: otherwise the leading
    // numerator weights carry fitting noise and the zeros at infinity come
    // back as spurious finite zeros.
    int deficit = 0;
    {
        Layout lay { row, best, dX, dY, support, 0 };
        const double full = worstDb (row, lay.toTable (solve (lay, coarse, 3)), coarse);
        // The deficit rises one step at a time and stops at the first step that gives a pole at or
        // right of the axis, or an error above max(2e-3, 1.2 × full): full = 0.01 dB allows 0.012,
        // and full = 0.001 allows 0.002.
        for (int q = 1; q <= (int) best.size(); ++q)
        {
            Layout trial { row, best, dX, dY, support, q };
            const auto theta = trial.toTable (solve (trial, coarse, 3));
            if (worstDb (row, theta, coarse) > std::max (2e-3, 1.2 * full) || worstPole (row, theta, 11) >= 0.0)
                break;
            deficit = q;
        }
    }

    Layout lay { row, best, dX, dY, support, deficit };
    const auto fine = sampleGrid (target, 9, 80);
    return { lay.toTable (solve (lay, fine, 5)), (int) best.size(), deficit };
}

} // namespace tesselfit
