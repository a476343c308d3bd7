#include "core/oc/engine/EngineFixtures.h"
#include "core/oc/engine/ReferenceEngine.h"

#include "oc/calibration/CurveCache.h"

#include "oc/calibration/tables/ReductionTargets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{
double targetReduction (const float* table, double x)
{
    if (x <= 0.0)
        return table[0];
    if (x >= 140.0)
        return table[140];
    const int i = (int) x;
    return table[i] + (x - i) * (table[i + 1] - table[i]);
}

struct Case
{
    bool limit;
    double peakReduction;
    double levelDb;
};

// A steady 1 kHz sine, once settled, must be reduced by the mode's table value
// at index 2 (L + 20 log10(drive) + 56). The reduction is measured on the
// fundamental, against the input scaled by the make-up gain: the second
// harmonic generator adds no fundamental, and a make-up gain of -40 dB keeps
// the output saturation out of the way. The engine runs the shipped tune; any
// other runs in the tests' reference engine, the general model.
void checkCalibration (double fs, const std::vector<Case>& cases, const oc::Tune& tune = oc::Tune())
{
    const bool shipped = std::memcmp (&tune, &oc::RivuradEzer::tune, sizeof tune) == 0;
    const auto curves = oc::cachedCurves (fs, tune);
    std::printf ("fs %.0f: calibDb %.4f fitErrorDb %.4f\n", fs, curves.calibDb, curves.fitErrorDb);

    const double makeup = 0.01;
    const int settle = (int) (1.5 * fs);
    const int measure = (int) (0.1 * fs);    // a whole number of 1 kHz periods
    for (const auto& c : cases)
    {
        oc::RivuradEzer e;
        e.knobs[0].makeup = { makeup, makeup };
        e.knobs[0].limitBlend = { c.limit ? 1.0 : 0.0, c.limit ? 1.0 : 0.0 };
        e.setPeakReduction (c.peakReduction);
        e.prepare (fs, 1, &curves);

        const auto in = octest::sine (1000.0, std::pow (10.0, c.levelDb / 20.0), fs, settle + measure);
        auto out = in;
        if (shipped)
        {
            out = octest::runMono (e, in, 512);
        }
        else
        {
            octest::ReferenceEngine general (e, tune);
            for (size_t i = 0; i < out.size(); i += 512)
            {
                float* io[1] = { out.data() + i };
                general.process (io, (int) std::min<size_t> (512, out.size() - i), nullptr);
            }
        }
        const double a = octest::amplitudeAt (in, (size_t) settle, in.size(), 1000.0, fs);
        const double b = octest::amplitudeAt (out, (size_t) settle, out.size(), 1000.0, fs);
        const double reduction = 20.0 * std::log10 (makeup * a / b);

        const double x = 2.0 * (c.levelDb + 20.0 * std::log10 (e.knobs[0].drive.target) + 56.0);
        const double expected = targetReduction (c.limit ? oc_tables::CURVE_LIMIT : oc_tables::CURVE_COMP, x);
        const double miss = reduction - expected;
        std::printf ("  %s pr %.2f L %+5.1f dBFS: reduced %6.2f dB, table %6.2f dB, miss %+.3f dB\n",
                     c.limit ? "limit   " : "compress", c.peakReduction, c.levelDb, reduction, expected, miss);
        EXPECT_NEAR (reduction, expected, c.limit ? 0.75 : 0.5)
            << fs << (c.limit ? " limit" : " compress") << " pr " << c.peakReduction << " L " << c.levelDb;
    }
}

const std::vector<Case> kCases = {
    { false, 1.0, -40.0 }, { false, 0.7, -20.0 }, { false, 1.0, -10.0 }, { false, 0.5, 0.0 }, { false, 1.0, 6.0 },
    { true, 1.0, -30.0 }, { true, 0.85, -10.0 }, { true, 1.0, 0.0 }, { true, 0.6, 6.0 }, { true, 1.0, 6.0 },
};
}

TEST (Calibration, SteadySineIsReducedByTheTable44k)
{
    checkCalibration (44100.0, kCases);
}

TEST (Calibration, SteadySineIsReducedByTheTable48k)
{
    checkCalibration (48000.0, kCases);
}

TEST (Calibration, SteadySineIsReducedByTheTable96k)
{
    checkCalibration (96000.0, kCases);
}

TEST (Calibration, WithoutTheStageTheCurvesStillHitTheTables)
{
    // A ratio of 1 takes the detector stage out (an option of the general
    // model): the curves then map the detector level straight to the cell
    // drive.
    oc::Tune tune;
    tune.compRatio = 1.0;
    checkCalibration (48000.0, { { false, 1.0, -30.0 }, { false, 0.8, 0.0 }, { true, 1.0, -12.0 } }, tune);
}

TEST (Calibration, CurvesRiseAndStartSilent)
{
    oc::RivuradEzer e;
    e.prepare (48000.0, 1, nullptr);
    const auto& c = e.curves();
    EXPECT_EQ (c.comp[0], 0.0f);
    EXPECT_EQ (c.limit[0], 0.0f);
    for (int m = 1; m < oc::Curves::kSize; ++m)
    {
        EXPECT_GE (c.comp[m], c.comp[m - 1]) << m;
        EXPECT_GE (c.limit[m], c.limit[m - 1]) << m;
    }
    EXPECT_GT (c.comp[oc::Curves::kSize - 1], 20.0f);
    EXPECT_TRUE (std::isfinite (c.calibDb));
    EXPECT_TRUE (std::isfinite (c.fitErrorDb));

    // A second engine at the same oversampled rate gets the same curves from
    // the shared cache.
    oc::RivuradEzer other;
    other.prepare (96000.0, 2, nullptr);
    for (int m = 0; m < oc::Curves::kSize; ++m)
        ASSERT_EQ (other.curves().comp[m], c.comp[m]) << m;
}
