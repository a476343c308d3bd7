/*
 * Checks that structure() sorts digital poles into zeros at the origin, merged real poles and
 * upper pair members, and that columns() evaluates the matching basis at a point z. The
 * fixed-storage versions structureRT() and columnsRT() are then compared with these bit for bit on
 * random pole sets.
 */
#include "tessel/fit/Structure.h"
#include "tessel/rt/StructRT.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

namespace
{
using cd = std::complex<double>;

// Expected result: zeros at the origin, reals with their multiplicities in order, upper pair
// members, and the basis width that columnCount() reports.
struct Want
{
    int nZero;
    std::vector<tessel::Structure::Real> reals;
    std::vector<cd> pairs;
    int columns;
};

// Reals and pairs are compared for exact equality, so the cases must spell out exactly the values
// structure() keeps.
void expectStructure (const tessel::Structure& s, const Want& w, const std::string& where)
{
    EXPECT_EQ (s.nZero, w.nZero) << where;
    ASSERT_EQ (s.reals.size(), w.reals.size()) << where;
    for (size_t i = 0; i < w.reals.size(); ++i)
    {
        EXPECT_EQ (s.reals[i].value, w.reals[i].value) << where << " real " << i;
        EXPECT_EQ (s.reals[i].multiplicity, w.reals[i].multiplicity) << where << " real " << i;
    }
    ASSERT_EQ (s.pairs.size(), w.pairs.size()) << where;
    for (size_t i = 0; i < w.pairs.size(); ++i)
        EXPECT_EQ (s.pairs[i], w.pairs[i]) << where << " pair " << i;
    EXPECT_EQ (s.columnCount(), w.columns) << where;
}
} // namespace

TEST (Structure, SortsPolesByKindAndMergesRepeatedReals)
{
    const double near = 0.7 * (1.0 + 5e-13);
    struct Case
    {
        const char* name;
        std::vector<cd> roots;
        Want want;
    };
    // In the first case 0, 0 and 1e-310 all count as zeros, giving 3 zero columns; the two -0.5
    // entries merge to multiplicity 2 ahead of 0.3; the lower conjugate is dropped. That gives 1 +
    // 3 + (2 + 1) + 2 = 9 columns. A relative gap of 5e-13 merges, while a gap of 1e-9 keeps two
    // reals. An imaginary part of 1e-14 is dropped, but one of 1e-9 stays a pair. A lone lower
    // member adds nothing.
    const std::vector<Case> cases {
        { "every kind",
          { 0.3, { 0.2, -0.4 }, -0.5, 0.0, { 0.2, 0.4 }, -0.5, 1e-310, 0.0 },
          { 3, { { -0.5, 2 }, { 0.3, 1 } }, { { 0.2, 0.4 } }, 1 + 3 + 3 + 2 } },
        { "near-equal reals merge, the first of the run is kept",
          { near, 0.7, 0.7 + 1e-9 },
          { 0, { { 0.7, 2 }, { 0.7 + 1e-9, 1 } }, {}, 4 } },
        { "a negligible imaginary part is real",
          { { 0.9, 1e-14 }, { 0.9, 1e-9 } },
          { 0, { { 0.9, 1 } }, { { 0.9, 1e-9 } }, 4 } },
        { "only the upper member of a pair counts", { { 0.1, -0.2 } }, { 0, {}, {}, 1 } },
        { "no poles: a constant", {}, { 0, {}, {}, 1 } },
    };
    for (const auto& c : cases)
        expectStructure (tessel::structure (c.roots), c.want, c.name);
}

// The pair columns e + f and j (e - f) make (a + jb) / (z - q) + conj: a real
// filter. The whole basis against its rational functions, at a point off the
// unit circle.
TEST (Structure, ColumnsAreTheModalTerms)
{
    const cd q (0.3, 0.6);
    // Two zeros, a double real at -0.4 and one pair give 1 + 2 + 2 + 2 = 7 columns.
    const tessel::Structure s = tessel::structure ({ 0.0, 0.0, -0.4, -0.4, q, std::conj (q) });
    ASSERT_EQ (s.columnCount(), 7);
    const cd z (0.45, -0.8);
    std::vector<cd> col (7);
    tessel::columns (s, z, col.data());
    const cd a (0.7, -0.25);   // pair coefficient a + j b
    // The order is the constant, then rising powers of 1/z, then rising powers of 1/(z + 0.4),
    // then the two pair columns.
    const cd want[7] { 1.0, 1.0 / z, 1.0 / (z * z), 1.0 / (z + 0.4), 1.0 / ((z + 0.4) * (z + 0.4)),
                       1.0 / (z - q) + 1.0 / (z - std::conj (q)), cd (0, 1) * (1.0 / (z - q) - 1.0 / (z - std::conj (q))) };
    for (int j = 0; j < 7; ++j)
        EXPECT_LT (std::abs (col[(size_t) j] - want[j]), 1e-14) << j;
    // Real weights on the two pair columns add up to the complex term plus its conjugate.
    const cd pairTerm = a.real() * col[5] + a.imag() * col[6];
    EXPECT_LT (std::abs (pairTerm - (a / (z - q) + std::conj (a) / (z - std::conj (q)))), 1e-14);

    // Real on the real axis, as a real filter's response must be.
    tessel::columns (s, 0.37, col.data());
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ (col[(size_t) j].imag(), 0.0) << j;
}

// The fixed-storage twins give bit-identical structures and columns.
TEST (Structure, FixedStorageTwinIsBitIdentical)
{
    std::mt19937 rng (17);
    std::uniform_real_distribution<double> u (-0.99, 0.99);
    for (int trial = 0; trial < 200; ++trial)
    {
        std::vector<cd> roots;
        // Counts cycle through 1 to kMaxDigital, so every capacity the fixed storage takes is
        // tried.
        const int count = 1 + trial % tessel::rt::kMaxDigital;
        while ((int) roots.size() < count)
        {
            const int kind = (int) (rng() % 4);
            // A pair needs two slots, so when only one is left a real is pushed instead. Every
            // third trial uses -0.5 reals so that merged runs are tested.
            if (kind == 0)
                roots.push_back (0.0);
            else if (kind == 1 || (int) roots.size() + 2 > count)
                roots.push_back (trial % 3 == 0 ? -0.5 : u (rng));
            else
            {
                // The imaginary part is at least 0.01, which keeps each pair off the real axis.
                const cd p (u (rng), std::abs (u (rng)) + 0.01);
                roots.push_back (p);
                roots.push_back (std::conj (p));
            }
        }
        const tessel::Structure s = tessel::structure (roots);
        tessel::rt::StructRT r;
        tessel::rt::structureRT (roots.data(), (int) roots.size(), r);
        ASSERT_EQ (r.nZero, s.nZero);
        ASSERT_EQ (r.nReal, (int) s.reals.size());
        ASSERT_EQ (r.nPairs, (int) s.pairs.size());
        for (int i = 0; i < r.nReal; ++i)
        {
            EXPECT_EQ (r.real[i], s.reals[(size_t) i].value);
            EXPECT_EQ (r.mult[i], s.reals[(size_t) i].multiplicity);
        }
        // z moves around the unit circle from trial to trial, so the columns are checked at 200
        // different angles.
        const cd z = std::polar (1.0, 0.1 + 0.01 * trial);
        std::vector<cd> a ((size_t) s.columnCount()), b ((size_t) s.columnCount());
        tessel::columns (s, z, a.data());
        tessel::rt::columnsRT (r, z, b.data());
        EXPECT_EQ (a, b) << "trial " << trial;
    }
}
