#include "ProcessorDriver.h"
#include "ProcessorRig.h"
#include "tessel/Analog.h"
#include "tessel/model/BaryRows.h"

#include <gtest/gtest.h>

#include <complex>
#include <thread>

using namespace rig;

namespace
{
const Audio kNoKey;
constexpr double kTwoPi = 6.283185307179586;

// The equaliser's settings as parameter values (plain), neutral by default.
struct Eq
{
    const char* what;
    int hp = 0, lp = 5, lf = 0, hf = 0, mid = 0, hiQ = 1;
    float lfGain = 0.5f, hfGain = 0.5f, midGain = 0.5f;
    bool eqIn = true, filtIn = true;

    void apply (Rig& r) const
    {
        r.set ("tsHp", (float) hp).set ("tsLp", (float) lp).set ("tsLf", (float) lf).set ("tsHf", (float) hf)
         .set ("tsMid", (float) mid).set ("tsHiQ", (float) hiQ).set ("tsLfGain", lfGain).set ("tsHfGain", hfGain)
         .set ("tsMidGain", midGain).set ("tsEqIn", eqIn ? 1.0f : 0.0f).set ("tsFiltIn", filtIn ? 1.0f : 0.0f);
    }

    // The product of the analog responses of the stage's chain at f.
    std::complex<double> analog (double f) const
    {
        using namespace tessel;
        const int h = filtIn ? hp : 0, l = filtIn ? lp : 5;
        std::complex<double> H = fixedSection (0, 0).H (f);
        if (! eqIn)
            H *= fixedSection (6, 6).H (f);
        if (h >= 1)
            H *= bary (1, model::kHighPass[(size_t) h], 0.5, 0.5).H (f);
        if (eqIn)
        {
            const auto& shelf = model::kNetR[(size_t) (h * 20 + lf * 4 + hf)];
            if (shelf.n > 0)
                H *= bary (2, shelf, lfGain, hfGain).H (f);
            if (mid >= 1)
                H *= bary (3, model::kMid[(size_t) (hiQ * 6 + mid - 1)], midGain, 0.5).H (f);
        }
        if (l <= 4)
            H *= h == 0 ? fixedSection (4, l + 1).H (f) : bary (5, model::kPair[(size_t) ((h - 1) * 5 + l)], 0.5, 0.5).H (f);
        return H;
    }
};

std::complex<double> dft (const std::vector<float>& x, size_t from, double f, double fs)
{
    std::complex<double> sum = 0.0, w = 1.0;
    const auto step = std::polar (1.0, -kTwoPi * f / fs);
    for (size_t i = from; i < x.size(); ++i)
    {
        sum += (double) x[i] * w;
        w *= step;
    }
    return sum;
}

double db (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }

// An impulse after `settle` samples of silence, rendered through a fresh
// processor at fs with the compressor at no reduction.
std::vector<float> impulseResponse (double fs, const Eq* eq, size_t settle, size_t len)
{
    Rig r (Set::stereo(), Set::disabled(), 512, fs);
    r.set ("reduction", 0.0f);
    if (eq != nullptr)
        eq->apply (r);
    else
        r.set ("tsOn", 0.0f);
    Audio in (2, std::vector<float> (settle + len, 0.0f));
    in[0][settle] = in[1][settle] = 0.01f;
    return r.render (in, kNoKey, { 512 })[0];
}
} // namespace

// With the stage on, its response measured through the processor (against the
// same processor with the stage off, so the compressor's own response divides
// out) is the product of the analog responses of its chain, within 0.5 dB from
// 20 Hz to 20 kHz wherever that is above -20 dB, for every switch position and
// the knobs' extremes and centres, at three rates.
TEST (EqualiserStage, ResponseMatchesTheAnalogModel)
{
    std::vector<Eq> cases = {
        { "neutral" }, { "equaliser out", 0, 5, 2, 2, 3, 1, 1, 1, 1, false },
        { "filters switched out", 3, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, true, false },
    };
    for (int h = 1; h <= 4; ++h)
        cases.push_back ({ "high-pass", h });
    for (int l = 0; l <= 4; ++l)
    {
        cases.push_back ({ "low-pass", 0, l });
        cases.push_back ({ "pair", 1 + l % 4, l });
    }
    const float gains[] = { 0.0f, 1.0f, 0.5f };
    for (int lf = 1; lf <= 4; ++lf)
        cases.push_back ({ "low shelf", 0, 5, lf, 0, 0, 1, gains[lf % 3] });
    for (int hf = 1; hf <= 3; ++hf)
        cases.push_back ({ "high shelf", 0, 5, 0, hf, 0, 1, 0.5f, gains[hf % 3] });
    for (int mid = 1; mid <= 6; ++mid)
        for (int q = 0; q <= 1; ++q)
            cases.push_back ({ "bell", 0, 5, 0, 0, mid, q, 0.5f, 0.5f, gains[(mid + q) % 3] });
    cases.push_back ({ "both shelves, high-pass", 2, 5, 1, 3, 0, 1, 1.0f, 0.0f });
    cases.push_back ({ "everything", 4, 3, 4, 1, 2, 0, 0.0f, 1.0f, 1.0f });

    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        const size_t settle = (size_t) (0.5 * fs), len = fs > 50000.0 ? 131072 : 65536;
        const auto off = impulseResponse (fs, nullptr, settle, len);
        std::vector<double> freqs;
        for (double f = 20.0; f <= 20000.0; f *= 1.19)
            freqs.push_back (f);
        freqs.push_back (20000.0);
        std::vector<std::complex<double>> ref;
        for (double f : freqs)
            ref.push_back (dft (off, settle, f, fs));

        for (const auto& c : cases)
        {
            const auto on = impulseResponse (fs, &c, settle, len);
            double worst = 0.0, at = 0.0;
            for (size_t k = 0; k < freqs.size(); ++k)
            {
                const double want = db (c.analog (freqs[k]));
                if (want <= -20.0)
                    continue;
                const double err = std::abs (db (dft (on, settle, freqs[k], fs) / ref[k]) - want);
                if (err > worst)
                {
                    worst = err;
                    at = freqs[k];
                }
            }
            EXPECT_LT (worst, 0.5) << c.what << " hp " << c.hp << " lp " << c.lp << " lf " << c.lf << " hf " << c.hf
                                   << " mid " << c.mid << "/" << c.hiQ << " at " << fs << " Hz: worst at " << at << " Hz";
        }
    }
}

namespace
{
using Change = std::function<void (Rig&)>;

Change to (std::initializer_list<std::pair<const char*, float>> values)
{
    std::vector<std::pair<const char*, float>> v (values);
    return [v] (Rig& r) { for (auto& [id, x] : v) r.set (id, x); };
}

// Events that move a knob from `from` to `to` over one second, a host's
// automation step every 256 samples.
std::vector<Event> sweep (const char* id, float from, float to, size_t t0, double fs)
{
    std::vector<Event> e;
    const auto n = (size_t) fs;
    for (size_t t = 0; t <= n; t += 256)
    {
        const float x = from + (to - from) * (float) t / (float) n;
        e.push_back ({ t0 + t, [id, x] (Rig& r) { r.set (id, x); } });
    }
    return e;
}
} // namespace

// Sweeping each knob end to end over a second, stepping each switch, and
// toggling EQ IN, FILTER IN, ON and PHASE while a dense signal plays: the
// largest step between samples from the change on stays within that of the
// same signal rendered steadily in the state before and in the state after
// (for a sweep, also half-way). The compressor does not compress here, so
// that its own gain riding on the level does not mask or pose as a click.
TEST (EqualiserStage, KnobSweepsAndSwitchesDoNotClick)
{
    struct Case { const char* what; Change before, after; const char* knob; };
    const Change none = [] (Rig&) {};
    const Case cases[] = {
        { "low gain sweep", to ({ { "tsLf", 2 }, { "tsLfGain", 0 } }), to ({ { "tsLfGain", 1 } }), "tsLfGain" },
        { "high gain sweep", to ({ { "tsHf", 3 }, { "tsHfGain", 1 } }), to ({ { "tsHfGain", 0 } }), "tsHfGain" },
        { "mid gain sweep", to ({ { "tsMid", 2 }, { "tsMidGain", 0 } }), to ({ { "tsMidGain", 1 } }), "tsMidGain" },
        { "low shelf on", none, to ({ { "tsLf", 1 }, { "tsLfGain", 1 } }), nullptr },
        { "high shelf frequency", to ({ { "tsHf", 1 } }), to ({ { "tsHf", 3 } }), nullptr },
        { "bell on", none, to ({ { "tsMid", 1 }, { "tsMidGain", 1 } }), nullptr },
        { "Hi-Q off", to ({ { "tsMid", 2 }, { "tsMidGain", 1 } }), to ({ { "tsHiQ", 0 } }), nullptr },
        { "high-pass on", none, to ({ { "tsHp", 3 } }), nullptr },
        { "low-pass on", none, to ({ { "tsLp", 0 } }), nullptr },
        { "EQ IN off", to ({ { "tsLf", 3 }, { "tsLfGain", 1 } }), to ({ { "tsEqIn", 0 } }), nullptr },
        { "FILTER IN off", to ({ { "tsHp", 2 }, { "tsLp", 1 } }), to ({ { "tsFiltIn", 0 } }), nullptr },
        { "stage off", to ({ { "tsLf", 2 }, { "tsLfGain", 1 } }), to ({ { "tsOn", 0 } }), nullptr },
        { "stage on", to ({ { "tsOn", 0 } }), to ({ { "tsOn", 1 } }), nullptr },
        { "phase", none, to ({ { "tsPhase", 1 } }), nullptr },
    };
    for (double fs : { 48000.0, 96000.0 })
    {
        const size_t t0 = (size_t) (0.3 * fs), n = (size_t) (1.8 * fs);
        const auto in = program (2, n, 0.8);
        auto render = [&] (const Change& first, std::vector<Event> events)
        {
            Rig r (Set::stereo(), Set::disabled(), 256, fs);
            r.set ("reduction", 0.0f);
            first (r);
            return r.render (in, kNoKey, { 256 }, std::move (events));
        };
        for (const auto& k : cases)
        {
            std::vector<Audio> steady = { render (k.before, {}), render ([&] (Rig& r) { k.before (r); k.after (r); }, {}) };
            std::vector<Event> events;
            if (k.knob != nullptr)
            {
                const auto* p = k.knob;
                Rig probe;
                k.before (probe);
                const float from = driver::plain (*probe.p, p);
                k.after (probe);
                const float end = driver::plain (*probe.p, p);
                events = sweep (p, from, end, t0, fs);
                steady.push_back (render ([&] (Rig& r) { k.before (r); r.set (p, 0.5f * (from + end)); }, {}));
            }
            else
                events = { { t0, k.after } };
            const auto out = render (k.before, events);
            for (size_t c = 0; c < 2; ++c)
            {
                double calm = 0.0;
                for (const auto& s : steady)
                    calm = std::max (calm, maxStep (s[c], t0 - 10, n));
                EXPECT_LT (maxStep (out[c], t0 - 10, n), 1.1 * calm) << k.what << " at " << fs << ", channel " << c;
            }
        }
    }
}

// Parameters changing at fixed samples, knobs automated among them: every
// split of the input into host blocks gives the same output.
TEST (EqualiserStage, OutputDoesNotDependOnTheHostBlockSize)
{
    const size_t n = 36000;
    const auto in = program (2, n, 0.7);
    std::vector<Event> events = {
        { 1000, to ({ { "tsMid", 3 }, { "tsLf", 2 }, { "tsLfGain", 0.8f } }) },
        { 9000, to ({ { "tsHp", 2 } }) },
        { 16000, to ({ { "tsEqIn", 0 } }) },
        { 21000, to ({ { "tsEqIn", 1 }, { "tsPhase", 1 } }) },
        { 26000, to ({ { "tsOn", 0 } }) },
        { 31000, to ({ { "tsOn", 1 } }) },
    };
    for (size_t t = 3000; t < 8000; t += 100)
        events.push_back ({ t, to ({ { "tsMidGain", (float) (t - 3000) / 5000.0f } }) });
    std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.at < b.at; });
    auto make = []
    {
        auto r = std::make_unique<Rig>();
        r->set ("reduction", 0.8f);
        return r;
    };
    const auto want = make()->render (in, kNoKey, { 512 }, events);
    ASSERT_TRUE (allFinite (want));
    const std::vector<std::vector<int>> patterns = { { 1 }, { 17 }, { 64 }, { 4096 }, { 0, 3, 700, 1, 0, 129, 2048, 5, 64, 333, 1000, 4096, 17 } };
    for (const auto& blocks : patterns)
        EXPECT_LT (maxDiff (make()->render (in, kNoKey, blocks, events), want), 1e-6) << "first block " << blocks[0];
}

// While knobs sweep and chains are rebuilt, the audio thread neither allocates
// nor takes a lock, at every rate.
TEST (EqualiserStage, SweepingNeitherAllocatesNorLocks)
{
    for (double fs : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        Rig r (Set::stereo(), Set::disabled(), 512, fs);
        to ({ { "tsMid", 4 }, { "tsLf", 1 }, { "tsHf", 2 }, { "tsHp", 1 }, { "tsLp", 2 } }) (r);
        r.render (program (2, 4096), kNoKey, { 512 });
        auto events = sweep ("tsMidGain", 0.0f, 1.0f, 0, fs / 4);
        for (auto& e : sweep ("tsLfGain", 1.0f, 0.0f, 0, fs / 3))
            events.push_back (e);
        events.push_back ({ 3000, to ({ { "tsHp", 3 }, { "tsEqIn", 0 } }) });
        events.push_back ({ 7000, to ({ { "tsEqIn", 1 } }) });
        std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.at < b.at; });
        r.countRealTime = true;
        r.render (program (2, (size_t) (fs / 2)), kNoKey, { 64, 512, 1000 }, events);
        EXPECT_EQ (r.allocations, 0) << fs;
        EXPECT_EQ (r.locks, 0) << fs;
    }
}

// A reset during playback warms the engine with a synthetic past of the
// incoming block (4096 samples run before it); a 10-sample block or a silent
// one does not.
TEST (EqualiserStage, ResetDuringPlaybackWarmsTheEngine)
{
    struct Case { const char* what; int block; float level; bool warms; };
    const Case cases[] = { { "512 samples", 512, 0.5f, true }, { "10 samples", 10, 0.5f, false }, { "silence", 512, 0.0f, false } };
    for (const auto& c : cases)
    {
        Rig r;
        r.set ("tsLf", 2);
        r.render (program (2, 4800), kNoKey, { 480 });
        r.p->reset();
        auto in = program (2, (size_t) c.block, c.level);
        r.render (in, kNoKey, { c.block });
        EXPECT_EQ (r.p->tesselStage().engine->histPos, c.block + (c.warms ? 4096 : 0)) << c.what;
    }
}

// Loading a state with many changes asks for designs once, at the end of the
// load, and not at all when audio ran in the last 100 ms; while idle only the
// equaliser's own knobs ask. A saved state restores the same sound.
TEST (EqualiserStage, StateLoadsAskOnceAndRestoreTheSound)
{
    Rig a;
    to ({ { "tsMid", 5 }, { "tsMidGain", 0.9f }, { "tsLf", 3 }, { "tsLfGain", 0.2f }, { "tsHp", 1 }, { "tsPhase", 1 } }) (a);
    const auto saved = driver::save (*a.p);

    Rig b;
    const int before = b.p->tesselStage().requests.load();
    driver::load (*b.p, saved);
    EXPECT_EQ (b.p->tesselStage().requests.load(), before + 1) << "idle: one request for the whole load";

    const auto in = program (2, 24000);
    const auto want = a.render (in, kNoKey, { 512 });
    const auto got = b.render (in, kNoKey, { 512 });
    EXPECT_LT (maxDiff (got, want), 1e-6);

    const int playing = b.p->tesselStage().requests.load();
    driver::load (*b.p, saved);
    driver::setPlain (*b.p, "tsMidGain", 0.3f);
    EXPECT_EQ (b.p->tesselStage().requests.load(), playing) << "audio ran just now";
    std::this_thread::sleep_for (std::chrono::milliseconds (120));
    driver::load (*b.p, saved);
    EXPECT_EQ (b.p->tesselStage().requests.load(), playing + 1);

    // Idle: an equaliser knob asks for its designs, the others do not.
    const int idle = b.p->tesselStage().requests.load();
    driver::setPlain (*b.p, "reduction", 30.0f);
    driver::setPlain (*b.p, "stereo", 2.0f);
    EXPECT_EQ (b.p->tesselStage().requests.load(), idle) << "compressor knobs";
    driver::setPlain (*b.p, "tsLfGain", 0.6f);
    EXPECT_EQ (b.p->tesselStage().requests.load(), idle + 1) << "an equaliser knob";
}
