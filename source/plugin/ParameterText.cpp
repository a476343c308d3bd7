#include "plugin/ParameterText.h"

#include <cmath>

namespace paramtext
{
namespace
{
// Nearest integer with halves going to the even neighbour.
juce::String rounded (double v)
{
    return juce::String (static_cast<juce::int64> (std::nearbyint (v)));
}

double leadingNumber (const juce::String& text)
{
    // The trimmed copy must outlive the pointer read through it.
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (p);
}

float clampUnit (double v)
{
    if (! (v > 0.0))
        return 0.0f; // also NaN
    return v >= 1.0 ? 1.0f : static_cast<float> (v);
}
} // namespace

juce::String percent (float v, int)
{
    return juce::String (static_cast<double> (v) * 100.0, 1);
}

juce::String mixPercent (float v, int)
{
    return rounded (static_cast<double> (v) * 100.0) + " %";
}

juce::String decibel (float v, int)
{
    const juce::String sign = v > 0.04f ? "+" : "";
    return sign + juce::String (static_cast<double> (v), 1) + " dB";
}

// The kilohertz form starts at 1000 Hz and takes one decimal less from
// 10 kHz on. A value that is one of those thresholds but arrives a few float
// steps below it, as a skewed range's round trip through its normalised form
// leaves it (1000 comes back as 999.9999), still counts as the threshold.
juce::String frequency (float v, int)
{
    constexpr double roundTrip = 1.0 - 1.0e-6;
    const double hz = v;
    if (hz >= 1000.0 * roundTrip)
        return juce::String (hz / 1000.0, hz < 10000.0 * roundTrip ? 2 : 1) + " kHz";
    return rounded (hz) + " Hz";
}

juce::String keyHighPass (float v, int)
{
    if (v < 20.0f)
        return "Off";
    return rounded (v) + " Hz";
}

juce::String q (float v, int)
{
    return "Q " + juce::String (static_cast<double> (v), 2);
}

juce::String tesselGain (float v, int)
{
    return juce::String (static_cast<double> (v) * 10.0, 1);
}

float fromPercent (const juce::String& text)
{
    return clampUnit (leadingNumber (text) / 100.0);
}

float tesselGainFromText (const juce::String& text)
{
    return clampUnit (leadingNumber (text) / 10.0);
}
} // namespace paramtext
