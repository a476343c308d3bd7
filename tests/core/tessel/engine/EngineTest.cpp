#include "tessel/engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using tessel::Engine;
using tessel::Setting;

namespace
{
// Runs the engine as the stage does: a hop tick at every hop boundary, then
// the samples up to the next one, on a two-channel sine pair.
struct Drive
{
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    long t = 0;
    bool perSample = false;
    std::vector<float> out;

    Drive (double fs, const Setting& s) { e->prepare (fs, 2, s); }

    // Calls `each` after every hop tick with the sample time of the tick.
    template <typename F>
    void run (long n, F&& each)
    {
        float l[128], r[128];
        float* ch[2] = { l, r };
        for (long done = 0; done < n;)
        {
            const int into = (int) (e->histPos % e->hop);
            if (into == 0)
            {
                e->hopTick();
                each (t);
            }
            const int len = (int) std::min<long> (n - done, e->hop - into);
            for (int i = 0; i < len; ++i)
            {
                l[i] = (float) (0.3 * std::sin (0.031 * (double) (t + i)));
                r[i] = (float) (0.3 * std::sin (0.017 * (double) (t + i)));
            }
            if (perSample)
                for (int i = 0; i < len; ++i)
                    e->sample (ch, i);
            else
                e->run (ch, 0, len);
            out.insert (out.end(), l, l + len);
            out.insert (out.end(), r, r + len);
            t += len;
            done += len;
        }
    }
    void run (long n) { run (n, [] (long) {}); }
};
} // namespace

// The timings follow the rate: hop, warm-up, its slice per hop, crossfade and
// glide lengths, history size.
TEST (Engine, TimingsFollowTheRate)
{
    struct Case { double fs; int hop; long warm, perHop, xfade, glide, history; };
    const Case cases[] = {
        { 48000.0, 32, 4100, 289, 4704, 960, 8192 },
        { 96000.0, 64, 8199, 406, 9408, 1920, 16384 },
        { 192000.0, 128, 16397, 641, 18816, 3840, 32768 },
    };
    for (const auto& c : cases)
    {
        Engine e;
        e.prepare (c.fs, 2, Setting {});
        EXPECT_EQ (e.hop, c.hop) << c.fs;
        EXPECT_EQ (e.warmLen, c.warm) << c.fs;
        EXPECT_EQ (e.warmPerHop, c.perHop) << c.fs;
        EXPECT_EQ (e.xfadeLen, c.xfade) << c.fs;
        EXPECT_EQ (e.glideLen, c.glide) << c.fs;
        EXPECT_EQ (e.historyMask + 1, c.history) << c.fs;
        EXPECT_EQ (e.curveA.back(), 1.0);
        EXPECT_EQ (e.curveB.back(), 1.0);
        EXPECT_EQ (e.glideCurve.back(), 1.0);
        EXPECT_LT (e.curveA.front(), 1e-6);
        // Curve B holds the new chain silent for the first 9 ms.
        const auto silent = (size_t) std::floor (0.009 * c.fs);
        EXPECT_EQ (e.curveB[silent - 1], 0.0) << c.fs;
        EXPECT_GT (e.curveB[silent + 1], 0.0) << c.fs;
        for (size_t k = 1; k < e.curveA.size(); ++k)
            ASSERT_GE (e.curveA[k], e.curveA[k - 1]);
    }
}

// Turning the mid knob of a designed band: a new chain with a provisional
// design is built within a few hops, warmed for about 16 hops, crossfaded over
// 98 ms with curve A, and later glides over 20 ms to the finished design.
// Switching a filter on uses curve B; a reset with an unchanged target keeps
// the chain, a reset with a new one builds it at once.
TEST (Engine, KnobChangeBuildsWarmsCrossfadesAndGlides)
{
    Setting s;
    s.mid = 3;
    s.hiQ = 1;
    Drive d (48000.0, s);
    d.run (4800);
    EXPECT_TRUE (d.e->chains[d.e->active].finalB);

    s.midGain = 0.8;
    d.e->target = s;
    const long t0 = d.t;
    long built = -1, fading = -1, done = -1, glideFrom = -1, glideTo = -1;
    int state = 0;
    d.run (48000, [&] (long t)
    {
        const auto& e = *d.e;
        if (state == 0 && e.xfState == 1)
        {
            built = t;
            EXPECT_EQ (e.curve, &e.curveA);
        }
        if (state != 2 && e.xfState == 2)
            fading = t;
        if (state == 2 && e.xfState == 0)
            done = t;
        state = e.xfState;
        const bool gliding = e.chains[0].glidingB || e.chains[1].glidingB;
        if (gliding && glideFrom < 0)
            glideFrom = t;
        if (! gliding && glideFrom >= 0 && glideTo < 0)
            glideTo = t;
    });
    ASSERT_GE (built, 0);
    EXPECT_LE (built - t0, 8 * 32) << "the provisional design takes a few hops";
    EXPECT_NEAR ((double) (fading - built), 16 * 32, 2 * 32) << "warm-up";
    EXPECT_NEAR ((double) (done - fading), 4704, 32) << "crossfade";
    ASSERT_GE (glideFrom, 0) << "the finished design glides in";
    EXPECT_NEAR ((double) (glideTo - glideFrom), 960, 32);
    const auto& now = d.e->chains[d.e->active];
    EXPECT_TRUE (now.finalB);
    EXPECT_EQ (now.setting.midGain, 0.8);

    // A high-pass switched on fades in with curve B.
    s.hp = 2;
    d.e->target = s;
    d.run (32 * 10);
    EXPECT_EQ (d.e->curve, &d.e->curveB);
    d.run (48000);

    const int before = d.e->active;
    d.e->reset();
    d.run (32);
    EXPECT_EQ (d.e->active, before) << "the same target keeps its chain after a reset";
    s.lp = 2;
    d.e->target = s;
    d.e->reset();
    d.run (32);
    EXPECT_NE (d.e->active, before) << "a new target is built at once after a reset";
    EXPECT_EQ (d.e->xfState, 0);
    EXPECT_EQ (d.e->chains[d.e->active].setting.lp, 2);
}

// The stretches in which no coefficient moves run filter by filter; through
// builds, warm-ups, crossfades and glides that gives exactly the output of
// the per-sample path.
TEST (Engine, BlockPathEqualsPerSamplePath)
{
    Setting s;
    s.mid = 2;
    s.lf = 1;
    s.lp = 4;
    Drive blocks (48000.0, s), samples (48000.0, s);
    samples.perSample = true;
    for (auto* d : { &blocks, &samples })
    {
        Setting t = s;
        for (int k = 0; k < 6; ++k)
        {
            t.midGain = 0.1 + 0.15 * k;
            t.hp = k % 3;
            d->e->target = t;
            d->run (3000 + 1000 * k);
        }
        d->run (12000);
    }
    ASSERT_EQ (blocks.out.size(), samples.out.size());
    for (size_t i = 0; i < blocks.out.size(); ++i)
        ASSERT_EQ (blocks.out[i], samples.out[i]) << i;
}

// With the equaliser out, the chain runs on the equaliser-out path and holds
// only the high-pass and low-pass filters.
TEST (Engine, EqualiserOutChainHasOnlyTheFilters)
{
    Setting s;
    s.hp = 1;
    s.lp = 3;
    s.lf = 2;
    s.mid = 4;
    s.eqIn = false;
    s.lf = s.mid = 0;   // as the stage posts it
    Engine e;
    e.prepare (48000.0, 1, s);
    const auto& c = e.chains[e.active];
    EXPECT_TRUE (c.useEqOutPath);
    EXPECT_EQ (c.count, 2);
    EXPECT_EQ (c.series[0], &e.bank.hp[1]);
    EXPECT_EQ (c.series[1], &e.bank.pair[0][3]);
}
