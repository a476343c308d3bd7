#include "tessel/fit/Bank.h"
#include "tessel/model/BaryRows.h"
#include "tessel/rt/KnobDesigner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The knob designer's cost on the audio thread, the offline designs' cost at
// preparation. Rows: the largest shelf row (7 support points, both knobs) and
// a bell.
namespace
{
using tessel::rt::KnobDesigner;

const tessel::model::Bary& rowOf (int which) { return which == 0 ? tessel::model::kNetR[99] : tessel::model::kMid[9]; }

double microseconds (std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); }

// For each state, a copy of the designer just before that state's slowest
// step (the fastest of several runs of each step, so the machine's noise
// does not pick it).
struct Snapshots
{
    std::vector<std::unique_ptr<KnobDesigner>> before = std::vector<std::unique_ptr<KnobDesigner>> (15);

    Snapshots (int which, double fs)
    {
        std::vector<double> fastest;
        std::vector<int> stateOf;
        auto d = std::make_unique<KnobDesigner>();
        for (int run = 0; run < 5; ++run)
        {
            d->begin (rowOf (which), 0.85, 0.2, fs);
            for (size_t i = 0;; ++i)
            {
                const int s = (int) d->state;
                const auto t0 = std::chrono::steady_clock::now();
                const bool done = d->step();
                const double us = microseconds (std::chrono::steady_clock::now() - t0);
                if (i == fastest.size())
                {
                    fastest.push_back (us);
                    stateOf.push_back (s);
                }
                fastest[i] = std::min (fastest[i], us);
                if (done)
                    break;
            }
        }
        std::vector<int> slowest (15, -1);
        for (size_t i = 0; i < fastest.size(); ++i)
        {
            int& k = slowest[(size_t) stateOf[i]];
            if (k < 0 || fastest[i] > fastest[(size_t) k])
                k = (int) i;
        }
        d->begin (rowOf (which), 0.85, 0.2, fs);
        for (int i = 0;; ++i)
        {
            if (slowest[(size_t) d->state] == i)
                before[(size_t) d->state] = std::make_unique<KnobDesigner> (*d);
            if (d->step())
                break;
        }
    }
};

const Snapshots& snapshots (int which, double fs)
{
    struct Entry
    {
        int which;
        double fs;
        std::unique_ptr<Snapshots> snapshots;
    };
    static std::vector<Entry> cache;
    for (auto& c : cache)
        if (c.which == which && c.fs == fs)
            return *c.snapshots;
    cache.push_back ({ which, fs, std::make_unique<Snapshots> (which, fs) });
    return *cache.back().snapshots;
}
} // namespace

// The slowest single step of each state (args: state, row, rate).
static void knobDesignerWorstStep (benchmark::State& state)
{
    const int s = (int) state.range (0);
    const Snapshots& snap = snapshots ((int) state.range (1), (double) state.range (2));
    const KnobDesigner* before = snap.before[(size_t) s].get();
    if (before == nullptr)
    {
        state.SkipWithError ("state not visited at this rate");
        return;
    }
    auto w = std::make_unique<KnobDesigner>();
    for (auto _ : state)
    {
        state.PauseTiming();
        *w = *before;
        state.ResumeTiming();
        benchmark::DoNotOptimize (w->step());
    }
    state.counters["workHint"] = w->workHint;
}
BENCHMARK (knobDesignerWorstStep)
    ->ArgsProduct ({ benchmark::CreateDenseRange (1, 13, 1), { 0, 1 }, { 48000 } })
    ->Unit (benchmark::kMicrosecond);

// A whole knob design, as the engine's preparation runs it.
static void knobDesignerWholeDesign (benchmark::State& state)
{
    auto d = std::make_unique<KnobDesigner>();
    const auto& row = rowOf ((int) state.range (0));
    const double fs = (double) state.range (1);
    double x = 0.0;
    for (auto _ : state)
    {
        d->begin (row, x, 1.0 - x, fs);
        while (! d->step())
            ;
        x = x > 0.95 ? 0.0 : x + 0.05;
    }
    state.counters["steps"] = d->stepCount;
}
BENCHMARK (knobDesignerWholeDesign)->ArgsProduct ({ { 0, 1 }, { 48000, 192000 } })->Unit (benchmark::kMicrosecond);

// The designer as the engine drives it: steps until a hop's budget of work
// units (8, the urgent budget) is spent. Reports the slowest hop of a design
// (each hop the fastest of several runs, to keep the machine's noise out) and
// its share of a 32-sample hop at 48 kHz (667 us).
static void knobDesignerWorstHop (benchmark::State& state)
{
    const auto& row = rowOf ((int) state.range (0));
    const double fs = (double) state.range (1);
    const double hopUs = (fs <= 50000.0 ? 32.0 : fs <= 100000.0 ? 64.0 : 128.0) / fs * 1e6;
    auto d = std::make_unique<KnobDesigner>();
    std::vector<double> hops;
    for (auto _ : state)
    {
        d->begin (row, 0.85, 0.2, fs);
        size_t h = 0;
        bool done = false;
        while (! done)
        {
            int budget = 8;
            const auto t0 = std::chrono::steady_clock::now();
            while (budget >= 1 && ! done)
            {
                done = d->step();
                budget -= std::max (d->workHint, 1);
            }
            const double us = microseconds (std::chrono::steady_clock::now() - t0);
            if (h == hops.size())
                hops.push_back (us);
            hops[h] = std::min (hops[h], us);
            ++h;
        }
    }
    const double worst = *std::max_element (hops.begin(), hops.end());
    state.counters["worstHopUs"] = worst;
    state.counters["hopShare%"] = 100.0 * worst / hopUs;
    state.counters["hops"] = (double) hops.size();
}
BENCHMARK (knobDesignerWorstHop)->ArgsProduct ({ { 0, 1 }, { 48000, 96000, 192000 } })->Unit (benchmark::kMicrosecond);

// The 31 fixed designs (what preparation pays at a new rate), in ms.
static void fixedDesignBank (benchmark::State& state)
{
    const double fs = (double) state.range (0);
    for (auto _ : state)
    {
        const tessel::Bank b = tessel::designBank (fs);
        benchmark::DoNotOptimize (b.base.coef[0]);
    }
}
BENCHMARK (fixedDesignBank)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);

// A second preparation at the same rate: the cached bank.
static void fixedDesignBankCached (benchmark::State& state)
{
    tessel::cachedBank (48000.0);
    for (auto _ : state)
    {
        const tessel::Bank b = tessel::cachedBank (48000.0);
        benchmark::DoNotOptimize (b.base.coef[0]);
    }
}
BENCHMARK (fixedDesignBankCached)->Unit (benchmark::kMicrosecond);
