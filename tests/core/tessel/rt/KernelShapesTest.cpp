#include "tessel/KnobBands.h"
#include "tessel/engine/Engine.h"
#include "tessel/rt/KernelShapes.h"
#include "tessel/rt/KnobDesigner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessel;

namespace
{
std::string describe (const rt::RtFilter& f)
{
    std::string s = "fir " + std::to_string (f.nFir) + ", real poles [";
    for (int i = 0; i < f.nReal; ++i)
        s += (i > 0 ? " " : "") + std::to_string (f.realMult[i]);
    return s + "], pairs " + std::to_string (f.nPairs);
}
} // namespace

// Every filter the equaliser runs has a loop compiled for its structure: the
// fixed responses, the high- and low-pass designs, and the knob bands'
// designs over every switch row with the knobs at their ends and middle, at
// 44.1, 48 and 96 kHz. (Another structure would still run, through the
// general loop, only slower: a refit that brings one fails here.)
TEST (KernelShapes, CoverEveryStructureTheEqualiserRuns)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        auto e = std::make_unique<Engine>();
        e->prepare (fs, 2, Setting {});
        rt::RtFilter f;
        auto check = [&] (const rt::RtFilter& x, const char* what) {
            EXPECT_GE (rt::fastShapeIndex (x), 0) << what << " at " << fs << ": " << describe (x);
        };
        check (e->base[0], "base");
        check (e->eqOut[0], "equaliser out");
        for (int i = 1; i < 5; ++i)
            f.load (e->bank.hp[i]), check (f, "high-pass");
        for (int i = 0; i < 5; ++i)
            f.load (e->bank.lp[i]), check (f, "low-pass");
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j)
                f.load (e->bank.pair[i][j]), check (f, "high- and low-pass");

        rt::KnobDesigner designer;
        for (int hp = 0; hp <= 4; ++hp)
            for (int lf = 0; lf <= 4; ++lf)
                for (int hf = 0; hf <= 3; ++hf)
                    for (int mid = 0; mid <= 6; ++mid)
                        for (int hiQ = 0; hiQ <= 1; ++hiQ)
                        {
                            // The shelves' row follows hp, lf and hf, the bell's mid and Hi-Q.
                            const bool shelfRow = mid == 0 && hiQ == 0;
                            const bool bellRow = hp == 0 && lf == 0 && hf == 0;
                            for (double x : { 0.0, 0.5, 1.0 })
                                for (double y : { 0.0, 0.5, 1.0 })
                                {
                                    Setting s;
                                    s.hp = hp, s.lf = lf, s.hf = hf, s.mid = mid, s.hiQ = hiQ;
                                    s.lfGain = s.midGain = x;
                                    s.hfGain = y;
                                    for (KnobBand b : kEveryKnobBand)
                                    {
                                        const bool shelf = b == KnobBand::shelf;
                                        if (! (shelf ? shelfRow : bellRow && y == 0.0))
                                            continue;
                                        const BandDesign d = bandDesign (s, b);
                                        if (d.row == nullptr)
                                            continue;
                                        designer.begin (*d.row, d.x, d.y, fs);
                                        while (! designer.step())
                                        {
                                        }
                                        f.load (designer.result);
                                        check (f, shelf ? "shelves" : "bell");
                                    }
                                }
                        }
    }
}
