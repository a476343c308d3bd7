#include "tessel/Analog.h"

#include "dsp/Constants.h"
#include "tessel/EigReal.h"
#include "tessel/model/FixedTables.h"
#include "tessel/model/Theta.h"

#include <algorithm>
#include <cmath>

namespace tessel
{
namespace
{
using dsp::kTwoPi;

// Stored parameters may lie beyond these; they take effect clamped, which keeps
// corners in 1 Hz .. e^13 Hz and Q in e^-4 .. e^4.
double cornerRad (double logHz) { return kTwoPi * std::exp (std::clamp (logHz, 0.0, 13.0)); }
double quality (double logQ) { return std::exp (std::clamp (logQ, -4.0, 4.0)); }

// Roots of w0 + sum wi / (s - zi): eigenvalues of diag(z) - 1 (w1..wn)^T / w0.
//
// A leading weight w0 that is zero, or negligible against the others, means
// the expression has fewer than n finite roots (the rest lie at infinity),
// and dividing by it would bury the finite ones in rounding noise. Then the
// largest weight wk takes the lead: multiplying by (s - zk) / wk gives
//   sum_i wi / wk + sum_{i != k} (wi / wk) (zi - zk) / (s - zi),
// the same kind of expression with n - 1 support points and the same finite
// roots. This repeats until the leading weight is significant.
std::vector<std::complex<double>> baryRoots (std::vector<double> z, std::vector<double> w)
{
    for (;;)
    {
        const int n = (int) z.size();
        if (n == 0)
            return {};

        // Size of the other terms near the support points' own scale.
        double others = 0.0;
        int k = 0;
        for (int i = 0; i < n; ++i)
        {
            others += std::abs (w[(size_t) i + 1] / z[(size_t) i]);
            if (std::abs (w[(size_t) i + 1]) > std::abs (w[(size_t) k + 1]))
                k = i;
        }
        if (others == 0.0)
            return {};
        if (std::abs (w[0]) > 1e-9 * others)
        {
            std::vector<double> m ((size_t) (n * n));
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c)
                    m[(size_t) (b * n + c)] = (b == c ? z[(size_t) b] : 0.0) - w[(size_t) c + 1] / w[0];
            return eigReal (std::move (m), n);
        }

        const double wk = w[(size_t) k + 1];
        const double zk = z[(size_t) k];
        std::vector<double> z2, w2 { 0.0 };
        for (int i = 0; i < n; ++i)
        {
            w2[0] += w[(size_t) i + 1] / wk;
            if (i == k)
                continue;
            z2.push_back (z[(size_t) i]);
            w2.push_back (w[(size_t) i + 1] / wk * (z[(size_t) i] - zk));
        }
        z = std::move (z2);
        w = std::move (w2);
    }
}
} // namespace

std::complex<double> Analog::H (double f) const
{
    const std::complex<double> s (0.0, kTwoPi * f);
    if (types != nullptr)
    {
        std::complex<double> h (1.0, 0.0);
        int p = 0;
        for (int e = 0; e < count; ++e)
        {
            const int t = types[e];
            if (t == 0)
            {
                h *= std::exp (pars[p]);
                p += 1;
            }
            else if (t <= 3)
            {
                const double w0 = cornerRad (pars[p]);
                const double q = quality (pars[p + 1]);
                p += 2;
                const std::complex<double> d = 1.0 + s / (w0 * q) + s * s / (w0 * w0);
                if (t == 1)
                    h /= d;
                else if (t == 2)
                    h *= d;
                else
                    h *= (s * s / (w0 * w0)) / d;
            }
            else
            {
                const double w0 = cornerRad (pars[p]);
                p += 1;
                const std::complex<double> d1 = 1.0 + s / w0;
                if (t == 5)
                    h *= d1;
                else if (t == 6)
                    h *= (s / w0) / d1;
                else
                    h /= d1;
            }
        }
        return h;
    }

    if (n == 0)
        return { 1.0, 0.0 };
    std::complex<double> nSum (num[0], 0.0), dSum (den[0], 0.0);
    for (int i = 0; i < n; ++i)
    {
        const std::complex<double> c = 1.0 / (s - support[(size_t) i]);
        nSum += num[(size_t) i + 1] * c;
        dSum += den[(size_t) i + 1] * c;
    }
    return nSum / dSum;
}

Analog fixedSection (int kind, int modelIndex)
{
    const auto& row = model::kFixed[(size_t) modelIndex];
    Analog a;
    a.kind = kind;
    a.n = 0;
    a.types = &model::kFixedType[(size_t) row.typeStart];
    a.pars = &model::kFixedPar[(size_t) row.parStart];
    a.count = row.count;

    int p = 0;
    for (int e = 0; e < a.count; ++e)
    {
        const int t = a.types[e];
        if (t == 0 || t == 5)
        {
            p += 1;
        }
        else if (t == 2)
        {
            p += 2;
        }
        else if (t == 1 || t == 3)
        {
            const double w0 = cornerRad (a.pars[p]);
            const double q = quality (a.pars[p + 1]);
            p += 2;
            const std::complex<double> root = std::sqrt (std::complex<double> (w0 * w0 / (q * q) - 4.0 * w0 * w0, 0.0));
            a.poles.push_back (0.5 * (-w0 / q + root));
            a.poles.push_back (0.5 * (-w0 / q - root));
        }
        else
        {
            a.poles.push_back ({ -cornerRad (a.pars[p]), 0.0 });
            p += 1;
        }
    }
    return a;
}

double supportPoint (int i, int n)
{
    if (n <= 1)
        return -kTwoPi * 8.0;
    return -kTwoPi * 8.0 * std::pow (6250.0, (double) i / (double) (n - 1));
}

Analog bary (int kind, const model::Bary& row, double x, double y)
{
    Analog a;
    a.kind = kind;
    a.n = row.n;
    if (row.n <= 0)
        return a;

    const int gY = model::basisY (row);
    const int g = model::basisTerms (row);
    std::vector<double> basis ((size_t) g);
    double xi = 1.0;
    for (int i = 0; i < model::basisX (row); ++i)
    {
        double yj = 1.0;
        for (int j = 0; j < gY; ++j)
        {
            basis[(size_t) (i * gY + j)] = xi * yj;
            yj *= y;
        }
        xi *= x;
    }

    const int n = row.n;
    a.support.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        a.support[(size_t) i] = supportPoint (i, n);

    const double* numBlock = &model::kTheta[(size_t) row.offset];
    const double* denBlock = numBlock + (size_t) ((n + 1) * g);
    a.num.assign ((size_t) n + 1, 0.0);
    a.den.assign ((size_t) n + 1, 0.0);
    for (int r = 0; r <= n; ++r)
    {
        for (int k = 0; k < g; ++k)
        {
            a.num[(size_t) r] += numBlock[r * g + k] * basis[(size_t) k];
            a.den[(size_t) r] += denBlock[r * g + k] * basis[(size_t) k];
        }
    }

    a.poles = baryRoots (a.support, a.den);
    a.zeros = baryRoots (a.support, a.num);
    return a;
}

} // namespace tessel
