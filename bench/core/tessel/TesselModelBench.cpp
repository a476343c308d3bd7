#include "tessel/Analog.h"
#include "tessel/EigReal.h"
#include "tessel/model/BaryRows.h"

#include <benchmark/benchmark.h>

#include <vector>

// Evaluating a knob row (weights, poles and zeros) is what a knob move costs
// before any digital design: the largest shelf row and a bell row.
static void baryShelfRow (benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state)
    {
        auto a = tessel::bary (1, tessel::model::kNetR[99], x, 1.0 - x);
        benchmark::DoNotOptimize (a.poles.data());
        x = x > 0.99 ? 0.0 : x + 0.01;
    }
}
BENCHMARK (baryShelfRow);

static void baryMidRow (benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state)
    {
        auto a = tessel::bary (1, tessel::model::kMid[3], x, 0.5);
        benchmark::DoNotOptimize (a.poles.data());
        x = x > 0.99 ? 0.0 : x + 0.01;
    }
}
BENCHMARK (baryMidRow);

static void eigRealCompanion (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::vector<double> a ((size_t) (n * n), 0.0);
    for (int j = 0; j < n; ++j)
        a[(size_t) j] = -1.0 / (j + 1);
    for (int i = 1; i < n; ++i)
        a[(size_t) (i * n + i - 1)] = 1.0;
    for (auto _ : state)
        benchmark::DoNotOptimize (tessel::eigReal (a, n).data());
}
BENCHMARK (eigRealCompanion)->Arg (3)->Arg (7)->Arg (10);
