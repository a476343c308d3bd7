#include "tessel/rt/KernelShapes.h"
#include "tessel/rt/LoopBuild.h"
#include "tessel/rt/RtFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using tessel::rt::FilterShape;
using tessel::rt::LoopBuild;
using tessel::rt::Modal;
using tessel::rt::RtFilter;

namespace
{
// A stable filter of the given structure; `seed` varies its poles and
// coefficients, so that the two channels of a pair differ.
Modal modalOf (const FilterShape& s, int seed)
{
    Modal m;
    m.nFir = s.nFir;
    m.nReal = s.nReal;
    m.nPairs = s.nPairs;
    m.nCoef = 1 + s.nFir + s.terms() + 2 * s.nPairs;
    for (int i = 0; i < s.nReal; ++i)
    {
        m.realPole[i] = 0.95 * std::cos (0.7 * i + 0.1 * seed);
        m.realMult[i] = s.mult[i];
    }
    for (int k = 0; k < s.nPairs; ++k)
    {
        m.pairRe[k] = 0.9 * std::cos (0.4 + 0.9 * k + 0.05 * seed);
        m.pairIm[k] = 0.9 * std::sin (0.4 + 0.9 * k + 0.05 * seed);
    }
    for (int c = 0; c < m.nCoef; ++c)
        m.coef[c] = std::sin (1.3 * c + 0.2 * seed + 0.5);
    return m;
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Every state of a and b, bit for bit (the coefficients are not touched).
void expectSameStates (const RtFilter& a, const RtFilter& b, const std::string& where)
{
    for (int k = 0; k < RtFilter::kCap; ++k)
    {
        EXPECT_TRUE (sameBits (a.firHist[k], b.firHist[k])) << where << ", delay " << k;
        EXPECT_TRUE (sameBits (a.realState[k], b.realState[k])) << where << ", real term " << k;
        EXPECT_TRUE (sameBits (a.stateRe[k], b.stateRe[k]) && sameBits (a.stateIm[k], b.stateIm[k]))
            << where << ", pair " << k;
    }
}

std::string describe (const FilterShape& s)
{
    std::string text = "delays " + std::to_string (s.nFir) + ", pairs " + std::to_string (s.nPairs) + ", poles [";
    for (int i = 0; i < s.nReal; ++i)
        text += (i > 0 ? " " : "") + std::to_string (s.mult[i]);
    return text + "]";
}
} // namespace

// Every structure the equaliser runs, and one outside that list (a triple
// pole and three pairs, through the general loop), gives through each build
// of the block loops exactly what the per-sample path gives: the same output
// bits and the same states, over blocks of 1, odd and longer lengths in turn;
// without write-back the samples stay and the states move the same.
TEST (SideBySide, EveryBuildMatchesThePlainPathBitForBit)
{
    std::vector<FilterShape> shapes (std::begin (tessel::rt::kFastShapes), std::end (tessel::rt::kFastShapes));
    const FilterShape general = tessel::rt::filterShape (2, 3, { 3, 1, 2 });
    ASSERT_EQ (tessel::rt::fastShapeIndex ([&] {
                   RtFilter f;
                   f.load (modalOf (general, 0));
                   return f;
               }()),
               -1);
    shapes.push_back (general);

    const long lengths[] = { 1, 7, 1, 32, 129, 3, 64 };
    long total = 0;
    for (long n : lengths)
        total += n;
    std::vector<double> inL ((size_t) total), inR ((size_t) total);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = std::sin (0.05 * (double) i) + 0.3 * std::sin (1.3 * (double) i);
        inR[i] = i == 3 ? 1.0 : 0.7 * std::cos (0.11 * (double) i * (double) i);
    }

    for (const LoopBuild build : { LoopBuild::general, LoopBuild::shaped, LoopBuild::shapedAvx2 })
    {
        if (! tessel::rt::runsOnThisProcessor (build))
            continue;
        for (const FilterShape& shape : shapes)
        {
            const std::string where = "build " + std::to_string ((int) build) + ", " + describe (shape);
            RtFilter refL, refR, l, r, quietL, quietR;
            for (auto* f : { &refL, &l, &quietL })
                f->load (modalOf (shape, 1));
            for (auto* f : { &refR, &r, &quietR })
                f->load (modalOf (shape, 2));

            std::vector<double> outL = inL, outR = inR, keptL = inL, keptR = inR;
            long at = 0;
            for (long n : lengths)
            {
                tessel::rt::block2With<true> (build, l, r, outL.data() + at, outR.data() + at, n);
                tessel::rt::block2With<false> (build, quietL, quietR, keptL.data() + at, keptR.data() + at, n);
                at += n;
            }
            bool outputsMatch = true;
            for (size_t i = 0; i < inL.size(); ++i)
            {
                const double wantL = refL.process (inL[i]), wantR = refR.process (inR[i]);
                outputsMatch = outputsMatch && sameBits (outL[i], wantL) && sameBits (outR[i], wantR);
            }
            EXPECT_TRUE (outputsMatch) << where;
            EXPECT_EQ (keptL, inL) << where;
            EXPECT_EQ (keptR, inR) << where;
            const int listed = (int) (&shape - shapes.data());
            EXPECT_EQ (tessel::rt::fastShapeIndex (l), listed < tessel::rt::kFastShapeCount ? listed : -1)
                << where << " has its own loop";
            expectSameStates (l, refL, where + ", left");
            expectSameStates (r, refR, where + ", right");
            expectSameStates (quietL, refL, where + ", left without write-back");
            expectSameStates (quietR, refR, where + ", right without write-back");
        }
    }
}

// Two filters in series through one call give exactly the per-sample path's
// outputs of both and its states, for the pairs that run in one pass and for
// one that does not, over blocks shorter and longer than the second filter's
// lag behind the first.
TEST (SideBySide, SeriesPassMatchesThePlainPathBitForBit)
{
    std::vector<std::pair<FilterShape, FilterShape>> pairs;
    for (const auto& s : tessel::rt::kFastSeries)
        pairs.push_back ({ tessel::rt::kFastShapes[s.first], tessel::rt::kFastShapes[s.second] });
    pairs.push_back ({ tessel::rt::kFastShapes[0], tessel::rt::kFastShapes[1] });

    const long lengths[] = { 1, 3, 4, 5, 32, 7, 128 };
    for (const LoopBuild build : { LoopBuild::general, LoopBuild::shaped, LoopBuild::shapedAvx2 })
    {
        if (! tessel::rt::runsOnThisProcessor (build))
            continue;
        for (const auto& [firstShape, secondShape] : pairs)
        {
            const std::string where =
                "build " + std::to_string ((int) build) + ", " + describe (firstShape) + " then " + describe (secondShape);
            RtFilter first[2], second[2], refFirst[2], refSecond[2];
            for (int c = 0; c < 2; ++c)
            {
                first[c].load (modalOf (firstShape, 1 + c));
                refFirst[c] = first[c];
                second[c].load (modalOf (secondShape, 3 + c));
                refSecond[c] = second[c];
            }
            long pos = 0;
            bool outputsMatch = true;
            for (long n : lengths)
            {
                std::vector<double> x[2], mid[2] { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n) };
                for (int c = 0; c < 2; ++c)
                    for (long i = 0; i < n; ++i)
                        x[c].push_back (std::sin ((0.03 + 0.02 * c) * (double) (pos + i)) + (pos + i == 9 ? 1.0 : 0.0));
                const std::vector<double> in[2] = { x[0], x[1] };
                tessel::rt::series2With (build, first, second, x[0].data(), x[1].data(), mid[0].data(), mid[1].data(), n);
                for (int c = 0; c < 2; ++c)
                    for (long i = 0; i < n; ++i)
                    {
                        const double m = refFirst[c].process (in[c][(size_t) i]);
                        outputsMatch = outputsMatch && sameBits (mid[c][(size_t) i], m)
                                       && sameBits (x[c][(size_t) i], refSecond[c].process (m));
                    }
                pos += n;
            }
            EXPECT_TRUE (outputsMatch) << where;
            for (int c = 0; c < 2; ++c)
            {
                expectSameStates (first[c], refFirst[c], where + ", first filter");
                expectSameStates (second[c], refSecond[c], where + ", second filter");
            }
        }
    }
}
