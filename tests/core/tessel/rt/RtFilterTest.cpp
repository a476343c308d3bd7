#include "tessel/fit/Bank.h"
#include "tessel/rt/RtFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using tessel::rt::Modal;
using tessel::rt::RtFilter;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The filter's impulse response, transformed at f: its frequency response.
std::complex<double> measured (const std::vector<double>& h, double f, double fs)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar (1.0, -kTwoPi * f / fs);
    std::complex<double> w = 1.0;
    for (double v : h)
    {
        sum += v * w;
        w *= step;
    }
    return sum;
}
} // namespace

// Loaded from a Modal, the filter realises the Modal's transfer function: its
// impulse response transforms to the Modal's response, for designs with delay
// terms, repeated real poles and complex pairs, at a rate with and one without
// the fixed poles.
TEST (RtFilter, ImpulseResponseIsTheModalResponse)
{
    for (double fs : { 48000.0, 96000.0 })
    {
        const auto bank = tessel::cachedBank (fs);
        const Modal* designs[] = { &bank.lp[0], &bank.hp[3], &bank.pair[1][2], &bank.lp[4] };
        for (const Modal* m : designs)
        {
            RtFilter f;
            f.load (*m);
            std::vector<double> h (32768);
            for (size_t i = 0; i < h.size(); ++i)
                h[i] = f.process (i == 0 ? 1.0 : 0.0);
            for (double hz : { 200.0, 1000.0, 5000.0, 15000.0 })
            {
                const auto want = tessel::rt::response (*m, std::polar (1.0, kTwoPi * hz / fs));
                EXPECT_LT (std::abs (measured (h, hz, fs) - want), 1e-6 * std::abs (want) + 1e-9) << fs << " Hz rate, " << hz;
            }
        }
    }
}

// The two-channel kernel gives each channel exactly what the per-sample path
// gives; without write-back it leaves the samples but moves the states the same.
// A blend at 0 and 1 gives exactly the end designs' coefficients.
TEST (RtFilter, SideBySideKernelAndBlendMatchThePlainPath)
{
    const auto bank = tessel::cachedBank (48000.0);
    const Modal& m = bank.pair[2][1];
    RtFilter a, b, l, r, q, s;
    for (auto* f : { &a, &b, &l, &r, &q, &s })
        f->load (m);
    std::vector<double> x (777), y (777), xl, xr;
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = std::sin (0.05 * (double) i) + 0.3 * std::sin (1.3 * (double) i);
        y[i] = std::cos (0.11 * (double) i);
    }
    xl = x;
    xr = y;
    tessel::rt::block2<true> (l, r, xl.data(), xr.data(), 500);
    tessel::rt::block2<true> (l, r, xl.data() + 500, xr.data() + 500, 277);
    auto ql = x, qr = y;
    tessel::rt::block2<false> (q, s, ql.data(), qr.data(), 777);
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ (xl[i], a.process (x[i])) << i;
        ASSERT_EQ (xr[i], b.process (y[i])) << i;
        ASSERT_EQ (ql[i], x[i]);
    }
    EXPECT_EQ (q.process (0.5), a.process (0.5));
    EXPECT_EQ (s.process (0.5), b.process (0.5));

    Modal other = m;
    for (int k = 0; k < m.nCoef; ++k)
        other.coef[k] = 2.0 * m.coef[k] + 1.0;
    RtFilter blended = a, loaded;
    loaded.load (other);
    blended.blend (m, other, 1.0);
    EXPECT_EQ (blended.d, loaded.d);
    for (int k = 0; k < m.nPairs; ++k)
        EXPECT_EQ (blended.coefIm[k], loaded.coefIm[k]);
    for (int j = 0; j < blended.realTerms(); ++j)
        EXPECT_EQ (blended.realCoef[j], loaded.realCoef[j]);
    EXPECT_EQ (blended.firHist[0], a.firHist[0]) << "states are left alone";
    blended.blend (m, other, 0.0);
    EXPECT_EQ (blended.d, m.coef[0]);
}
