#include "tessel/stage/TesselStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Switched out, the equaliser section leaves shelves and bell out of what
// the engine implements, and the filters in.
TEST (TesselStage, EngineTargetDropsTheSectionSwitchedOut)
{
    tessel::Setting s;
    s.eqIn = false;
    s.mid = 2;
    s.lf = 1;
    s.hf = 3;
    s.hp = 3;
    s.lp = 1;
    const auto t = TesselStage::engineTarget (s);
    EXPECT_EQ (t.mid, 0);
    EXPECT_EQ (t.lf, 0);
    EXPECT_EQ (t.hf, 0);
    EXPECT_EQ (t.hp, 3);
    EXPECT_EQ (t.lp, 1);

    s.eqIn = true;
    const auto in = TesselStage::engineTarget (s);
    EXPECT_EQ (in.mid, 2);
    EXPECT_EQ (in.lf, 1);
    EXPECT_EQ (in.hf, 3);
}

// A reset during playback warms the engine with an extrapolated past, so the
// output right after it matches a stage that had been running all along;
// without the warm-up the filters' start-up transient shows. A silent first
// block or one of fewer than 16 samples does not warm.
TEST (TesselStage, ResetWhilePlayingWarmsTheEngine)
{
    const int fs = 48000, n = 512;
    std::vector<float> x (4 * fs);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.4 * std::sin (0.0131 * (double) i) + 0.2 * std::sin (0.13 * (double) i));

    TesselStage::Controls controls;
    controls.on = true;
    controls.setting.lf = 2;
    controls.setting.lfGain = 0.8;
    controls.setting.hp = 1;
    auto render = [&] (TesselStage& stage, size_t from, size_t len, bool running, bool reset, std::vector<float>& out)
    {
        std::vector<float> l (x.begin() + (long) from, x.begin() + (long) (from + len)), r = l;
        float* io[2] = { l.data(), r.data() };
        stage.process (io, 2, (int) len, controls, running, reset);
        out = l;
    };
    TesselStage playing, warmed, cold;
    for (auto* stage : { &playing, &warmed, &cold })
        stage->prepare (fs, 2, controls);
    std::vector<float> ref, out, tmp;
    const size_t at = 188 * n;   // a whole number of blocks
    for (size_t p = 0; p < at; p += n)
        render (playing, p, n, p > 0, false, tmp);
    render (playing, at, n, true, false, ref);
    render (warmed, 0, n, false, false, tmp);
    render (warmed, at, n, true, true, out);
    EXPECT_EQ (warmed.engine->histPos, 4096 + n) << "the warm-up ran";
    render (cold, 0, n, false, false, tmp);
    cold.engine->reset();
    std::vector<float> coldOut;
    render (cold, at, n, true, false, coldOut);

    double warmErr = 0.0, coldErr = 0.0;
    for (int i = 0; i < 256; ++i)
    {
        warmErr = std::max (warmErr, (double) std::abs (out[(size_t) i] - ref[(size_t) i]));
        coldErr = std::max (coldErr, (double) std::abs (coldOut[(size_t) i] - ref[(size_t) i]));
    }
    EXPECT_LT (warmErr, 0.1 * coldErr) << "warm " << warmErr << ", cold " << coldErr;
    EXPECT_LT (warmErr, 0.03);

    // Ten samples, or silence: no warm-up.
    render (warmed, at, 10, true, true, out);
    EXPECT_EQ (warmed.engine->histPos, 10);
    std::fill (x.begin(), x.end(), 0.0f);
    render (warmed, 0, n, true, true, out);
    EXPECT_EQ (warmed.engine->histPos, n);
}
