/*
 * Tests oc::StereoComp as a whole through the shared harness: output that does not depend on the
 * host's block sizes, switches without clicks, channels kept apart in Dual L/R and Mid/Side, dry
 * and listen signals aligned with the latency, level match learning, recovery from non-finite
 * samples, the meter feeds, and how the cells' charge is handed over at a mode switch. Each test
 * builds fresh compressors with makeComp, usually applies settings before clear(), then renders
 * signals with changes scheduled at fixed samples. Results are checked on the output, the meters,
 * or internal state reached through inside().
 */
#include "StereoCompHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stereo_test;

namespace
{
// One starting configuration shared by the block-size test: a label printed on failure, the
// requested mode, whether the external key signal is rendered with it, and any further settings.
struct Setup
{
    const char* what;
    int mode;
    // When true the test passes the external program to render; otherwise it passes nullptr.
    bool sideChain;
    std::function<void (oc::StereoComp&)> configure;
};

// Built once as a function-local static. Its four entries use modes 0, 1, 2 and 0, so each mode is
// covered at least once.
const std::vector<Setup>& setups ()
{
    static const std::vector<Setup> s = {
        { "stereo", 0, false, [] (oc::StereoComp&) {} },
        { "dual, external key through the high-pass", 1, true, [] (oc::StereoComp& c) {
              c.settings.keyParams.extKey = true;
              c.settings.keyParams.hpHz = 150.0;
              c.settings.keyParams.hpSlope = 24;
          } },
        { "mid/side, listening to the bell", 2, true, [] (oc::StereoComp& c) {
              c.settings.keyParams.bellOn = true;
              c.settings.keyParams.bellDb = 9.0;
              c.settings.listenTarget = 1.0;
          } },
        { "stereo, limit, emphasis and low-pass, mix", 0, true, [] (oc::StereoComp& c) {
              c.settings.limitA = true;
              c.settings.keyParams.emphDb = 6.0;
              c.settings.keyParams.lpOn = true;
              c.settings.keyParams.lpSlope = 6;
              c.settings.mixTarget = 0.6;
          } },
    };
    return s;
}

// The mode and extra settings are applied before clear() so the compressor starts from them. Both
// ring feeds are turned on afterwards so that their counters can be compared between runs.
std::unique_ptr<oc::StereoComp> makeFor (const Setup& s)
{
    auto c = makeComp ();
    c->settings.requestedMode = s.mode;
    s.configure (*c);
    c->clear ();
    c->meters().grRingOn = true;
    c->meters().keyRingOn = true;
    return c;
}
} // namespace

// Hosts send any block size: with settings changing at fixed samples (mode
// switches and their reversal included), every split of the same input must
// give the same output.
TEST (StereoComp, OutputDoesNotDependOnTheBlockSize)
{
    const size_t n = 28800;
    const auto in = program (n, 0.7);
    const auto ext = program (n, 0.4, 11);
    // The mode steps are relative, so they work from any starting mode. From mode 0 they go 0 to 1
    // at 4800, 1 to 2 at 12000, and (2 + 2) % 3 = 1 at 14000, which undoes the last step while its
    // crossfade is still running.
    const std::vector<Event> events = {
        { 4800, [] (oc::StereoComp& c) { c.settings.requestedMode = (c.settings.requestedMode + 1) % 3; } },
        { 6000, [] (oc::StereoComp& c) { c.settings.keyParams.lsOn = true; c.settings.keyParams.lsDb = 6.0; } },
        { 8000, [] (oc::StereoComp& c) { c.settings.listenTarget = 1.0 - c.settings.listenTarget; } },
        { 12000, [] (oc::StereoComp& c) { c.settings.requestedMode = (c.settings.requestedMode + 1) % 3; } },
        { 14000, [] (oc::StereoComp& c) { c.settings.requestedMode = (c.settings.requestedMode + 2) % 3; } },  // back in the crossfade
        { 20000, [] (oc::StereoComp& c) { c.settings.active = false; c.settings.mixTarget = 0.8; } },
        { 24000, [] (oc::StereoComp& c) { c.settings.active = true; } },
    };
    // Covers single samples, an odd size, a power of two, one block longer than most gaps between
    // events, and an irregular list that includes zero-length blocks.
    const std::vector<std::vector<int>> patterns = {
        { 1 }, { 17 }, { 64 }, { 4096 }, { 0, 3, 700, 1, 0, 129, 2048, 5, 64, 333, 0, 1000 }
    };
    for (const auto& s : setups ())
    {
        auto ref = makeFor (s);
        // The reference run uses 512-sample blocks; every pattern is compared with it, with the
        // same events and the same key signal.
        const auto want = render (*ref, in, { 512 }, events, s.sideChain ? &ext : nullptr);
        for (const auto& blocks : patterns)
        {
            auto c = makeFor (s);
            const auto got = render (*c, in, blocks, events, s.sideChain ? &ext : nullptr);
            double worst = 0.0;
            for (size_t i = 0; i < n; ++i)
                worst = std::max ({ worst, (double) std::abs (got.l[i] - want.l[i]),
                                    (double) std::abs (got.r[i] - want.r[i]) });
            // A limit of 1e-6 allows only float rounding differences between splits.
            EXPECT_LT (worst, 1e-6) << s.what << ", first block " << blocks[0];
            // Besides the audio, the split must not change how many history entries were written,
            // where the key ring stands, or which of the two paths ends up active.
            EXPECT_EQ (c->meters().grRingCount.load (), ref->meters().grRingCount.load ()) << s.what;
            EXPECT_EQ (c->meters().keyRingPos.load (), ref->meters().keyRingPos.load ()) << s.what;
            EXPECT_EQ (inside (*c).activePath (), inside (*ref).activePath ()) << s.what;
        }
    }
}

// Every switch while a dense signal plays. The largest step between samples
// around the switch must stay within that of the same signal rendered
// steadily in the state before and in the state after the switch: a level
// change spread over milliseconds passes, a discontinuity does not.
TEST (StereoComp, SwitchesDoNotClick)
{
    using Change = std::function<void (oc::StereoComp&)>;
    // before is applied ahead of clear(), changes are scheduled during the render, and after is
    // the steady state used as the second reference.
    struct Case
    {
        const char* what;
        Change before;
        std::vector<Event> changes;
        Change after;  // the state the changes end in
        bool sideChain;
    };
    // The switch happens halfway through, once the signal and the compressor have settled.
    const size_t n = 19200, t0 = 9600;
    const auto in = program (n, 0.8);
    const auto ext = program (n, 0.6, 5);
    auto mode = [] (int m) { return Change ([m] (oc::StereoComp& c) { c.settings.requestedMode = m; }); };
    // Runs the two changes in order on the same compressor.
    auto both = [] (Change a, Change b) { return Change ([a, b] (oc::StereoComp& c) { a (c); b (c); }); };
    const Change none = [] (oc::StereoComp&) {};
    const Change limit = [] (oc::StereoComp& c) { c.settings.limitA = c.settings.limitB = true; };
    const Change bypass = [] (oc::StereoComp& c) { c.settings.active = false; };
    const Change unbypass = [] (oc::StereoComp& c) { c.settings.active = true; };
    const Change listen = [] (oc::StereoComp& c) { c.settings.listenTarget = 1.0; };
    const Change unlisten = [] (oc::StereoComp& c) { c.settings.listenTarget = 0.0; };
    const Change mixDown = [] (oc::StereoComp& c) { c.settings.mixTarget = 0.2; };
    const Change hpOn = [] (oc::StereoComp& c) { c.settings.keyParams.hpHz = 300.0; };
    const Change hpSteep = [] (oc::StereoComp& c) { c.settings.keyParams.hpSlope = 24; };
    const Change lsOn = [] (oc::StereoComp& c) { c.settings.keyParams.lsOn = true; c.settings.keyParams.lsDb = 12.0; };
    const Change bellOn = [] (oc::StereoComp& c) { c.settings.keyParams.bellOn = true; c.settings.keyParams.bellDb = 12.0; c.settings.keyParams.bellHz = 200.0; };
    const Change hsOn = [] (oc::StereoComp& c) { c.settings.keyParams.hsOn = true; c.settings.keyParams.hsDb = -12.0; };
    const Change lpOn = [] (oc::StereoComp& c) { c.settings.keyParams.lpOn = true; c.settings.keyParams.lpHz = 1000.0; };
    const Change lpSteep = [] (oc::StereoComp& c) { c.settings.keyParams.lpSlope = 24; };
    const Change emph = [] (oc::StereoComp& c) { c.settings.keyParams.emphDb = 12.0; };
    const Change extOn = [] (oc::StereoComp& c) { c.settings.keyParams.extKey = true; c.settings.keyParams.extDb = 12.0; };
    const Change otherKnobs = [] (oc::StereoComp& c) { c.settings.reductionB = 0.4; c.settings.limitB = true; };

    // The two "and back" cases end in none because the mode returns to 0, either 480 samples after
    // the request (still in the wait) or 1920 samples after it (inside the crossfade).
    const std::vector<Case> cases = {
        { "stereo to dual", none, { { t0, mode (1) } }, mode (1), false },
        { "dual to mid/side", mode (1), { { t0, mode (2) } }, mode (2), false },
        { "mid/side to stereo", mode (2), { { t0, mode (0) } }, mode (0), false },
        { "to dual and back in the wait", none, { { t0, mode (1) }, { t0 + 480, mode (0) } }, none, false },
        { "to dual and back in the crossfade", none, { { t0, mode (1) }, { t0 + 1920, mode (0) } }, none, false },
        { "to dual, mid/side in the crossfade", none, { { t0, mode (1) }, { t0 + 1920, mode (2) } }, mode (2), false },
        { "dual with other knobs to stereo", both (mode (1), otherKnobs), { { t0, mode (0) } }, both (mode (0), otherKnobs), false },
        { "compress to limit", none, { { t0, limit } }, limit, false },
        { "bypass on", none, { { t0, bypass } }, bypass, false },
        { "bypass off", bypass, { { t0, unbypass } }, none, false },
        { "listen on", none, { { t0, listen } }, listen, false },
        { "listen off", listen, { { t0, unlisten } }, none, false },
        { "listen in mid/side", mode (2), { { t0, listen } }, both (mode (2), listen), false },
        { "mix down", none, { { t0, mixDown } }, mixDown, false },
        { "high-pass on", none, { { t0, hpOn } }, hpOn, false },
        { "high-pass slope", hpOn, { { t0, hpSteep } }, both (hpOn, hpSteep), false },
        { "low shelf on", none, { { t0, lsOn } }, lsOn, false },
        { "bell on", none, { { t0, bellOn } }, bellOn, false },
        { "high shelf on", none, { { t0, hsOn } }, hsOn, false },
        { "low-pass on", none, { { t0, lpOn } }, lpOn, false },
        { "low-pass slope", lpOn, { { t0, lpSteep } }, both (lpOn, lpSteep), false },
        { "emphasis", none, { { t0, emph } }, emph, false },
        { "external key on", none, { { t0, extOn } }, extOn, true },
    };

    // Renders the same input with one state held throughout and no events. It is the reference for
    // the largest step that the state alone produces.
    auto steady = [&] (const Change& state, bool sideChain) {
        auto c = makeComp ();
        state (*c);
        c->clear ();
        return render (*c, in, { 256 }, {}, sideChain ? &ext : nullptr);
    };
    for (const auto& k : cases)
    {
        const auto before = steady (k.before, k.sideChain);
        const auto after = steady (k.after, k.sideChain);
        auto c = makeComp ();
        k.before (*c);
        c->clear ();
        const auto out = render (*c, in, { 256 }, k.changes, k.sideChain ? &ext : nullptr);

        // The window starts 10 samples before the switch and runs to the end, so it also covers
        // the wait and the crossfade that follow.
        const size_t from = t0 - 10, to = n;
        for (auto ch : { &Signal::l, &Signal::r })
        {
            // The threshold is the larger of the two steady maxima, plus 10%. For steady steps of
            // 0.05 and 0.06, the switched render must stay below 0.066.
            const double calm = std::max (maxStep (before.*ch, from, to), maxStep (after.*ch, from, to));
            EXPECT_LT (maxStep (out.*ch, from, to), 1.1 * calm) << k.what;
        }
    }
}

TEST (StereoComp, MidSideAndDualKeepTheChannelsApart)
{
    const size_t n = 14400;
    {
        // Identical channels: the side is exactly silent, so lane B never reduces.
        auto c = makeComp ();
        c->settings.requestedMode = 2;
        c->clear ();
        const auto in = sine (n, 1000.0, 0.7, 0.7);
        const auto out = render (*c, in, { 512 });
        // Lane B's gain must be exactly 1.0, while lane A's gain must be below 0.9, which is more
        // than about 0.9 dB of reduction.
        EXPECT_EQ (inside (*c).activePathRef ().engine.lastGain[1], 1.0);
        EXPECT_LT (inside (*c).activePathRef ().engine.lastGain[0], 0.9);
        // Only the mid is reduced, so identical inputs must give bit-identical outputs.
        EXPECT_EQ (out.l, out.r);
        // The published reduction for lane B must read exactly 0 dB as well.
        EXPECT_EQ (c->gainReductionDb (1), 0.0);
    }
    {
        // A silent right channel in Dual L/R: only the left is compressed.
        auto c = makeComp ();
        c->settings.requestedMode = 1;
        c->clear ();
        const auto in = sine (n, 1000.0, 0.7, 0.0);
        const auto out = render (*c, in, { 512 });
        EXPECT_EQ (inside (*c).activePathRef ().engine.lastGain[1], 1.0);
        EXPECT_LT (inside (*c).activePathRef ().engine.lastGain[0], 0.9);
        // Every output sample of the silent channel must be exactly zero.
        for (float v : out.r)
            ASSERT_EQ (v, 0.0f);
        // The last 4800 samples of the left channel must still carry signal, so lane A compresses
        // it rather than muting it.
        EXPECT_GT (rms (out.l, n - 4800, n), 0.005);
    }
}

// Mix 0 gives the dry signal and full listen the key, both delayed exactly
// like the compressed signal, in every mode.
TEST (StereoComp, MixAndListenAreAlignedWithTheEngines)
{
    const size_t n = 4800;
    const auto in = program (n, 0.6);
    // The first three cases use mix 0 in each mode and expect the dry signal. The last three use
    // full listen and expect the key, which equals the input because no key filter is set. With
    // full listen, the 0.3 mix does not change the result.
    struct Case { int mode; double mix, listen; };
    for (const auto k : { Case { 0, 0.0, 0.0 }, Case { 1, 0.0, 0.0 }, Case { 2, 0.0, 0.0 },
                          Case { 0, 1.0, 1.0 }, Case { 1, 0.3, 1.0 }, Case { 2, 1.0, 1.0 } })
    {
        auto c = makeComp ();
        c->settings.requestedMode = k.mode;
        c->settings.mixTarget = k.mix;
        c->settings.listenTarget = k.listen;
        c->clear ();
        const auto out = render (*c, in, { 100 });
        // The latency is read after rendering, and the first lat output samples have no input to
        // compare with, so they are skipped.
        const size_t lat = (size_t) c->latencySamples ();
        double worst = 0.0;
        for (size_t i = lat; i < n; ++i)
            worst = std::max ({ worst, (double) std::abs (out.l[i] - in.l[i - lat]),
                                (double) std::abs (out.r[i] - in.r[i - lat]) });
        EXPECT_LT (worst, 1e-6) << k.mode << " " << k.mix << " " << k.listen;
    }
}

TEST (StereoComp, LevelMatchLearnsFromSoundAndScalesTheBypass)
{
    auto c = makeComp ();
    c->settings.reductionA = 0.9;
    c->settings.gainA = 0.3;
    c->settings.match = true;
    c->clear ();

    const size_t second = 48000;
    const auto tone = sine (2 * second, 1000.0, 0.5, 0.5);
    Signal first { std::vector<float> (tone.l.begin (), tone.l.begin () + 47999),
                   std::vector<float> (tone.r.begin (), tone.r.begin () + 47999) };
    // Five windows are skipped after a restart, and five more averaged.
    auto out = render (*c, first, { 480 });
    EXPECT_FALSE (inside (*c).learned ());
    Signal one { { tone.l[47999] }, { tone.r[47999] } };
    render (*c, one, { 1 });
    EXPECT_TRUE (inside (*c).learned ());
    EXPECT_TRUE (c->meters().matchPublishedFlag.load ());
    // The published value must equal the internal value after rounding to float.
    EXPECT_FLOAT_EQ (c->meters().matchPublished.load (), (float) inside (*c).matchDb ());
    // A steady tone is weighted alike on both sides, so the learned
    // difference is the plain level difference.
    EXPECT_NEAR (inside (*c).matchDb (), db (rms (out.l, 38400, 47999) / rms (first.l, 38400, 47999)), 0.2);
    const double learnedDb = inside (*c).matchDb ();
    // A difference of more than 1 dB keeps the scaling check below meaningful, because a gain near
    // 1 would pass trivially.
    EXPECT_GT (std::abs (learnedDb), 1.0);

    // Silence, however long, leaves it alone, even after a setting change.
    const Signal quiet = sine (2 * second, 1000.0, 0.0005, 0.0005);
    // An amplitude of 0.0005 is about -66 dBFS. The gainA change at sample 1000 must not start a
    // new learning pass that then settles on silence.
    render (*c, quiet, { 512 }, { { 1000, [] (oc::StereoComp& s) { s.settings.gainA = 0.35; } } });
    EXPECT_EQ (inside (*c).matchDb (), learnedDb);

    // Bypassed without MATCH: the delayed dry signal.
    c->settings.gainA = 0.3;
    c->settings.match = false;
    c->settings.active = false;
    const auto tone2 = sine (second, 1000.0, 0.5, 0.5);
    // MATCH is off at the start and turned on at sample 24000 while bypass stays active.
    const auto byp = render (*c, tone2, { 256 }, { { 24000, [] (oc::StereoComp& s) { s.settings.match = true; } } });
    const size_t lat = (size_t) c->latencySamples ();
    // The check starts at 14400, well after bypass was set, and stops where MATCH turns on.
    for (size_t i = 14400; i < 24000; ++i)
        ASSERT_NEAR (byp.l[i], tone2.l[i - lat], 1e-6);
    // MATCH on: the gain fades in linearly over 10 ms, then stays.
    const double g = std::pow (10.0, learnedDb / 20.0);
    double worst = 0.0;
    for (size_t i = 24000; i < second; ++i)
    {
        // w rises from 1/480 at sample 24000 to 1 at sample 24479 and then stays at 1. For a
        // learned -6 dB, g is about 0.501, and halfway through the fade the expected factor is
        // about 0.75.
        const double w = std::min (1.0, (double) (i - 24000 + 1) / 480.0);
        worst = std::max (worst, std::abs (byp.l[i] - tone2.l[i - lat] * (1.0 + (g - 1.0) * w)));
    }
    EXPECT_LT (worst, 1e-5);
}

TEST (StereoComp, LevelMatchIgnoresSilence)
{
    auto c = makeComp ();
    c->settings.match = true;
    c->clear ();
    render (*c, sine (96000, 1000.0, 0.0005, 0.0005), { 512 });
    EXPECT_FALSE (inside (*c).learned ());
    // No analysis window may have been counted and nothing published, not just the final flag left
    // unset.
    EXPECT_EQ (inside (*c).avgCount (), 0);
    EXPECT_FALSE (c->meters().matchPublishedFlag.load ());
}

TEST (StereoComp, BadSamplesGiveFiniteOutputAndRecover)
{
    const size_t n = 48000;
    const auto in = program (n, 0.6);
    const auto ext = program (n, 0.6, 9);
    // NaN, both infinities, an overflow-scale value, and a large finite value.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN (), std::numeric_limits<float>::infinity (),
                          -std::numeric_limits<float>::infinity (), 1e30f, 20000.0f };
    // Takes the signal by value and returns a spoiled copy. Two hundred samples, seven apart from
    // 4800, alternate between left (even k) and right (odd k), cycling through the five bad
    // values. Over every ten samples, each bad value lands once on each channel.
    auto spoil = [&] (Signal s) {
        for (size_t k = 0; k < 200; ++k)
        {
            const size_t i = 4800 + k * 7;
            (k % 2 == 0 ? s.l : s.r)[i] = bad[k % 5];
        }
        return s;
    };
    const auto badIn = spoil (in);
    const auto badExt = spoil (ext);
    for (int mode : { 0, 1, 2 })
    {
        for (bool extKey : { false, true })
        {
            // Both instances get identical settings, with the bell filter and level match on, so
            // that the key filter and the match meter also see the bad samples.
            auto setup = [&] (oc::StereoComp& c) {
                c.settings.requestedMode = mode;
                c.settings.keyParams.extKey = extKey;
                c.settings.keyParams.bellOn = true;
                c.settings.listenTarget = 0.0;
                c.settings.match = true;
                c.clear ();
            };
            auto a = makeComp ();
            setup (*a);
            // The clean run is also given the external key, so that the two runs differ only in
            // the spoiled samples.
            const auto clean = render (*a, in, { 512 }, {}, &ext);
            auto b = makeComp ();
            setup (*b);
            const auto out = render (*b, badIn, { 512 }, {}, &badExt);
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (out.l[i]) && std::isfinite (out.r[i])) << mode << " at " << i;
            // A second later it sounds as if nothing had happened.
            EXPECT_NEAR (db (rms (out.l, n - 4800, n)), db (rms (clean.l, n - 4800, n)), 0.5) << mode;
            // Over the last 4800 samples, each channel must be within 0.5 dB of the clean run.
            EXPECT_NEAR (db (rms (out.r, n - 4800, n)), db (rms (clean.r, n - 4800, n)), 0.5) << mode;
        }
    }
}

TEST (StereoComp, FeedsTheKeySpectrumAndTheHistory)
{
    auto c = makeComp ();
    c->meters().keyRingOn = true;
    const auto in = program (9000, 0.5);
    render (*c, in, { 333 });
    // The ring position advances one step per sample and wraps at kKeyRingSize.
    EXPECT_EQ (c->meters().keyRingPos.load (), 9000 % oc::StereoComp::kKeyRingSize);
    // With no key filters set in stereo, each stored key sample is the average of the left and
    // right inputs.
    for (size_t i = 8000; i < 9000; ++i)
        ASSERT_FLOAT_EQ (c->meters().keyRing[i % oc::StereoComp::kKeyRingSize], 0.5f * (in.l[i] + in.r[i]));
    // With the gain reduction ring off, nothing is counted.
    EXPECT_EQ (c->meters().grRingCount.load (), 0);

    c->meters().grRingOn = true;
    render (*c, in, { 333 });
    // Only the second render counts, giving one entry per full grHop samples out of 9000.
    EXPECT_EQ (c->meters().grRingCount.load (), 9000 / c->meters().grHop);
    // Entries hold the gain reduction in dB, never negative.
    for (int i = 0; i < c->meters().grRingCount.load (); ++i)
        EXPECT_GE (c->meters().grRing[i][0], 0.0f);

    // One channel: the key goes in as it is and the mode stays stereo.
    auto m = makeComp (1);
    m->meters().keyRingOn = true;
    m->settings.requestedMode = 2;
    Signal mono { in.l, in.l };
    render (*m, mono, { 64 });
    EXPECT_EQ (inside (*m).activePathRef ().mode, 0);
    EXPECT_EQ (inside (*m).switchState (), 0);
    EXPECT_FLOAT_EQ (m->meters().keyRing[5000], in.l[5000]);
}

// A mode switch hands the cells' charge to the new engine, so the new path
// does not start from an unlit cell and pump when it is faded in.
TEST (StereoComp, ModeSwitchCarriesTheCellsOver)
{
    // The right channel is much louder (0.8 against 0.3), so in Dual L/R the right lane reduces
    // more.
    const auto loudRight = sine (24000, 1000.0, 0.3, 0.8);
    // Renders 24000 samples so the cells are charged before a switch is started by hand.
    auto settle = [&] (int mode, std::function<void (oc::StereoComp&)> knobs) {
        auto c = makeComp ();
        c->settings.requestedMode = mode;
        knobs (*c);
        c->clear ();
        render (*c, loudRight, { 512 });
        return c;
    };
    auto none = [] (oc::StereoComp&) {};

    {
        // Stereo to Dual L/R with equal knob sets: both lanes take the
        // linked cell.
        auto c = settle (0, none);
        // Copied before start(), because start() loads the standby path.
        const oc::Cell old = inside (*c).activePathRef ().engine.cell (0);
        ASSERT_GT (old.u, 0.0);
        inside (*c).start (1);
        // The path being loaded is the one that is not active, 1 - activePath().
        const auto& nw = inside (*c).paths ()[1 - inside (*c).activePath ()];
        EXPECT_EQ (nw.engine.cell (0).u, old.u);
        EXPECT_EQ (nw.engine.cell (1).v, old.v);
        // With equal knob sets, neither lane learns.
        EXPECT_FALSE (inside (*c).learnA () || inside (*c).learnB ());
    }
    {
        // Dual L/R to Stereo: the louder right channel's lane reduces more
        // and lends its cell to both cells of the linked engine.
        auto c = settle (1, none);
        const auto& old = inside (*c).activePathRef ();
        // Precondition: the right lane's gain is lower, so it is the louder lane chosen as the
        // source.
        ASSERT_LT (old.engine.lastGain[1], old.engine.lastGain[0]);
        const oc::Cell src = old.engine.cell (1);
        inside (*c).start (0);
        const auto& nw = inside (*c).paths ()[1 - inside (*c).activePath ()];
        EXPECT_EQ (nw.engine.cell (0).u, src.u);
        EXPECT_EQ (nw.engine.cell (1).u, src.u);
    }
    {
        // Dual L/R to Mid/Side: mid from the lane that reduces more, side
        // never copied but given the slow charge when the wait ends.
        auto c = settle (1, none);
        const oc::Cell src = inside (*c).activePathRef ().engine.cell (1);
        inside (*c).start (2);
        const int standby = 1 - inside (*c).activePath ();
        EXPECT_EQ (inside (*c).paths ()[standby].engine.cell (0).u, src.u);
        // The side cell starts empty, lane B is set to learn, and srcB records 0 as its source
        // index.
        EXPECT_EQ (inside (*c).paths ()[standby].engine.cell (1).u, 0.0);
        EXPECT_TRUE (inside (*c).learnB ());
        EXPECT_EQ (inside (*c).srcB (), 0);
    }
    {
        // Stereo to Dual L/R with a different second knob set: lane B
        // learns. After exactly the wait it holds at least its share of the
        // source's slow state, and the crossfade has not begun.
        auto c = settle (0, [] (oc::StereoComp& s) { s.settings.reductionB = 0.5; });
        c->settings.requestedMode = 1;
        const auto more = sine ((size_t) inside (*c).waitLen (), 1000.0, 0.3, 0.8);
        Signal tail = more;
        // A zero-length block takes up the mode request without processing audio, which enters the
        // wait.
        c->beginBlock (0);
        ASSERT_EQ (inside (*c).switchState (), oc::ModeSwitch::waiting);
        EXPECT_TRUE (inside (*c).learnB ());
        EXPECT_FALSE (inside (*c).learnA ());
        float* io[2] = { tail.l.data (), tail.r.data () };
        // Processing exactly waitLen samples must end the wait and start the crossfade at count 0,
        // with learning finished.
        c->processBlock (io, inside (*c).waitLen ());
        EXPECT_EQ (inside (*c).switchState (), oc::ModeSwitch::crossfading);
        EXPECT_EQ (inside (*c).fadeCount (), 0);
        EXPECT_FALSE (inside (*c).learnB ());
        const oc::Cell& src = inside (*c).activePathRef ().engine.cell (0);
        const oc::Cell& got = inside (*c).paths ()[1 - inside (*c).activePath ()].engine.cell (1);
        // k is the share of the source's fast state that lane B reached, capped at 1. The slow
        // state v and each trap entry must be at least that share of the source's values.
        const double k = std::min (1.0, got.u / src.u);
        EXPECT_GT (k, 0.0);
        EXPECT_GE (got.v, k * src.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE (got.trap[i], k * src.trap[i]);
    }
}
