#include "oc/LevelAcc.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>

using namespace rig;

namespace
{
const Audio kNoKey;

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (to - from));
}

double db (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }
} // namespace

// Hosts send any block size, empty ones included: with parameters changing at
// fixed samples (a stereo mode switch among them), every split of the same
// input gives the same output, history and key feed.
TEST (AudioCallback, OutputDoesNotDependOnTheHostBlockSize)
{
    struct Setup { const char* what; Set main, key; int mode; };
    const Setup setups[] = {
        { "stereo", Set::stereo(), Set::stereo(), 0 },
        { "dual", Set::stereo(), Set::stereo(), 1 },
        { "mid/side", Set::stereo(), Set::mono(), 2 },
        { "mono main", Set::mono(), Set::stereo(), 0 },
    };
    const size_t n = 24000;
    const auto in = program (2, n, 0.7);
    const auto key = program (2, n, 0.5, 11);
    const std::vector<Event> events = {
        { 3000, [] (Rig& r) { r.set ("extKey", 1).set ("scHz", 150).set ("scSlope", 2); } },
        { 7000, [] (Rig& r) { r.set ("listen", 1); } },
        { 11000, [] (Rig& r) { r.set ("listen", 0).set ("mix", 0.7f).set ("bellOn", 1).set ("bellDb", 9); } },
        { 13000, [] (Rig& r) { r.set ("stereo", (float) ((r.p->compressor().settings.requestedMode + 1) % 3)); } },
        { 20000, [] (Rig& r) { r.set ("bypass", 1); } },
    };
    const std::vector<std::vector<int>> patterns = {
        { 1 }, { 17 }, { 64 }, { 4096 }, { 0, 3, 700, 1, 0, 129, 2048, 5, 64, 333, 0, 1000, 4096, 17 }
    };
    auto make = [] (const Setup& s)
    {
        auto r = std::make_unique<Rig> (s.main, s.key);
        r->set ("stereo", (float) s.mode).set ("reduction", 0.8f);
        r->p->meters().grRingOn = true;
        r->p->meters().keyRingOn = true;
        return r;
    };
    for (const auto& s : setups)
    {
        auto ref = make (s);
        ASSERT_TRUE (ref->layoutAccepted) << s.what;
        const auto want = ref->render (in, key, { 512 }, events);
        ASSERT_TRUE (allFinite (want));
        for (const auto& blocks : patterns)
        {
            auto r = make (s);
            const auto got = r->render (in, key, blocks, events);
            EXPECT_TRUE (allFinite (got)) << s.what;
            EXPECT_LT (maxDiff (got, want), 1e-6) << s.what << ", first block " << blocks[0];
            EXPECT_EQ (r->p->meters().grRingCount.load(), ref->p->meters().grRingCount.load()) << s.what;
            EXPECT_EQ (r->p->meters().keyRingPos.load(), ref->p->meters().keyRingPos.load()) << s.what;
        }
    }
}

// A switch made through the parameters while a dense signal plays: the
// largest step between samples from the switch on stays within that of the
// same signal rendered steadily in the state before and in the state after.
TEST (AudioCallback, ParameterSwitchesDoNotClick)
{
    using Change = std::function<void (Rig&)>;
    auto to = [] (const char* id, float v) { return Change ([id, v] (Rig& r) { r.set (id, v); }); };
    const Change none = [] (Rig&) {};
    const Change limit = [] (Rig& r) { r.set ("mode", 1).set ("mode2", 1); };
    struct Case { const char* what; Change before, after; };
    const Case cases[] = {
        { "stereo to mid/side", none, to ("stereo", 2) },
        { "dual to stereo", to ("stereo", 1), to ("stereo", 0) },
        { "bypass on", none, to ("bypass", 1) },
        { "bypass off", to ("bypass", 1), to ("bypass", 0) },
        { "compress to limit", none, limit },
        { "limit to compress", limit, [] (Rig& r) { r.set ("mode", 0).set ("mode2", 0); } },
    };
    const size_t n = 19200, t0 = 9600;
    const auto in = program (2, n, 0.8);
    auto render = [&] (const Change& first, std::vector<Event> events)
    {
        Rig r;
        r.set ("reduction", 0.8f);
        first (r);
        return r.render (in, kNoKey, { 256 }, std::move (events));
    };
    for (const auto& k : cases)
    {
        const auto before = render (k.before, {});
        const auto after = render ([&] (Rig& r) { k.before (r); k.after (r); }, {});
        const auto out = render (k.before, { { t0, k.after } });
        for (size_t c = 0; c < 2; ++c)
        {
            const double calm = std::max (maxStep (before[c], t0 - 10, n), maxStep (after[c], t0 - 10, n));
            EXPECT_LT (maxStep (out[c], t0 - 10, n), 1.1 * calm) << k.what << ", channel " << c;
        }
    }
}

// The side chain reaches the compressor from the channels after the main
// ones, with key 1 its first and key 2 its last channel. The main input is
// silent and the external key replaces the internal one, so any gain
// reduction comes from the side chain alone.
TEST (AudioCallback, SideChainRouting)
{
    struct Case
    {
        const char* what;
        Set main, key;
        int mode;
        std::vector<float> keyLevels;
        bool present;
        bool reduces[2];
    };
    const Case cases[] = {
        { "mono main, stereo key on its first channel", Set::mono(), Set::stereo(), 0, { 0.9f, 0.0f }, true, { true, true } },
        { "mono main, stereo key on its second channel", Set::mono(), Set::stereo(), 0, { 0.0f, 0.9f }, true, { false, false } },
        { "mono main, mono key", Set::mono(), Set::mono(), 0, { 0.9f }, true, { true, true } },
        { "dual, mono key feeds both channels", Set::stereo(), Set::mono(), 1, { 0.9f }, true, { true, true } },
        { "dual, stereo key left", Set::stereo(), Set::stereo(), 1, { 0.9f, 0.0f }, true, { true, false } },
        { "dual, stereo key right", Set::stereo(), Set::stereo(), 1, { 0.0f, 0.9f }, true, { false, true } },
        { "dual, side chain present but disabled", Set::stereo(), Set::disabled(), 1, {}, false, { false, false } },
    };
    const size_t n = 24000;
    for (const auto& k : cases)
    {
        Rig r (k.main, k.key);
        ASSERT_TRUE (r.layoutAccepted) << k.what;
        r.set ("stereo", (float) k.mode).set ("reduction", 1.0f).set ("extKey", 1);
        const Audio silent (2, std::vector<float> (n, 0.0f));
        Audio key;
        for (float level : k.keyLevels)
            key.push_back (sine (n, 1000.0, level));

        Audio all;
        r.render (silent, key, { 512 }, {}, &all);
        EXPECT_EQ (r.p->meters().keyPresent.load(), k.present) << k.what;
        const float peak = k.keyLevels.empty() ? 0.0f : *std::max_element (k.keyLevels.begin(), k.keyLevels.end());
        EXPECT_FLOAT_EQ (r.p->meters().keyPeak.load(), peak) << k.what;
        for (int c = 0; c < 2; ++c)
        {
            if (k.reduces[c])
                EXPECT_GT (r.p->meters().grDb[(size_t) c].load(), 3.0f) << k.what << ", channel " << c;
            else
                EXPECT_LT (r.p->meters().grDb[(size_t) c].load(), 0.01f) << k.what << ", channel " << c;
        }
        // The side-chain channels come back silent, never as stale key signal.
        for (size_t c = (size_t) r.mainChannels(); c < all.size(); ++c)
            EXPECT_EQ (*std::max_element (all[c].begin(), all[c].end()), 0.0f) << k.what << ", channel " << c;
    }
}

// Nothing in the callback allocates or locks: prepare, then process in every
// stereo mode and channel layout with mode switches, key filter changes,
// bypass, listen, level match, a reset, empty blocks and both editor feeds.
TEST (AudioCallback, ProcessingNeitherAllocatesNorLocks)
{
    if (! kestra_test::AllocationGuard::counts() || ! kestra_test::LockGuardCounter::counts())
        GTEST_SKIP() << "no counters in a ThreadSanitizer build; the Release build runs this";
    {
        // The counters must see what they count, or the test proves nothing.
        kestra_test::AllocationGuard allocations;
        kestra_test::LockGuardCounter locks;
        static int* volatile sink = nullptr;
        sink = new int (1);
        delete sink;
        std::mutex m;
        m.lock();
        m.unlock();
        juce::CriticalSection cs;
        { const juce::ScopedLock sl (cs); }
        ASSERT_EQ (allocations.count(), 1);
        ASSERT_EQ (locks.count(), 2);
    }

    const size_t n = 48000;
    const auto in = program (2, n, 0.7);
    const auto key = program (2, n, 0.5, 4);
    const std::vector<Event> events = {
        { 2000, [] (Rig& r) { r.set ("scHz", 100).set ("extKey", 1).set ("listen", 1).set ("match", 1); } },
        { 5000, [] (Rig& r) { r.set ("stereo", 2).set ("mix", 0.5f).set ("listen", 0); } },
        { 8000, [] (Rig& r) { r.set ("lsOn", 1).set ("bellOn", 1).set ("hsOn", 1).set ("lpOn", 1).set ("bellHz", 3000)
                                 .set ("scSlope", 2).set ("lpSlope", 2).set ("emph", 9); } },
        { 9000, [] (Rig& r) { r.set ("stereo", 1).set ("bellHz", 300).set ("lpSlope", 0); } },
        { 16000, [] (Rig& r) { r.set ("bypass", 1).set ("mode", 1); } },
        { 30000, [] (Rig& r) { r.p->reset(); r.set ("bypass", 0).set ("stereo", 0); } },
        { 40000, [] (Rig& r) { r.set ("stereo", 2).set ("mode2", 1); } },
    };
    struct Setup { Set main, key; int mode; };
    const Setup setups[] = {
        { Set::stereo(), Set::stereo(), 0 }, { Set::stereo(), Set::mono(), 1 }, { Set::stereo(), Set::disabled(), 2 },
        { Set::mono(), Set::stereo(), 0 }, { Set::mono(), Set::disabled(), 0 },
    };
    for (const auto& s : setups)
    {
        Rig r (s.main, s.key, 256);
        r.set ("stereo", (float) s.mode);
        r.p->meters().grRingOn = true;
        r.p->meters().keyRingOn = true;
        r.countRealTime = true;
        r.render (in, key, { 300, 0, 1, 1024, 77 }, events);
        // Again after a prepare at another rate, the first blocks included.
        r.p->prepareToPlay (96000.0, 128);
        r.render (in, key, { 4096, 0, 128, 5 }, events);
        EXPECT_EQ (r.allocations, 0) << s.main.getDescription() << ", mode " << s.mode;
        EXPECT_EQ (r.locks, 0) << s.main.getDescription() << ", mode " << s.mode;
    }
}

// NaN, infinities and huge values in the main input and the side chain, and
// non-finite raw parameter values, give finite output; once they are gone the
// output returns to what it is without them.
TEST (AudioCallback, BadInputGivesFiniteOutputAndRecovers)
{
    const size_t n = 144000, badFrom = 4800, badTo = 9600;
    const auto clean = program (2, n, 0.7);
    const auto cleanKey = program (2, n, 0.5, 7);
    auto spoil = [&] (Audio a)
    {
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e5f, 1.0e4f };
        for (auto& c : a)
            for (size_t i = badFrom; i < badTo; i += 7)
                c[i] = bad[(i / 7) % 6];
        return a;
    };
    const auto dirty = spoil (clean);
    const auto dirtyKey = spoil (cleanKey);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto breakParams = [&] (int mode) { return std::vector<Event> {
        { badFrom, [nan] (Rig& r) {
              for (auto* id : { "reduction", "gain", "reduction2", "mix", "stereo", "scHz", "scSlope", "bellQ",
                                "extDb", "emph", "lsHz", "mode", "lpSlope" })
                  r.p->state().getRawParameterValue (id)->store (nan);
              r.p->state().getRawParameterValue ("lpHz")->store (std::numeric_limits<float>::infinity());
              r.p->state().getRawParameterValue ("hsDb")->store (-std::numeric_limits<float>::infinity());
          } },
        { badTo, [mode] (Rig& r) {
              r.set ("reduction", 0.8f).set ("gain", 0.3f).set ("reduction2", 0.8f).set ("mix", 1.0f).set ("stereo", (float) mode)
               .set ("scHz", 0.0f).set ("scSlope", 0).set ("bellQ", 1.0f).set ("extDb", 0.0f).set ("emph", 0.0f)
               .set ("lsHz", 100.0f).set ("mode", 0).set ("lpSlope", 1).set ("lpHz", 10000.0f).set ("hsDb", 0.0f);
          } },
    }; };
    for (int mode : { 0, 1, 2 })
    {
        auto make = [mode]
        {
            auto r = std::make_unique<Rig> (Set::stereo(), Set::stereo());
            r->set ("stereo", (float) mode).set ("reduction", 0.8f).set ("gain", 0.3f).set ("reduction2", 0.8f).set ("extKey", 1)
             .set ("hsOn", 1).set ("lpOn", 1);
            return r;
        };
        auto ref = make();
        const auto want = ref->render (clean, cleanKey, { 512 });
        auto r = make();
        const auto got = r->render (dirty, dirtyKey, { 512 }, breakParams (mode));
        EXPECT_TRUE (allFinite (got)) << "mode " << mode;
        EXPECT_LE (r->p->meters().keyPeak.load(), ref->p->meters().keyPeak.load()) << "huge key samples are not a level";
        for (size_t c = 0; c < 2; ++c)
            EXPECT_NEAR (db (rms (got[c], n - 24000, n)), db (rms (want[c], n - 24000, n)), 0.5)
                << "mode " << mode << ", channel " << c;
    }
}

// The first real block after a prepare starts from cleared state, with knob
// values set since the prepare in place at once: whatever ran before leaves
// no trace. A block with no samples or no channels changes nothing, so it does
// not count as that first block.
TEST (AudioCallback, FirstBlockAfterPrepareStartsClean)
{
    const size_t n = 9600;
    const auto loud = program (2, n, 1.0, 5);
    const auto in = program (2, n, 0.6, 9);

    Rig fresh (Set::stereo(), Set::stereo());
    fresh.set ("reduction", 0.9f);
    fresh.p->prepareToPlay (kFs, 512);
    const auto want = fresh.render (in, in, { 512 });

    Rig used (Set::stereo(), Set::stereo());
    used.set ("reduction", 0.3f).set ("stereo", 2);
    used.render (loud, loud, { 512 }, { { 4000, [] (Rig& r) { r.set ("stereo", 0); } } });
    used.p->prepareToPlay (kFs, 512);
    used.set ("reduction", 0.9f);
    used.p->meters().keyPeak.store (0.0f);
    for (auto& w : used.p->meters().levelAcc)
        w.store (0);
    const int history = used.p->meters().grRingCount.load();
    used.p->meters().grRingOn = true;
    used.p->meters().keyPresent = false;

    float data[4][16] = {};
    float* ptrs[4] = { data[0], data[1], data[2], data[3] };
    used.block (ptrs, 4, 0);
    used.block (ptrs, 0, 16);
    EXPECT_FALSE (used.p->meters().keyPresent.load());
    EXPECT_EQ (used.p->meters().levelAcc[0].load(), 0u);
    EXPECT_EQ (used.p->meters().grRingCount.load(), history);

    used.p->meters().grRingOn = false;
    const auto got = used.render (in, in, { 512 });
    EXPECT_EQ (maxDiff (got, want), 0.0);
}

// What the editor reads: gain reduction (0 while bypassed, the history still
// recording), the output level words and the history switch.
TEST (AudioCallback, PublishedMeterValues)
{
    const size_t n = 24000;
    const auto in = program (2, n, 0.9);

    // Level words: the sum of |output| and the sample count, per channel.
    {
        Rig r;
        r.set ("reduction", 0.8f);
        const auto out = r.render (in, kNoKey, { 100, 411, 0, 1024 });
        for (size_t c = 0; c < 2; ++c)
        {
            double sum = 0.0;
            for (float x : out[c])
                sum += std::abs (x);
            const auto level = levelacc::take (r.p->meters().levelAcc[c]);
            EXPECT_NEAR (level.sum, sum, 1e-4 * sum) << c;
            EXPECT_EQ (level.count, (float) n) << c;
            EXPECT_EQ (r.p->meters().levelAcc[c].load(), 0u) << "taking leaves zero";
        }
        EXPECT_GT (r.p->meters().grDb[0].load(), 1.0f);
    }
    // Mono: the second word repeats the first.
    {
        Rig r (Set::mono());
        r.render (in, kNoKey, { 512 });
        EXPECT_EQ (r.p->meters().levelAcc[0].load(), r.p->meters().levelAcc[1].load());
        EXPECT_EQ (r.p->meters().grDb[0].load(), r.p->meters().grDb[1].load());
    }
    // Bypass: grDb reads 0 from the first bypassed block, the history goes on.
    {
        Rig r;
        r.set ("reduction", 0.8f).set ("stereo", 1);
        r.p->meters().grRingOn = true;
        r.render (in, kNoKey, { 512 });
        ASSERT_GT (r.p->meters().grDb[0].load(), 1.0f);
        const int count = r.p->meters().grRingCount.load();

        r.set ("bypass", 1);
        r.render ({ std::vector<float> (in[0].begin(), in[0].begin() + 64), std::vector<float> (in[1].begin(), in[1].begin() + 64) },
                  kNoKey, { 64 });
        EXPECT_EQ (r.p->meters().grDb[0].load(), 0.0f);
        EXPECT_EQ (r.p->meters().grDb[1].load(), 0.0f);

        r.render (in, kNoKey, { 512 });
        const auto& comp = r.p->compressor();
        const int now = comp.meters().grRingCount.load();
        EXPECT_GT (now, count + 90);
        // The history shows the engines fading out, down to no reduction once
        // they only delay the signal.
        EXPECT_GT (comp.meters().grRing[count % oc::StereoComp::kGrRingSize][0], 1.0f);
        EXPECT_EQ (comp.meters().grRing[(now - 1) % oc::StereoComp::kGrRingSize][0], 0.0f);
        EXPECT_EQ (r.p->meters().grDb[0].load(), 0.0f);

        // The host's own bypass takes the same road.
        r.set ("bypass", 0);
        float a[64] = {}, b[64] = {};
        float* ptrs[2] = { a, b };
        juce::AudioBuffer<float> buffer (ptrs, 2, 64);
        r.p->processBlockBypassed (buffer, r.midi);
        EXPECT_EQ (r.p->meters().grDb[0].load(), 0.0f);
    }
    // History switched off: no entries at all.
    {
        Rig r;
        r.p->meters().grRingOn = false;
        r.render (in, kNoKey, { 512 });
        EXPECT_EQ (r.p->meters().grRingCount.load(), 0);
    }
}
