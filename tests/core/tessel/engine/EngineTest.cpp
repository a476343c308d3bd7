#include "tessel/engine/Engine.h"

#include "common/Sanitizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using tessel::Engine;
using tessel::KnobBand;
using tessel::Setting;

namespace
{
// Runs the engine as the stage does: a hop tick at every hop boundary, then
// the samples up to the next one, on a two-channel sine pair. With `ahead`,
// the fixed filters run first over stretches of that many samples.
struct Drive
{
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    long t = 0;
    bool perSample = false;
    int ahead = 0;
    std::vector<float> out;   // left and right, sample by sample

    Drive (double fs, const Setting& s) { e->prepare (fs, 2, s); }

    static float left (long t) { return (float) (0.3 * std::sin (0.031 * (double) t)); }
    static float right (long t) { return (float) (0.3 * std::sin (0.017 * (double) t)); }

    // Calls `each` after every hop tick with the sample time of the tick.
    template <typename F>
    void run (long n, F&& each)
    {
        float l[128], r[128];
        float* ch[2] = { l, r };
        for (long done = 0; done < n;)
        {
            if (ahead > 0 && e->histPos >= e->fixedEnd)
            {
                const int m = (int) std::min<long> (ahead, n - done);
                std::vector<float> sl ((size_t) m), sr ((size_t) m);
                for (int i = 0; i < m; ++i)
                {
                    sl[(size_t) i] = left (t + i);
                    sr[(size_t) i] = right (t + i);
                }
                const float* stretch[2] = { sl.data(), sr.data() };
                e->runFixed (stretch, m);
            }
            const int into = (int) (e->histPos % e->hop);
            if (into == 0)
            {
                e->hopTick();
                each (t);
            }
            long len = std::min<long> (n - done, e->hop - into);
            if (ahead > 0)
                len = std::min<long> (len, e->fixedEnd - e->histPos);
            for (int i = 0; i < len; ++i)
            {
                l[i] = left (t + i);
                r[i] = right (t + i);
            }
            if (perSample)
                for (int i = 0; i < len; ++i)
                    e->sample (ch, i);
            else
                e->run (ch, 0, (int) len);
            for (int i = 0; i < len; ++i)
            {
                out.push_back (l[i]);
                out.push_back (r[i]);
            }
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
    EXPECT_TRUE (d.e->chains[d.e->active].band (KnobBand::bell).final);

    s.midGain = 0.8;
    d.e->target = s;
    const long t0 = d.t;
    long built = -1, fading = -1, done = -1, glideFrom = -1, glideTo = -1;
    auto state = Engine::Crossfade::idle;
    d.run (48000, [&] (long t)
    {
        const auto& e = *d.e;
        if (state == Engine::Crossfade::idle && e.crossfade == Engine::Crossfade::warming)
        {
            built = t;
            EXPECT_EQ (e.curve, &e.curveA);
        }
        if (state != Engine::Crossfade::fading && e.crossfade == Engine::Crossfade::fading)
            fading = t;
        if (state == Engine::Crossfade::fading && e.crossfade == Engine::Crossfade::idle)
            done = t;
        state = e.crossfade;
        const bool gliding = e.chains[0].band (KnobBand::bell).gliding || e.chains[1].band (KnobBand::bell).gliding;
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
    EXPECT_TRUE (now.band (KnobBand::bell).final);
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
    EXPECT_EQ (d.e->crossfade, Engine::Crossfade::idle);
    EXPECT_EQ (d.e->chains[d.e->active].setting.lp, 2);
}

// The stretches in which no coefficient moves run filter by filter; through
// builds, warm-ups, crossfades and glides that gives exactly the output of
// the per-sample path, also with the fixed filters run ahead over stretches
// that end inside hops (by the block path and by the per-sample path).
TEST (Engine, BlockPathEqualsPerSamplePath)
{
    Setting s;
    s.mid = 2;
    s.lf = 1;
    s.lp = 4;
    Drive blocks (48000.0, s), samples (48000.0, s), blocksAhead (48000.0, s), samplesAhead (48000.0, s);
    samples.perSample = true;
    blocksAhead.ahead = 1000;
    samplesAhead.perSample = true;
    samplesAhead.ahead = 77;
    for (auto* d : { &blocks, &samples, &blocksAhead, &samplesAhead })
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
    for (const auto* d : { &blocks, &blocksAhead, &samplesAhead })
    {
        ASSERT_EQ (d->out.size(), samples.out.size());
        for (size_t i = 0; i < d->out.size(); ++i)
            ASSERT_EQ (d->out[i], samples.out[i]) << i << ", ahead " << d->ahead;
    }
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

namespace
{
// 0 at t = 0, 1 half a period later, 0 again after a whole period.
double triangle (double t, double period)
{
    const double phase = std::fmod (t / period, 1.0);
    return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
}

// The targets posted, and how long ago the target last had the setting of a
// chain (the same chain of filters, as the engine compares them).
struct TargetHistory
{
    struct Posting { long t; Setting s; };
    std::vector<Posting> postings;

    // Per chain: the setting looked up, whether the target has it now, and
    // when it last left it.
    struct Watch { Setting s; bool looked = false; bool held = false; long leftAt = 0; } watch[2];

    void post (const Setting& s, long t)
    {
        if (! postings.empty() && Engine::sameChain (postings.back().s, s))
            return;
        postings.push_back ({ t, s });
        for (auto& w : watch)
        {
            const bool now = Engine::sameChain (w.s, s);
            if (w.held && ! now)
                w.leftAt = t;
            w.held = now;
        }
    }
    long age (int chain, const Setting& s, long t)
    {
        Watch& w = watch[chain];
        if (! w.looked || ! Engine::sameChain (w.s, s))
        {
            w = { s, true, false, std::numeric_limits<long>::min() / 2 };
            for (size_t i = postings.size(); i-- > 0;)
                if (Engine::sameChain (postings[i].s, s))
                {
                    w.held = i + 1 == postings.size();
                    w.leftAt = w.held ? t : postings[i + 1].t;
                    break;
                }
        }
        return w.held ? 0 : t - w.leftAt;
    }
};
} // namespace

// Targets that keep moving, posted once per block as the stage posts them, in
// blocks of 1 to 8192 samples and blocks of random lengths, at every rate:
// the chain heard most (the outgoing one until the crossfade is half-way)
// always implements a setting the target had a moment ago: within one
// crossfade plus the warm-up and lead of the next. So the sound follows
// however often the target changes. Once the target rests, the engine
// reaches it with finished designs. Continuous knobs (the three gains) and
// stepped ones (bell and shelf frequencies, Hi-Q, high-pass, low-pass) alike.
TEST (Engine, FollowsMovingTargetsAtAnyRhythm)
{
    struct Motion { const char* what; Setting (*at) (double t, long block); };
    const Motion motions[] = {
        { "gains", [] (double t, long) {
              Setting s;
              s.hp = 1; s.lf = 2; s.hf = 2; s.mid = 3; s.hiQ = 1; s.lp = 3;
              s.lfGain = triangle (t, 0.9);
              s.hfGain = triangle (t, 0.7);
              s.midGain = triangle (t, 1.1);
              return s; } },
        { "switches", [] (double, long block) {
              Setting s;
              s.mid = 1 + (int) (block % 6);
              s.hiQ = (int) (block / 3 % 2);
              s.lf = (int) (block / 2 % 5);
              s.hp = (int) (block / 5 % 5);
              s.lp = (int) (block / 7 % 6);
              s.midGain = 0.9;
              s.lfGain = 0.2;
              s.eqIn = block / 11 % 4 != 0;
              if (! s.eqIn)
                  s.lf = s.hf = s.mid = 0;   // as the stage posts it
              return s; } },
    };
    const long kRandom = 0;
    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        if (kestra_test::kSanitized && (fs == 44100.0 || fs == 96000.0))
            continue;
        for (long blockLen : { 1L, 16L, 64L, 333L, 4096L, 8192L, kRandom })
        {
            if (blockLen == 1 && fs > 50000.0)
                continue;   // one-sample blocks once is enough
            for (const auto& m : motions)
            {
                Drive d (fs, m.at (0.0, 0));
                Engine& e = *d.e;
                const long dh = fs <= 50000.0 ? 16 : fs <= 100000.0 ? 24 : 32;
                // A chain is heard most from half-way through its crossfade
                // until half-way through the next one, which starts a
                // crossfade, the lead and a warm-up after its own.
                const long bound = e.xfadeLen * 3 / 2 + (Engine::kLeadHops + 2 * dh + 8) * e.hop;
                const long moving = (long) (1.2 * fs), resting = (long) (0.8 * fs);
                std::mt19937 rng (7);
                std::uniform_int_distribution<long> length (1, 8192);
                TargetHistory history;
                history.post (e.target, 0);
                long block = 0, oldest = 0;
                const std::string where = std::string (m.what) + " at " + std::to_string ((int) fs) + " Hz, blocks of "
                                          + (blockLen == kRandom ? std::string ("random lengths") : std::to_string (blockLen));
                auto check = [&] (long t) {
                    const bool incomingHeardMost = e.crossfade == Engine::Crossfade::fading && 2 * e.xfPos >= e.xfadeLen;
                    const int heard = incomingHeardMost ? 1 - e.active : e.active;
                    oldest = std::max (oldest, history.age (heard, e.chains[heard].setting, t));
                };
                while (d.t < moving)
                {
                    const long n = std::min (blockLen == kRandom ? length (rng) : blockLen, moving - d.t);
                    e.target = m.at ((double) d.t / fs, block++);
                    history.post (e.target, d.t);
                    d.run (n, check);
                }
                EXPECT_LE (oldest, bound) << where;

                const Setting last = e.target;
                long reached = -1;
                d.run (resting, [&] (long t) {
                    const auto& a = e.chains[e.active];
                    const bool there = e.crossfade == Engine::Crossfade::idle && Engine::sameChain (a.setting, last)
                                       && a.bands[0].settled() && a.bands[1].settled();
                    if (there && reached < 0)
                        reached = t - moving;
                    if (! there)
                        reached = -1;
                });
                // At worst the chain of an older value plays out first, then
                // the resting value's chain, whose finished designs glide in
                // by the end of its crossfade or shortly after.
                const long settle = 2 * (e.xfadeLen + (Engine::kLeadHops + dh) * e.hop) + e.glideLen + 16 * e.hop;
                EXPECT_GE (reached, 0) << where << ": the resting target is not reached";
                EXPECT_LE (reached, settle) << where;
            }
        }
    }
}
