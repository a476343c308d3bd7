/*
 * Implements the fit kernels as free functions over caller-owned arrays, with no state kept
 * between calls. A caller runs setup first, which scales A in place and fills the weights. It then
 * runs factorise once, and phaseSolve for each round of the phase iteration, reusing that
 * factorisation. For Levenberg-Marquardt, linearise and cost evaluate the log-magnitude and phase
 * residuals at x, and solveDamped gives the step. matchColumns carries coefficients from one
 * column set to another, and every sum runs in a fixed index order.
 */
#include "tessel/rt/FitKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessel::rt::kernels
{
namespace
{
// One constant serves two roles: it is the diagonal of the extra rows in factorise and the weight
// of the x residual in linearise and cost. The phase solve and the LM cost therefore penalise x in
// the same way.
constexpr double kRegularisation = 1e-6;
constexpr double kPhaseWeight = 0.03;
// wMag reaches 1 at |H| = 0.1 and falls linearly below that, so |H| = 0.05 gives 0.5 and deep dips
// count for less.
constexpr double kMagnitudeKnee = 0.1;

// Computes y = row · x with real x, summing the real and imaginary parts separately in ascending
// j.
Complex fitted (const Complex* row, int N, const double* x) noexcept
{
    double re = 0.0, im = 0.0;
    for (int j = 0; j < N; ++j)
    {
        re += row[j].real() * x[j];
        im += row[j].imag() * x[j];
    }
    return { re, im };
}

// ln |y|^2, +inf when y is infinite.
double logNorm (Complex y) noexcept
{
    if (std::isinf (y.real()) || std::isinf (y.imag()))
        return std::numeric_limits<double>::infinity();
    // Half of this value is ln|y|, the quantity the magnitude residual is built from.
    return std::log (y.real() * y.real() + y.imag() * y.imag());
}

// arg (y conj u)
double phaseError (Complex y, Complex u) noexcept
{
    // These are the real and imaginary parts of y conj(u), so atan2 gives the phase gap wrapped to
    // (-pi, pi]. For example, y = i and u = 1 gives pi/2.
    const double re = y.real() * u.real() + y.imag() * u.imag();
    const double im = y.imag() * u.real() - y.real() * u.imag();
    return std::atan2 (im, re);
}

// Adds v v^T to the upper triangle of M only (b >= a) and adds v r to g. linearise later mirrors
// the triangle.
void addOuter (double* M, const double* v, double r, double* g, int N) noexcept
{
    for (int a = 0; a < N; ++a)
    {
        g[a] += v[a] * r;
        const double va = v[a];
        double* row = M + a * N;
        for (int b = a; b < N; ++b)
            row[b] += va * v[b];
    }
}
} // namespace

double setup (Complex* A, int K, int N, const Complex* H, const Complex* T, const double* gridHz, double fs,
              double* colScale, double* wMag, double* wPh, Complex* u) noexcept
{
    // Dividing by sqrt K makes the squared residuals a mean over the grid. For example, K = 100
    // gives 0.1, so each term is weighted by 1/100.
    const double invSqrtK = 1.0 / std::sqrt ((double) K);
    for (int j = 0; j < N; ++j)
    {
        // Takes the largest squared magnitude and then its square root, which is the peak
        // magnitude. Columns at or below 1e-300 keep a scale of 1, so nothing is divided by zero.
        double largest = 0.0;
        for (int i = 0; i < K; ++i)
            largest = std::max (largest, std::norm (A[i * N + j]));
        const double s = std::sqrt (largest);
        colScale[j] = s > 1e-300 ? s : 1.0;
    }
    // For example, fs = 48000 gives 12000, which is capped to 10000. Above this band wPh is 0, so
    // linearise and cost skip the phase residual there.
    const double phaseBand = std::min (fs / 4.0, 10000.0);
    for (int i = 0; i < K; ++i)
    {
        const double h = std::abs (H[i]);
        wMag[i] = std::min (h / kMagnitudeKnee, 1.0);
        wPh[i] = gridHz[i] <= phaseBand ? kPhaseWeight * wMag[i] * invSqrtK : 0.0;
        u[i] = T[i] / std::abs (T[i]);
        // Each entry is divided by its column's scale and then by |H_i|, which makes y_i relative
        // to |H_i|.
        for (int j = 0; j < N; ++j)
            A[i * N + j] = A[i * N + j] / colScale[j] / h;
    }
    return invSqrtK;
}

void factorise (const Complex* A, int K, int N, const double* wMag, double invSqrtK,
                double* R, double* tau, double* diag) noexcept
{
    // The rows are the K real parts, the K imaginary parts and N regularisation rows. Column j
    // starts at R + j * rows.
    const int rows = 2 * K + N;
    for (int j = 0; j < N; ++j)
    {
        double* col = R + j * rows;
        for (int i = 0; i < K; ++i)
        {
            const double w = wMag[i] * invSqrtK;
            col[i] = A[i * N + j].real() * w;
            col[K + i] = A[i * N + j].imag() * w;
        }
        for (int r = 0; r < N; ++r)
            col[2 * K + r] = r == j ? kRegularisation : 0.0;
    }

    for (int c = 0; c < N; ++c)
    {
        double* v = R + c * rows;
        double below = 0.0;
        for (int i = c + 1; i < rows; ++i)
            below += v[i] * v[i];
        // Nothing lies below the diagonal, so no reflection is made. tau = 0 marks this case, and
        // phaseSolve skips it.
        if (below == 0.0)
        {
            tau[c] = 0.0;
            diag[c] = v[c];
            continue;
        }
        const double norm = std::sqrt (v[c] * v[c] + below);
        // Giving alpha the opposite sign to v[c] avoids cancellation in v[c] - alpha. For example,
        // v[c] = 3 and below = 16 give norm 5, alpha -5, v[c] = 8 and tau = 2 / 80.
        const double alpha = v[c] > 0.0 ? -norm : norm;
        v[c] -= alpha;
        tau[c] = 2.0 / (v[c] * v[c] + below);
        diag[c] = alpha;
        // Applies I - tau v v^T to every later column from row c down. Their entries above the
        // diagonal end up as R's upper triangle.
        for (int k = c + 1; k < N; ++k)
        {
            double* w = R + k * rows;
            double s = 0.0;
            for (int i = c; i < rows; ++i)
                s += v[i] * w[i];
            s *= tau[c];
            for (int i = c; i < rows; ++i)
                w[i] -= s * v[i];
        }
    }
}

void phaseSolve (const Complex* A, int K, int N, const double* wMag, double invSqrtK,
                 const double* R, const double* tau, const double* diag,
                 Complex* phi, double* x, double* b) noexcept
{
    const int rows = 2 * K + N;
    // The right-hand side is the weighted real and imaginary parts of phi, with the regularisation
    // rows set to target 0.
    for (int i = 0; i < K; ++i)
    {
        const double w = wMag[i] * invSqrtK;
        b[i] = phi[i].real() * w;
        b[K + i] = phi[i].imag() * w;
    }
    for (int r = 0; r < N; ++r)
        b[2 * K + r] = 0.0;

    // Applies Q^T by replaying the reflections in the same column order as factorise.
    for (int c = 0; c < N; ++c)
    {
        if (tau[c] == 0.0)
            continue;
        const double* v = R + c * rows;
        double s = 0.0;
        for (int i = c; i < rows; ++i)
            s += v[i] * b[i];
        s *= tau[c];
        for (int i = c; i < rows; ++i)
            b[i] -= s * v[i];
    }

    // Back substitution reads R's row c, column k at R[k * rows + c]. A zero diagonal gives a
    // coefficient of 0.
    for (int c = N - 1; c >= 0; --c)
    {
        double v = b[c];
        for (int k = c + 1; k < N; ++k)
            v -= R[k * rows + c] * x[k];
        x[c] = diag[c] != 0.0 ? v / diag[c] : 0.0;
    }

    for (int i = 0; i < K; ++i)
    {
        const Complex y = fitted (A + i * N, N, x);
        const double size = std::abs (y);
        // A zero or non-finite response has no phase: keep the previous one.
        if (size > 0.0 && std::isfinite (size))
            phi[i] = y / size;
    }
}

double linearise (const Complex* A, int K, int N, const double* wMag, const double* wPh, const Complex* u,
                  double invSqrtK, const double* x, double* M, double* g, double* jRow) noexcept
{
    // M and g only accumulate, so both are cleared first.
    std::fill (M, M + N * N, 0.0);
    std::fill (g, g + N, 0.0);
    double total = 0.0;
    for (int i = 0; i < K; ++i)
    {
        const Complex* row = A + i * N;
        const Complex y = fitted (row, N, x);
        const double n2 = y.real() * y.real() + y.imag() * y.imag();
        const double wm = wMag[i] * invSqrtK;
        // rm is the weighted ln|y|. Its derivative along column j is Re(y conj row_j) / |y|^2,
        // which is what jRow holds.
        const double rm = wm * 0.5 * logNorm (y);
        total += rm * rm;
        const double sm = wm / n2;
        for (int j = 0; j < N; ++j)
            jRow[j] = sm * (y.real() * row[j].real() + y.imag() * row[j].imag());
        addOuter (M, jRow, rm, g, N);

        if (wPh[i] != 0.0)
        {
            const double rp = wPh[i] * phaseError (y, u[i]);
            total += rp * rp;
            // The phase residual's derivative along column j is Im(conj y row_j) / |y|^2.
            const double sp = wPh[i] / n2;
            for (int j = 0; j < N; ++j)
                jRow[j] = sp * (y.real() * row[j].imag() - y.imag() * row[j].real());
            addOuter (M, jRow, rp, g, N);
        }
    }
    // Each x_j adds the residual 1e-6 x_j with derivative 1e-6. That puts 1e-6 r into g and 1e-12
    // onto M's diagonal.
    for (int j = 0; j < N; ++j)
    {
        const double r = kRegularisation * x[j];
        total += r * r;
        g[j] += kRegularisation * r;
        M[j * N + j] += kRegularisation * kRegularisation;
    }
    // solveDamped reads the full matrix, so the lower triangle is copied from the upper one.
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < a; ++b)
            M[a * N + b] = M[b * N + a];
    return total;
}

double cost (const Complex* A, int K, int N, const double* wMag, const double* wPh, const Complex* u,
             double invSqrtK, const double* x) noexcept
{
    // The terms are summed in linearise's order, so a trial's cost compares exactly with the cost
    // returned there.
    double total = 0.0;
    for (int i = 0; i < K; ++i)
    {
        const Complex y = fitted (A + i * N, N, x);
        const double rm = wMag[i] * invSqrtK * 0.5 * logNorm (y);
        total += rm * rm;
        if (wPh[i] != 0.0)
        {
            const double rp = wPh[i] * phaseError (y, u[i]);
            total += rp * rp;
        }
    }
    for (int j = 0; j < N; ++j)
    {
        const double r = kRegularisation * x[j];
        total += r * r;
    }
    return total;
}

bool solveDamped (const double* M, const double* g, double lambda, int N, double* delta, double* work) noexcept
{
    // Builds the augmented N x (N + 1) matrix with -g as its last column.
    const int w = N + 1;
    for (int r = 0; r < N; ++r)
    {
        for (int c = 0; c < N; ++c)
            work[r * w + c] = M[r * N + c];
        // The damping scales the diagonal by 1 + lambda. With lambda = 0 this gives the plain
        // Gauss-Newton step.
        work[r * w + r] += lambda * M[r * N + r];
        work[r * w + N] = -g[r];
    }
    for (int c = 0; c < N; ++c)
    {
        // Picks the largest magnitude in column c from row c down. Because the comparison is
        // strict, the first such row wins on ties.
        int p = c;
        for (int r = c + 1; r < N; ++r)
            if (std::abs (work[r * w + c]) > std::abs (work[p * w + c]))
                p = r;
        // A zero pivot means the damped matrix is singular. The caller then treats the step as
        // failed.
        if (work[p * w + c] == 0.0)
            return false;
        if (p != c)
            for (int k = c; k <= N; ++k)
                std::swap (work[p * w + k], work[c * w + k]);
        const double pivot = work[c * w + c];
        for (int r = c + 1; r < N; ++r)
        {
            const double f = work[r * w + c] / pivot;
            // Rows already zero in this column need no elimination.
            if (f == 0.0)
                continue;
            for (int k = c; k <= N; ++k)
                work[r * w + k] -= f * work[c * w + k];
        }
    }
    for (int r = N - 1; r >= 0; --r)
    {
        double v = work[r * w + N];
        for (int k = r + 1; k < N; ++k)
            v -= work[r * w + k] * delta[k];
        delta[r] = v / work[r * w + r];
    }
    return true;
}

void matchColumns (const Complex* cols1, int N1, const Complex* cols2, int N2, int K,
                   const double* x2, double* start) noexcept
{
    std::fill (start, start + N1, 0.0);
    for (int k = 0; k < N2; ++k)
    {
        // Each column k of fit 2 searches all of fit 1's columns for the smallest peak squared
        // distance.
        double best = 1e300;
        int bestL = -1;
        for (int l = 0; l < N1; ++l)
        {
            double largest = 0.0;
            // The scan stops once this column's peak reaches best, since the column can no longer
            // win.
            for (int i = 0; i < K && largest < best; ++i)
                largest = std::max (largest, std::norm (cols1[i * N1 + l] - cols2[i * N2 + k]));
            if (largest < best)
            {
                best = largest;
                bestL = l;
            }
        }
        // bestL stays -1 only when N1 is 0 or no distance falls below 1e300.
        if (bestL >= 0)
            start[bestL] = x2[k];
    }
}

} // namespace tessel::rt::kernels
