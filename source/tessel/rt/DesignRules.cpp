/*
 * Holds the non-fitting steps of a design on caller-provided arrays: the frequency grid, the
 * minimum-phase target, the analog-to-digital pole map, and the roots and response of a
 * barycentric form. design calls designGrid first, evaluates the analog response on that grid,
 * then calls minimumPhaseTarget and mapPoles. Callers size the grid from gridCapacity and the pole
 * output as poleCount + 3. baryRoots works in fixed kMaxSupport stack arrays.
 */
#include "tessel/rt/DesignRules.h"

#include "dsp/Constants.h"
#include "tessel/rt/Capacity.h"
#include "tessel/rt/EigRealFixed.h"

#include <algorithm>
#include <cmath>

namespace tessel::rt
{
namespace
{
using dsp::kTwoPi;
constexpr double kFarAway = kTwoPi * 2.0e6;   // rad/s; beyond this a pole or zero plays no part
} // namespace

int designGrid (const Complex* poles, int poleCount, double fs, double* out) noexcept
{
    int k = 0;
    // These are 16 points from 10 Hz in steps of 150^(1/16); the last is 10 * 150^(15/16), about
    // 1096 Hz.
    for (int i = 0; i < 16; ++i)
        out[k++] = 10.0 * std::pow (150.0, (double) i / 16.0);
    // At 44.1 kHz Y = min(21609, 20500) = 20500, and at 32 kHz Y = 15680.
    const double Y = std::min (0.49 * fs, 20500.0);
    for (int j = 0; j < 20; ++j)
        out[k++] = 1500.0 + (Y - 1500.0) * (double) j / 19.0;
    double U = Y;
    if (fs >= kHighRate)
    {
        const double P = std::min (0.45 * fs, 40000.0);
        for (int m = 0; m < 8; ++m)
            out[k++] = 21500.0 + (P - 21500.0) * (double) m / 7.0;
        U = P;
    }
    // Each pole whose frequency lies strictly between 5 Hz and Y adds five points around it.
    // Together with the 16 + 20 + 8 fixed points, this gives the capacity of 44 + 5 per pole.
    for (int p = 0; p < poleCount; ++p)
    {
        const double f = std::abs (poles[p]) / kTwoPi;
        if (f > 5.0 && f < Y)
            for (double r : { 0.5, 0.8, 1.0, 1.25, 2.0 })
                out[k++] = r * f;
    }
    // Clamping can move several points, such as 2 f of a pole near Y, onto U or 10 Hz. The sort
    // and the exact-equality pass below then merge them.
    for (int i = 0; i < k; ++i)
        out[i] = std::clamp (out[i], 10.0, U);

    // Insertion sort in place keeps the function free of allocation, as promised for all of these
    // steps.
    for (int i = 1; i < k; ++i)
    {
        const double v = out[i];
        int j = i;
        for (; j > 0 && out[j - 1] > v; --j)
            out[j] = out[j - 1];
        out[j] = v;
    }
    int count = 0;
    for (int i = 0; i < k; ++i)
        if (count == 0 || out[i] != out[count - 1])
            out[count++] = out[i];
    return count;
}

void minimumPhaseTarget (const Complex* zeros, int zeroCount, const Complex* poles, int poleCount,
                         const double* gridHz, const Complex* H, int K, Complex* T) noexcept
{
    // The grid point nearest 1 kHz decides the overall sign.
    int nearest = 0;
    for (int i = 1; i < K; ++i)
        if (std::abs (gridHz[i] - 1000.0) < std::abs (gridHz[nearest] - 1000.0))
            nearest = i;

    for (int i = 0; i < K; ++i)
    {
        const double w = kTwoPi * gridHz[i];
        Complex c (1.0, 0.0);
        for (int z = 0; z < zeroCount; ++z)
        {
            const double v = zeros[z].real();
            if (v > 0.0 && std::abs (zeros[z]) < kFarAway)
                c *= Complex (v, w - zeros[z].imag()) / Complex (-v, w - zeros[z].imag());
        }
        for (int p = 0; p < poleCount; ++p)
        {
            const double v = poles[p].real();
            if (v > 0.0 && std::abs (poles[p]) < kFarAway)
                c *= Complex (-v, w - poles[p].imag()) / Complex (v, w - poles[p].imag());
        }
        T[i] = c;
    }
    // The sign becomes -1 only when the real part of the correction at 1 kHz is below -1e-12, so a
    // nearly imaginary correction keeps a + sign.
    const double sign = std::abs (T[nearest].real()) > 1e-12 && T[nearest].real() < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < K; ++i)
        T[i] = sign * H[i] * T[i];
}

int mapPoles (const Complex* poles, int poleCount, double fs, Complex* out) noexcept
{
    int k = 0;
    for (int i = 0; i < poleCount; ++i)
    {
        const Complex p = poles[i];
        // Using -|Re p| mirrors a right-half-plane pole, so each mapped pole has |z| = exp(-|Re p|
        // / fs), at most 1.
        const double re = -std::abs (p.real());
        const double im = p.imag();
        if (std::abs (Complex (re, im)) >= kFarAway)
            out[k++] = 0.0;
        else if (std::abs (im) > 1e-9 * std::abs (p) && std::abs (im) / kTwoPi > 0.45 * fs)
            out[k++] = 0.0;
        else
            out[k++] = std::exp (re / fs) * Complex (std::cos (im / fs), std::sin (im / fs));
    }
    if (fs < kHighRate)
    {
        // The fixed poles go after the analog ones, which is the order design relies on when it
        // drops the last three.
        out[k++] = -0.5;
        out[k++] = -0.5;
        out[k++] = 0.0;
    }
    return k;
}

int baryRoots (const double* zIn, const double* wIn, int n, Complex* out) noexcept
{
    // See tessel::bary: a negligible leading weight is removed by taking the
    // largest weight as the lead, one support point fewer each time.
    double z[kMaxSupport], w[kMaxSupport + 1];
    std::copy (zIn, zIn + n, z);
    std::copy (wIn, wIn + n + 1, w);
    for (;;)
    {
        // Each pass either returns or removes one support point (m = n - 1), so the loop ends
        // after at most the original n passes.
        if (n == 0)
            return 0;

        double others = 0.0;
        int k = 0;
        for (int i = 0; i < n; ++i)
        {
            others += std::abs (w[i + 1] / z[i]);
            if (std::abs (w[i + 1]) > std::abs (w[k + 1]))
                k = i;
        }
        if (others == 0.0)
            return 0;
        // When the lead weight is present, the roots are the eigenvalues of diag(z) minus a matrix
        // whose every row is w_{c+1} / w0. Its determinant in s equals prod(s - z_i) times (1 +
        // sum (w_{i+1} / w0) / (s - z_i)).
        if (std::abs (w[0]) > 1e-9 * others)
        {
            double m[kMaxSupport * kMaxSupport];
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c)
                    m[b * n + c] = (b == c ? z[b] : 0.0) - w[c + 1] / w[0];
            eigRealFixed (m, n, out);
            return n;
        }

        // Otherwise the form is multiplied by (s - z_k) / w_k. Expanding each term as 1 + (z_i -
        // z_k) / (s - z_i) gives the lead sum_i w_i / w_k and drops support point z_k, and the
        // negligible w0 term is discarded.
        const double wk = w[k + 1];
        const double zk = z[k];
        double z2[kMaxSupport], w2[kMaxSupport + 1];
        w2[0] = 0.0;
        int m = 0;
        for (int i = 0; i < n; ++i)
        {
            w2[0] += w[i + 1] / wk;
            if (i == k)
                continue;
            z2[m] = z[i];
            w2[m + 1] = w[i + 1] / wk * (z[i] - zk);
            ++m;
        }
        n = m;
        std::copy (z2, z2 + n, z);
        std::copy (w2, w2 + n + 1, w);
    }
}

Complex baryResponse (const double* support, const double* num, const double* den, int n, double f) noexcept
{
    const Complex s (0.0, kTwoPi * f);
    // n = 0 is the no-filter row, which has unity response.
    if (n == 0)
        return { 1.0, 0.0 };
    Complex nSum (num[0], 0.0), dSum (den[0], 0.0);
    for (int i = 0; i < n; ++i)
    {
        const Complex c = 1.0 / (s - support[i]);
        nSum += num[i + 1] * c;
        dSum += den[i + 1] * c;
    }
    return nSum / dSum;
}

} // namespace tessel::rt
