#include "tessel/Analog.h"
#include "tessel/EigReal.h"
#include "tessel/model/BaryRows.h"
#include "tessel/rt/Capacity.h"
#include "tessel/rt/DesignRules.h"
#include "tessel/rt/EigRealFixed.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tessel;

namespace
{
using cd = std::complex<double>;
}

// The fixed-storage eigenvalue method is the same arithmetic: bit for bit the
// same values in the same order, for general matrices of every size it takes.
TEST (EigRealFixed, BitIdenticalToTheAllocatingVersion)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> u (-2.0, 2.0);
    for (int n = 1; n <= rt::kMaxDigital; ++n)
    {
        for (int trial = 0; trial < 20; ++trial)
        {
            std::vector<double> a ((size_t) (n * n));
            for (auto& v : a)
                v = trial % 4 == 0 ? std::ldexp (u (rng), (int) (rng() % 40) - 20) : u (rng);
            const auto want = eigReal (a, n);
            std::vector<cd> got ((size_t) n);
            rt::eigRealFixed (a.data(), n, got.data());
            EXPECT_EQ (got, want) << "n " << n << " trial " << trial;
        }
    }
}

// The designer's roots of a row equal bary()'s, including rows whose leading
// weight vanishes and which therefore have fewer finite roots.
TEST (EigRealFixed, RowRootsMatchTheAnalogModel)
{
    std::vector<std::pair<std::string, const model::Bary*>> rows;
    for (size_t i = 0; i < model::kNetR.size(); ++i)
        rows.push_back ({ "kNetR " + std::to_string (i), &model::kNetR[i] });
    for (size_t i = 0; i < model::kMid.size(); ++i)
        rows.push_back ({ "kMid " + std::to_string (i), &model::kMid[i] });
    for (size_t i = 0; i < model::kPair.size(); ++i)
        rows.push_back ({ "kPair " + std::to_string (i), &model::kPair[i] });
    for (size_t i = 1; i < model::kHighPass.size(); ++i)
        rows.push_back ({ "kHighPass " + std::to_string (i), &model::kHighPass[i] });

    for (const auto& [name, row] : rows)
    {
        if (row->n == 0)
            continue;
        for (double k : { 0.0, 0.37, 1.0 })
        {
            const Analog a = bary (1, *row, k, 1.0 - k);
            cd poles[rt::kMaxSupport], zeros[rt::kMaxSupport];
            const int np = rt::baryRoots (a.support.data(), a.den.data(), a.n, poles);
            const int nz = rt::baryRoots (a.support.data(), a.num.data(), a.n, zeros);
            EXPECT_EQ (std::vector<cd> (poles, poles + np), a.poles) << name << " at " << k;
            EXPECT_EQ (std::vector<cd> (zeros, zeros + nz), a.zeros) << name << " at " << k;
        }
    }
}
