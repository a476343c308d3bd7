#include "tessel/stage/TesselStage.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A stage bound to parameter values of its own, at their defaults.
struct Bound
{
    std::array<std::atomic<float>, 13> v;
    TesselStage stage;

    Bound()
    {
        const float defaults[13] = { 1, 0, 0.5f, 0, 0.5f, 1, 0, 0.5f, 0, 5, 1, 1, 0 };
        for (size_t i = 0; i < v.size(); ++i)
        {
            v[i].store (defaults[i]);
            stage.params[i] = &v[i];
        }
    }
    Bound& set (TesselStage::Param p, float x)
    {
        v[(size_t) p].store (x);
        return *this;
    }
};
} // namespace

// The parameters as the engine reads them: choices rounded and clamped, the
// filter switch forcing the filters off, non-finite values reading as the
// defaults (Hi-Q on, low-pass off, equaliser in).
TEST (TesselStage, SettingFromParameters)
{
    using P = TesselStage;
    Bound b;
    auto s = b.set (P::hp, 3).set (P::lp, 1).set (P::mid, 2.6f).set (P::hf, 9).set (P::lfGain, 1.7f).stage.setting();
    EXPECT_EQ (s.hp, 3);
    EXPECT_EQ (s.lp, 1);
    EXPECT_EQ (s.mid, 3);
    EXPECT_EQ (s.hf, 3);
    EXPECT_EQ (s.lfGain, 1.0);

    s = b.set (P::filtIn, 0).stage.setting();
    EXPECT_EQ (s.hp, 0) << "the filter switch off forces the high-pass off";
    EXPECT_EQ (s.lp, 5);

    s = b.set (P::filtIn, kNaN).set (P::hiQ, kNaN).set (P::lp, kNaN).set (P::eqIn, kNaN).set (P::mid, kNaN)
         .set (P::midGain, kNaN).stage.setting();
    EXPECT_EQ (s.hp, 3) << "a non-finite filter switch leaves the filters alone";
    EXPECT_EQ (s.hiQ, 1);
    EXPECT_EQ (s.lp, 5);
    EXPECT_TRUE (s.eqIn);
    EXPECT_EQ (s.mid, 0);
    EXPECT_EQ (s.midGain, 0.5);

    s = b.set (P::eqIn, 0).set (P::mid, 2).set (P::lf, 1).stage.setting();
    EXPECT_FALSE (s.eqIn);
    EXPECT_EQ (s.mid, 2);
    const auto t = TesselStage::engineTarget (s);
    EXPECT_EQ (t.mid, 0) << "switched out, shelves and bell leave the engine's target";
    EXPECT_EQ (t.lf, 0);
    EXPECT_EQ (t.hp, 3);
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

    auto render = [&] (Bound& b, size_t from, size_t len, bool running, bool reset, std::vector<float>& out)
    {
        std::vector<float> l (x.begin() + (long) from, x.begin() + (long) (from + len)), r = l;
        float* io[2] = { l.data(), r.data() };
        b.stage.process (io, 2, (int) len, true, running, reset);
        out = l;
    };
    Bound playing, warmed, cold;
    for (auto* b : { &playing, &warmed, &cold })
    {
        b->set (TesselStage::lf, 2).set (TesselStage::lfGain, 0.8f).set (TesselStage::hp, 1);
        b->stage.prepare (fs, 2);
    }
    std::vector<float> ref, out, tmp;
    const size_t at = 188 * n;   // a whole number of blocks
    for (size_t p = 0; p < at; p += n)
        render (playing, p, n, p > 0, false, tmp);
    render (playing, at, n, true, false, ref);
    render (warmed, 0, n, false, false, tmp);
    render (warmed, at, n, true, true, out);
    EXPECT_EQ (warmed.stage.engine->histPos, 4096 + n) << "the warm-up ran";
    render (cold, 0, n, false, false, tmp);
    cold.stage.engine->reset();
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
    EXPECT_EQ (warmed.stage.engine->histPos, 10);
    std::fill (x.begin(), x.end(), 0.0f);
    render (warmed, 0, n, true, true, out);
    EXPECT_EQ (warmed.stage.engine->histPos, n);
}
