#include "tessel/EigReal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

namespace
{
using cd = std::complex<double>;

// Companion matrix (row-major) of the monic polynomial with coefficients
// c[0] + c[1] s + ... + c[n-1] s^(n-1) + s^n.
std::vector<double> companion (const std::vector<double>& c)
{
    const int n = (int) c.size();
    std::vector<double> m ((size_t) (n * n), 0.0);
    for (int j = 0; j < n; ++j)
        m[(size_t) j] = -c[(size_t) (n - 1 - j)];
    for (int i = 1; i < n; ++i)
        m[(size_t) (i * n + i - 1)] = 1.0;
    return m;
}

// Polynomial coefficients (lowest first, leading 1 dropped) from its roots.
std::vector<double> fromRoots (const std::vector<cd>& roots)
{
    std::vector<cd> p { 1.0 };
    for (auto r : roots)
    {
        std::vector<cd> q (p.size() + 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i)
        {
            q[i + 1] += p[i];
            q[i] -= r * p[i];
        }
        p = q;
    }
    std::vector<double> c;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        c.push_back (p[i].real());
    return c;
}

// Every expected root is matched by a distinct computed one within tol.
void expectSameSpectrum (std::vector<cd> got, std::vector<cd> want, double tol)
{
    ASSERT_EQ (got.size(), want.size());
    for (auto w : want)
    {
        auto best = std::min_element (got.begin(), got.end(),
                                      [w] (cd a, cd b) { return std::abs (a - w) < std::abs (b - w); });
        EXPECT_LT (std::abs (*best - w), tol * std::max (1.0, std::abs (w))) << w;
        got.erase (best);
    }
}

// Complex values come as adjacent conjugate pairs, negative imaginary part first.
void expectPairConvention (const std::vector<cd>& v)
{
    for (size_t k = 0; k < v.size(); ++k)
    {
        if (v[k].imag() == 0.0)
            continue;
        ASSERT_LT (v[k].imag(), 0.0) << k;
        ASSERT_LT (k + 1, v.size());
        EXPECT_EQ (v[k + 1].real(), v[k].real());
        EXPECT_EQ (v[k + 1].imag(), -v[k].imag());
        ++k;
    }
}
} // namespace

TEST (EigReal, CompanionMatricesOfKnownPolynomials)
{
    const std::vector<std::vector<cd>> cases {
        { -1.0 },
        { -1.0, -2.0 },
        { { -1.0, 2.0 }, { -1.0, -2.0 } },
        { -1.0, -2.0, -3.0, { -1.0, 2.0 }, { -1.0, -2.0 } },
        // analog-filter scale: poles from tens of rad/s to hundreds of kilo-rad/s
        { -50.0, { -3000.0, 20000.0 }, { -3000.0, -20000.0 }, -3.0e5, { -800.0, 500.0 }, { -800.0, -500.0 } },
        { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0 },
    };
    for (const auto& roots : cases)
    {
        const auto c = fromRoots (roots);
        const auto got = tessel::eigReal (companion (c), (int) c.size());
        expectSameSpectrum (got, roots, 1e-7);
        expectPairConvention (got);
    }
}

TEST (EigReal, TriangularMatrixKeepsIndexOrder)
{
    const std::vector<double> a { 3.0, 1.0, 5.0,
                                  0.0, -2.0, 4.0,
                                  0.0, 0.0, 7.0 };
    const auto got = tessel::eigReal (a, 3);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0], cd (3.0));
    EXPECT_EQ (got[1], cd (-2.0));
    EXPECT_EQ (got[2], cd (7.0));
}

TEST (EigReal, TwoByTwoBlocks)
{
    // A rotation-like block gives a conjugate pair, (re, -im) first.
    const auto pair = tessel::eigReal ({ 1.0, -2.0, 2.0, 1.0 }, 2);
    ASSERT_EQ (pair.size(), 2u);
    EXPECT_NEAR (pair[0].real(), 1.0, 1e-14);
    EXPECT_NEAR (pair[0].imag(), -2.0, 1e-14);
    EXPECT_NEAR (pair[1].imag(), 2.0, 1e-14);

    // A block with real roots stores both, one per index.
    const auto real = tessel::eigReal ({ 1.0, 2.0, 3.0, 0.5 }, 2);
    expectSameSpectrum (real, { 0.75 + std::sqrt (6.0625), 0.75 - std::sqrt (6.0625) }, 1e-13);
    EXPECT_EQ (real[0].imag(), 0.0);
    EXPECT_EQ (real[1].imag(), 0.0);
}

TEST (EigReal, DefectiveMatrices)
{
    // Jordan blocks: a repeated eigenvalue with one eigenvector. Rounding splits
    // it by about eps^(1/k) for a block of size k.
    EXPECT_NO_FATAL_FAILURE (expectSameSpectrum (tessel::eigReal ({ 2.0, 1.0, 0.0, 2.0 }, 2), { 2.0, 2.0 }, 1e-7));
    const std::vector<double> j3 { -4.0, 1.0, 0.0,
                                   0.0, -4.0, 1.0,
                                   0.0, 0.0, -4.0 };
    expectSameSpectrum (tessel::eigReal (j3, 3), { -4.0, -4.0, -4.0 }, 1e-4);
    // Same block, hidden by a similarity transform.
    const auto c = fromRoots ({ -4.0, -4.0, -4.0 });
    for (auto v : tessel::eigReal (companion (c), 3))
        EXPECT_LT (std::abs (v - cd (-4.0)), 1e-4);
}

TEST (EigReal, CyclicPermutationNeedsExceptionalShifts)
{
    // The standard double shift makes no progress on a cyclic permutation:
    // only the exceptional shifts get the iteration going.
    for (int n : { 3, 4, 5 })
    {
        std::vector<double> a ((size_t) (n * n), 0.0);
        for (int i = 1; i < n; ++i)
            a[(size_t) (i * n + i - 1)] = 1.0;
        a[(size_t) (n - 1)] = 1.0;
        std::vector<cd> want;
        for (int k = 0; k < n; ++k)
            want.push_back (std::polar (1.0, 2.0 * 3.14159265358979323846 * k / n));
        const auto got = tessel::eigReal (a, n);
        expectSameSpectrum (got, want, 1e-10);
        expectPairConvention (got);
    }
}

TEST (EigReal, EmptyAndSingleAndDegenerate)
{
    EXPECT_TRUE (tessel::eigReal ({}, 0).empty());
    EXPECT_TRUE (tessel::eigReal ({ 1.0 }, -1).empty());
    EXPECT_EQ (tessel::eigReal ({ -7.5 }, 1), std::vector<cd> { -7.5 });
    const auto zero = tessel::eigReal (std::vector<double> (16, 0.0), 4);
    ASSERT_EQ (zero.size(), 4u);
    for (auto v : zero)
        EXPECT_EQ (v, cd (0.0));
}

TEST (EigReal, NonFiniteInputStillReturnsValues)
{
    // The iteration cannot converge on NaN; it must stop and return n values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto got = tessel::eigReal ({ 1.0, nan, 2.0, 3.0, 1.0, 0.5, 0.0, 4.0, 2.0 }, 3);
    EXPECT_EQ (got.size(), 3u);
}
