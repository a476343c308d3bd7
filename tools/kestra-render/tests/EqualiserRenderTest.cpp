#include "RenderTestSupport.h"
#include "tessel/Analog.h"
#include "tessel/model/BaryRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace rendertest;

namespace
{
constexpr double kRate = 48000.0;

std::complex<double> dft (const juce::AudioBuffer<float>& b, double f)
{
    std::complex<double> sum = 0.0, w = 1.0;
    const auto step = std::polar (1.0, -6.283185307179586 * f / kRate);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        sum += (double) b.getSample (0, i) * w;
        w *= step;
    }
    return sum;
}
} // namespace

// The equaliser set from the command line sounds like its model: an impulse
// rendered with the 60 Hz low shelf at 8 (knob 0.8), divided by the same
// render with the stage off, is the analog response of the base and the
// shelf within 0.5 dB from 20 Hz to 20 kHz.
TEST (CommandLine, EqualiserSettingsShapeTheResponse)
{
    Scratch s;
    juce::AudioBuffer<float> in (1, 96000);
    in.clear();
    in.setSample (0, 24000, 0.01f);
    writeAudio (s.file ("in.wav"), in, kRate);
    auto r = s.render ({ "--quiet", "--float", "--set", "reduction=0", "--set", "tsLf=60 Hz", "--set", "tsLfGain=8",
                         "in.wav", "on.wav" });
    ASSERT_EQ (r.code, 0) << r.err;
    r = s.render ({ "--quiet", "--float", "--set", "reduction=0", "--set", "tsOn=off", "in.wav", "off.wav" });
    ASSERT_EQ (r.code, 0) << r.err;
    const auto on = readAudio (s.file ("on.wav"));
    const auto off = readAudio (s.file ("off.wav"));

    const auto base = tessel::fixedSection (0, 0);
    const auto shelf = tessel::bary (2, tessel::model::kNetR[2 * 4], 0.8, 0.5);
    for (double f = 20.0; f <= 20000.0; f *= 1.3)
    {
        const double want = 20.0 * std::log10 (std::abs (base.H (f) * shelf.H (f)));
        const double got = 20.0 * std::log10 (std::abs (dft (on, f) / dft (off, f)));
        EXPECT_NEAR (got, want, 0.5) << f << " Hz";
    }
}
