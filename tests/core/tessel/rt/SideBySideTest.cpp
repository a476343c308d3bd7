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

