#include "core/oc/engine/EngineFixtures.h"

#include "oc/engine/Oversampling.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
const auto kCurves = octest::rampCurves();

oc::RivuradEzer preparedEngine (double fs, int channels, double pr = 0.8)
{
    oc::RivuradEzer e;
    e.setPeakReduction (pr);
    e.prepare (fs, channels, &kCurves);
    return e;
}

std::vector<float> noise (int n, double amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& s : x)
        s = (float) amplitude * d (rng);
    return x;
}
}

TEST (RivuradEzer, OversamplingAndLatencyFollowTheRate)
{
    for (double fs : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        auto e = preparedEngine (fs, 2);
        EXPECT_EQ (e.oversampling, oc::oversamplingFor (fs)) << fs;
        EXPECT_EQ (e.latency, oc::latencyFor (fs)) << fs;
        EXPECT_EQ (e.numChannels, 2);
    }
    EXPECT_EQ (preparedEngine (48000.0, 2).latency, 29);
    EXPECT_EQ (preparedEngine (96000.0, 1).latency, 23);
}

TEST (RivuradEzer, HalfbandDesignsMatchTheirListedCoefficients)
{
    const auto d23 = oc::HalfBand<23, 90>::design();
    const double listed[6] = { 0.30904675, -0.08106519, 0.02949912, -0.00934543, 0.00208303, -0.00021185 };
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR (d23.odd[j], listed[j], 1.5e-8) << j;    // single-precision agreement
    EXPECT_NEAR (d23.centre, 0.49998716, 1.5e-8);

    const auto d47 = oc::HalfBand<47, 65>::design();
    EXPECT_NEAR (d47.odd[0], 0.31669, 5e-6);
    EXPECT_NEAR (std::abs (d47.odd[11]), 0.00026907, 5e-9);
    EXPECT_NEAR (d47.centre, 0.50005, 5e-6);
    // Unity gain at DC.
    double dc = d47.centre;
    for (double h : d47.odd)
        dc += 2.0 * h;
    EXPECT_NEAR (dc, 1.0, 1e-12);
}

TEST (RivuradEzer, BypassedEngineIsAnExactDelay)
{
    for (double fs : { 48000.0, 96000.0 })
    {
        auto e = preparedEngine (fs, 2);
        e.active = { 0.0, 0.0 };
        auto left = noise (3000, 0.9, 1), right = noise (3000, 0.9, 2);
        left[100] = 20000.0f;    // faults are silenced even here
        const auto inL = left, inR = right;
        std::mt19937 rng (3);
        for (size_t i = 0; i < left.size();)
        {
            const int n = (int) std::min<size_t> (1 + rng() % 300, left.size() - i);
            float* io[2] = { left.data() + i, right.data() + i };
            e.process (io, n, nullptr);
            i += (size_t) n;
        }
        const size_t lat = (size_t) e.latency;
        for (size_t i = 0; i < lat; ++i)
            ASSERT_EQ (left[i], 0.0f);
        for (size_t i = lat; i < left.size(); ++i)
        {
            ASSERT_EQ (left[i], i - lat == 100 ? 0.0f : inL[i - lat]) << i;
            ASSERT_EQ (right[i], inR[i - lat]) << i;
        }
        EXPECT_EQ (e.lastGain[0], 1.0);
    }
}

TEST (RivuradEzer, WetPathIsAlignedWithTheDryPath)
{
    // With no compression the engine's own filters (halfbands, DC blocker)
    // must put an impulse's energy where the dry delay puts it.
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        auto e = preparedEngine (fs, 1, 0.0);
        std::vector<float> x (4096, 0.0f);
        x[1000] = 0.1f;
        const auto y = octest::runMono (e, x, 256);
        double energy = 0.0, moment = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            energy += (double) y[i] * y[i];
            moment += (double) i * y[i] * y[i];
        }
        const double centre = moment / energy - 1000.0;
        EXPECT_NEAR (centre, e.latency, 0.5) << fs;
        EXPECT_GT (energy, 0.009) << fs;    // the halfbands remove the top of the impulse's band
    }
}

TEST (RivuradEzer, BlockSizeDoesNotChangeTheOutput)
{
    const auto in = octest::sine (440.0, 0.7, 48000.0, 20000);
    auto a = preparedEngine (48000.0, 1);
    auto b = preparedEngine (48000.0, 1);
    const auto ya = octest::runMono (a, in, 1);
    const auto yb = octest::runMono (b, in, 733);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (ya[i], yb[i]) << i;
}

TEST (RivuradEzer, NoReductionAtZeroPeakReduction)
{
    auto e = preparedEngine (48000.0, 2, 0.0);
    EXPECT_EQ (e.knobs[0].drive.target, 0.0);
    auto l = octest::sine (1000.0, 0.9, 48000.0, 9600), r = l;
    float* io[2] = { l.data(), r.data() };
    for (int i = 0; i < 9600; i += 480)
    {
        float* block[2] = { io[0] + i, io[1] + i };
        e.process (block, 480, nullptr);
        ASSERT_EQ (e.lastGain[0], 1.0);
    }
    // Still through make-up, second harmonic and saturation: unity make-up keeps
    // the level.
    const double a = octest::amplitudeAt (l, 4800, 9600, 1000.0, 48000.0);
    EXPECT_NEAR (20.0 * std::log10 (a / 0.9), 0.0, 0.3);
}

TEST (RivuradEzer, FaultyInputNeverEscapes)
{
    const double fs = 48000.0;
    const int n = 9600;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 10000.0f, -3e38f };
    auto clean = octest::sine (700.0, 0.5, fs, n);
    auto dirty = clean, key = clean, dirtyKey = clean;
    for (int i = 0; i < 40; ++i)
    {
        dirty[(size_t) (2000 + 97 * i)] = bad[i % 5];
        dirtyKey[(size_t) (5000 + 53 * i)] = bad[(i + 2) % 5];
    }
    // Faulty samples count as silence: the engine's output equals that of the
    // same input with zeros in their place, so it is back to normal at once.
    auto zeroed = dirty;
    for (auto& s : zeroed)
        if (! (std::abs (s) < 10000.0f))
            s = 0.0f;
    auto zeroedKey = dirtyKey;
    for (auto& s : zeroedKey)
        if (! (std::abs (s) < 10000.0f))
            s = 0.0f;

    auto e = preparedEngine (fs, 1, 1.0);
    auto ref = preparedEngine (fs, 1, 1.0);
    const auto y = octest::runMono (e, dirty, 256, dirtyKey);
    const auto yRef = octest::runMono (ref, zeroed, 256, zeroedKey);
    for (size_t i = 0; i < y.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (y[i])) << i;
        ASSERT_EQ (y[i], yRef[i]) << i;
    }
    EXPECT_TRUE (std::isfinite (e.lastGain[0]));
    EXPECT_GT (e.lastGain[0], 0.0);
}

TEST (RivuradEzer, KeyAppearingMidStreamDoesNotClick)
{
    // The same signal as key and as main input: when the key appears, its
    // halfbands start from the main ones, so the detector sees no step at all.
    const double fs = 48000.0;
    const auto in = octest::sine (150.0, 0.8, fs, 24000);
    auto withoutKey = preparedEngine (fs, 1, 1.0);
    auto keyLater = preparedEngine (fs, 1, 1.0);
    const auto y0 = octest::runMono (withoutKey, in, 500);
    std::vector<float> first (in.begin(), in.begin() + 12000), second (in.begin() + 12000, in.end());
    auto y1 = octest::runMono (keyLater, first, 500);
    const auto y2 = octest::runMono (keyLater, second, 500, second);
    y1.insert (y1.end(), y2.begin(), y2.end());
    for (size_t i = 0; i < y0.size(); ++i)
        ASSERT_NEAR (y1[i], y0[i], 1e-6f) << i;
}

TEST (RivuradEzer, SoftBypassFadesAndRestartsClean)
{
    const double fs = 48000.0;
    auto e = preparedEngine (fs, 1, 1.0);
    const auto in = octest::sine (200.0, 0.5, fs, 60000);
    std::vector<float> y;
    for (int block = 0; block < 120; ++block)
    {
        if (block == 20)
            e.active.target = 0.0;
        if (block == 90)
            e.active.target = 1.0;
        std::vector<float> x (in.begin() + block * 500, in.begin() + (block + 1) * 500);
        float* io[1] = { x.data() };
        e.process (io, 500, nullptr);
        y.insert (y.end(), x.begin(), x.end());
    }
    // Fully bypassed in between: the delayed input.
    for (size_t i = 80 * 500; i < 90 * 500; ++i)
        ASSERT_EQ (y[i], in[i - (size_t) e.latency]) << i;
    // No step anywhere: sample-to-sample changes stay within what the sine
    // itself does (2 pi 200/48000 * 0.5 * make-up ~ 0.013) plus some margin.
    double worst = 0.0;
    for (size_t i = 1; i < y.size(); ++i)
        worst = std::max (worst, (double) std::abs (y[i] - y[i - 1]));
    EXPECT_LT (worst, 0.03);
    EXPECT_EQ (e.active.current, 1.0);
}

TEST (RivuradEzer, CopiesRunIdentically)
{
    // The stereo paths clone a prepared engine by copying it.
    const auto in = octest::sine (300.0, 0.6, 48000.0, 6000);
    auto a = preparedEngine (48000.0, 1);
    octest::runMono (a, in, 100);
    auto b = a;
    const auto ya = octest::runMono (a, in, 100);
    const auto yb = octest::runMono (b, in, 100);
    for (size_t i = 0; i < ya.size(); ++i)
        ASSERT_EQ (ya[i], yb[i]) << i;

    // The reset returns an engine to its prepared state.
    auto fresh = preparedEngine (48000.0, 1);
    a.reset();
    const auto yr = octest::runMono (a, in, 100);
    const auto yf = octest::runMono (fresh, in, 100);
    for (size_t i = 0; i < yr.size(); ++i)
        ASSERT_EQ (yr[i], yf[i]) << i;
    EXPECT_EQ (a.cell (0).u, fresh.cell (0).u);
}

TEST (RivuradEzer, StereoLinkSharesOneGain)
{
    // A loud left and a silent right channel: the right output stays silent
    // and the left is reduced as much as a mono engine on the left alone. The
    // baseline loop agrees bit for bit; the AVX2 loop, whose fused operations
    // the compiler places per channel count, to single precision.
    const double fs = 48000.0;
    for (bool wide : { false, true })
    {
        auto stereo = preparedEngine (fs, 2, 1.0);
        auto mono = preparedEngine (fs, 1, 1.0);
        stereo.allowWideArithmetic = mono.allowWideArithmetic = wide;
        auto l = octest::sine (1000.0, 0.5, fs, 9600);
        std::vector<float> r (l.size(), 0.0f);
        const auto lMono = octest::runMono (mono, l, 480);
        float* io[2] = { l.data(), r.data() };
        stereo.process (io, (int) l.size(), nullptr);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (r[i], 0.0f) << i;
            if (wide)
                ASSERT_NEAR (l[i], lMono[i], 1e-6) << i;
            else
                ASSERT_EQ (l[i], lMono[i]) << i;
        }
        EXPECT_LT (stereo.lastGain[0], 0.5);
    }
}

TEST (RivuradEzer, UnlinkedLanesRunLikeTwoMonoEngines)
{
    // Dual L/R and Mid/Side run one unlinked engine whose lanes have their
    // own knob sets, cells and keys. Each lane must sound exactly like a mono
    // engine with that lane's knobs, through knob moves and a bypass cycle.
    const double fs = 48000.0;
    const int n = 19200;
    const auto in0 = noise (n, 0.6, 3u), in1 = octest::sine (220.0, 0.4, fs, n);
    const auto key0 = noise (n, 0.8, 5u), key1 = noise (n, 0.2, 6u);
    for (bool wide : { false, true })
    {
        auto pair = preparedEngine (fs, 2);
        pair.link = false;
        oc::RivuradEzer mono[2] = { preparedEngine (fs, 1), preparedEngine (fs, 1) };
        auto knobs = [&] (int lane, double pr, double makeup, double blend) {
            for (auto* e : { &pair, &mono[lane] })
            {
                auto& k = e->knobs[e == &pair ? lane : 0];
                e->setPeakReduction (pr, e == &pair ? lane : 0);
                k.makeup.target = makeup;
                k.limitBlend.target = blend;
            }
        };
        knobs (0, 0.9, 1.5, 0.0);
        knobs (1, 0.5, 0.8, 1.0);
        pair.reset();
        for (auto& m : mono)
            m.reset();
        pair.allowWideArithmetic = mono[0].allowWideArithmetic = mono[1].allowWideArithmetic = wide;

        std::vector<float> out[2] = { in0, in1 }, ref[2] = { in0, in1 };
        for (int i = 0, block = 0; i < n; i += 480, ++block)
        {
            if (block == 10)
                knobs (0, 0.6, 1.0, 0.0);
            if (block == 14)
                knobs (1, 1.0, 2.0, 1.0);
            const double on = block >= 20 && block < 24 ? 0.0 : 1.0;
            for (auto* e : { &pair, &mono[0], &mono[1] })
                e->active.target = on;
            const int m = std::min (480, n - i);
            float* io[2] = { out[0].data() + i, out[1].data() + i };
            const float* k[2] = { key0.data() + i, key1.data() + i };
            pair.process (io, m, k);
            for (int lane = 0; lane < 2; ++lane)
            {
                float* one[1] = { ref[lane].data() + i };
                const float* oneKey[1] = { k[lane] };
                mono[lane].process (one, m, oneKey);
            }
        }
        for (int lane = 0; lane < 2; ++lane)
        {
            for (int i = 0; i < n; ++i)
            {
                if (wide)
                    ASSERT_NEAR (out[lane][(size_t) i], ref[lane][(size_t) i], 1e-6) << lane << " " << i;
                else
                    ASSERT_EQ (out[lane][(size_t) i], ref[lane][(size_t) i]) << lane << " " << i;
            }
            // The wide loops leave the fusing of the cells' products to the
            // compiler in each loop's own context, which may round differently
            // in the last bits.
            if (wide)
                EXPECT_NEAR (pair.lastGain[lane], mono[lane].lastGain[0], 1e-12) << lane;
            else
                EXPECT_EQ (pair.lastGain[lane], mono[lane].lastGain[0]) << lane;
            EXPECT_LT (pair.lastGain[lane], 0.95) << lane;
        }
    }
}

TEST (RivuradEzer, WideAndBaselineLoopsAgree)
{
    // The AVX2 loop (where the processor has it) fuses multiplies and adds;
    // the output must stay within single-precision agreement of the baseline
    // loop over a dense, strongly compressed signal, on every path: linked and
    // unlinked stereo, an external key, both oversampling factors.
    if (! oc::processorHasWideArithmetic())
        GTEST_SKIP() << "this processor has no AVX2 with fused multiply-add";
    struct Case { double fs; int channels; bool link; bool withKey; };
    for (auto c : { Case { 48000.0, 2, true, false }, Case { 48000.0, 2, false, true },
                    Case { 96000.0, 1, true, false }, Case { 44100.0, 1, true, true } })
    {
        const int n = (int) (0.4 * c.fs);
        std::vector<std::vector<float>> in, key;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto x = noise (n, 0.3, 7u + (unsigned) ch);
            const auto tone = octest::sine (90.0 + 40.0 * ch, 0.6, c.fs, n);
            for (int i = 0; i < n; ++i)
                x[(size_t) i] = (x[(size_t) i] + tone[(size_t) i]) * (float) (0.2 + 0.8 * ((i / 2000) % 2));
            in.push_back (x);
            key.push_back (noise (n, 0.5, 21u + (unsigned) ch));
        }
        std::vector<float> out[2][2];
        for (int path = 0; path < 2; ++path)
        {
            auto e = preparedEngine (c.fs, c.channels, 1.0);
            e.link = c.link;
            e.allowWideArithmetic = path == 1;
            for (int ch = 0; ch < c.channels; ++ch)
                out[path][ch] = in[(size_t) ch];
            for (int i = 0; i < n; i += 256)
            {
                const int m = std::min (256, n - i);
                float* io[2] = { out[path][0].data() + i, out[path][c.channels - 1].data() + i };
                const float* k[2] = { key[0].data() + i, key[(size_t) c.channels - 1].data() + i };
                e.process (io, m, c.withKey ? k : nullptr);
            }
        }
        for (int ch = 0; ch < c.channels; ++ch)
        {
            double err = 0.0, energy = 0.0, worst = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double a = out[0][ch][(size_t) i], d = out[1][ch][(size_t) i] - a;
                err += d * d;
                energy += a * a;
                worst = std::max (worst, std::abs (d));
            }
            EXPECT_LT (10.0 * std::log10 (err / energy + 1e-300), -100.0) << c.fs << " ch " << ch;
            EXPECT_LT (worst, 1e-5) << c.fs << " ch " << ch;
        }
    }
}

TEST (RivuradEzer, WideRegistersStepTheCellsAlike)
{
    // Where the processor has AVX-512, an unlinked engine's two cells step side
    // by side in one vector, in code compiled for its thirty-two registers,
    // and hand the steps the pair does not take to the cells' own steps. Each
    // lane does the AVX2 loop's arithmetic, fused multiply-adds included, so
    // the output must be that loop's bit for bit, and so must the cells'
    // gains. Two different knob sets and keys
    // keep the cells apart; the level changes make them charge, hold and
    // release, and the quiet stretches let their memories run empty.
    if (! oc::processorHasWideRegisters())
        GTEST_SKIP() << "this processor has no AVX-512 with 256-bit vectors";
    const double fs = 48000.0;
    const int n = 24000;
    std::vector<float> out[2][2];
    double lastGain[2][2];
    const std::vector<float> keys[2] = { noise (n, 0.8, 5u), noise (n, 0.2, 6u) };
    for (int path = 0; path < 2; ++path)
    {
        auto e = preparedEngine (fs, 2, 0.9);
        e.link = false;
        e.setPeakReduction (0.5, 1);
        e.reset();
        e.allowWideRegisters = path == 1;
        for (int ch = 0; ch < 2; ++ch)
        {
            out[path][ch] = noise (n, 0.7, 11u + (unsigned) ch);
            for (int i = 0; i < n; ++i)
                out[path][ch][(size_t) i] *= (float) (0.02 + 0.98 * ((i / (3000 + 1000 * ch)) % 2));
        }
        for (int i = 0; i < n; i += 333)
        {
            const int m = std::min (333, n - i);
            float* io[2] = { out[path][0].data() + i, out[path][1].data() + i };
            const float* k[2] = { keys[0].data() + i, keys[1].data() + i };
            e.process (io, m, i < n / 2 ? k : nullptr);
        }
        lastGain[path][0] = e.lastGain[0];
        lastGain[path][1] = e.lastGain[1];
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (out[0][ch][(size_t) i], out[1][ch][(size_t) i]) << ch << " " << i;
        EXPECT_EQ (lastGain[0][ch], lastGain[1][ch]) << ch;
    }
}
