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

// Switched out, the stage stops working once its fade-out has ended (its
// engine's position stands still); switched in again, it replays the input's
// recent past and then sounds as a stage that ran all along, from the end of
// its 20 ms fade-in on.
TEST (TesselStage, SwitchedOutItRestsAndWakesAsIfItHadRun)
{
    for (int fs : { 48000, 96000 })
    {
        const int n = 480;
        std::vector<float> x ((size_t) (2 * fs));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (0.4 * std::sin (0.0031 * (double) i) + 0.2 * std::sin (0.13 * (double) i)
                            + 0.1 * std::sin (0.0005 * (double) i));
        TesselStage::Controls on;
        on.on = true;
        on.setting.lf = 1;
        on.setting.lfGain = 0.9;
        on.setting.hf = 2;
        on.setting.hfGain = 0.3;
        on.setting.hp = 1;
        auto off = on;
        off.on = false;

        TesselStage always, switched;
        always.prepare (fs, 2, on);
        switched.prepare (fs, 2, on);
        const size_t offAt = (size_t) fs / 2, onAt = (size_t) fs, settled = onAt + (size_t) fs / 50;
        long restPos = -1;
        double worst = 0.0;
        for (size_t p = 0; p + n <= x.size(); p += n)
        {
            std::vector<float> a (x.begin() + (long) p, x.begin() + (long) (p + n)), b = a, c = a, d = a;
            float* ioA[2] = { a.data(), b.data() };
            float* ioB[2] = { c.data(), d.data() };
            always.process (ioA, 2, n, on, p > 0, false);
            switched.process (ioB, 2, n, p >= offAt && p < onAt ? off : on, p > 0, false);
            if (p == offAt + (size_t) fs / 10)
                restPos = switched.engine->histPos;
            if (p + n == onAt)
                EXPECT_EQ (switched.engine->histPos, restPos) << "the resting engine ran, at " << fs;
            if (p >= settled)
                for (int i = 0; i < n; ++i)
                    worst = std::max ({ worst, (double) std::abs (a[(size_t) i] - c[(size_t) i]),
                                        (double) std::abs (b[(size_t) i] - d[(size_t) i]) });
        }
        EXPECT_LT (worst, 1e-5) << "after waking, at " << fs;
    }
}
