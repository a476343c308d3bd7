#include "plugin/ParameterText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace paramtext
{
namespace
{
// Nearest integer with halves going to the even neighbour.
juce::String rounded (double v)
{
    return juce::String (static_cast<juce::int64> (std::nearbyint (v)));
}

// The number a text starts with (after white space; a leading '+' is
// allowed) and what follows it. Read here rather than by the framework,
// whose reader overflows on long exponents.
struct Leading
{
    double number;
    juce::String rest;
};

std::optional<Leading> leadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.c_str();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;
    // A number starts with a digit, or a sign or point before one.
    const char* first = begin;
    if (first != end && *first == '-')
        ++first;
    if (first != end && *first == '.')
        ++first;
    if (first == end || *first < '0' || *first > '9')
        return std::nullopt;

    double v = 0.0;
    const auto result = std::from_chars (begin, end, v);
    if (result.ec != std::errc() || ! std::isfinite (v))
        return std::nullopt;
    return Leading { v, juce::String::fromUTF8 (result.ptr, (int) (end - result.ptr)) };
}

// Texts compare ignoring case and spaces: "12khz" is "12 kHz".
juce::String squeezed (const juce::String& s)
{
    return s.removeCharacters (" \t").toLowerCase();
}

// What a frequency unit multiplies its number by.
std::optional<double> frequencyScale (const juce::String& unit)
{
    if (unit.isEmpty() || unit == "hz")
        return 1.0;
    if (unit == "khz" || unit == "k")
        return 1000.0;
    return std::nullopt;
}

// What the unit after a number multiplies it by, for the units the
// parameter shows; nothing for any other unit.
std::optional<double> unitScale (params::Text text, const juce::String& unit)
{
    if (unit.isEmpty())
        return 1.0;
    switch (text)
    {
        case params::Text::percent:
        case params::Text::mixPercent: return unit == "%" ? std::optional<double> (1.0) : std::nullopt;
        case params::Text::decibel: return unit == "db" ? std::optional<double> (1.0) : std::nullopt;
        case params::Text::frequency:
        case params::Text::keyHighPass: return frequencyScale (unit);
        case params::Text::plain:
        case params::Text::q:
        case params::Text::tesselGain: break;
    }
    return std::nullopt;
}

// What a parameter's typed numbers are divided by to give its plain values.
double parseDivisor (params::Parse parse)
{
    switch (parse)
    {
        case params::Parse::fromPercent: return 100.0;
        case params::Parse::tesselGain: return 10.0;
        case params::Parse::plain: break;
    }
    return 1.0;
}

std::optional<double> numberOfText (const params::Param& p, juce::String text)
{
    text = text.trim();
    if (p.text == params::Text::keyHighPass && squeezed (text) == "off")
        return 0.0;
    if (p.text == params::Text::q && (text.startsWithChar ('Q') || text.startsWithChar ('q')))
        text = text.substring (1);

    const auto leading = leadingNumber (text);
    if (! leading)
        return std::nullopt;
    const auto scale = unitScale (p.text, squeezed (leading->rest));
    if (! scale)
        return std::nullopt;
    return leading->number * *scale / parseDivisor (p.parse);
}

// Whether a typed number with its unit names a choice's text: the same
// number in the same unit, or without a unit, or the same frequency.
bool namesChoice (const Leading& typed, const juce::String& choice)
{
    const auto own = leadingNumber (choice);
    if (! own)
        return false;
    const auto typedUnit = squeezed (typed.rest), ownUnit = squeezed (own->rest);
    if (typedUnit.isEmpty() || typedUnit == ownUnit)
        return typed.number == own->number;
    const auto typedScale = frequencyScale (typedUnit), ownScale = frequencyScale (ownUnit);
    if (! typedScale || ! ownScale || ownUnit.isEmpty())
        return false;
    const double a = typed.number * *typedScale, b = own->number * *ownScale;
    return std::abs (a - b) <= 1.0e-9 * std::max (std::abs (a), std::abs (b));
}

std::optional<double> choiceOfText (const params::Param& p, const juce::String& text)
{
    const auto choices = juce::StringArray::fromTokens (p.choices, "|", "");
    for (int i = 0; i < choices.size(); ++i)
        if (squeezed (choices[i]) == squeezed (text))
            return (double) i;
    if (const auto typed = leadingNumber (text))
        for (int i = 0; i < choices.size(); ++i)
            if (namesChoice (*typed, choices[i]))
                return (double) i;
    return std::nullopt;
}

std::optional<double> switchOfText (const juce::String& text)
{
    const auto t = squeezed (text);
    if (t == "on" || t == "true" || t == "yes" || t == "1")
        return 1.0;
    if (t == "off" || t == "false" || t == "no" || t == "0")
        return 0.0;
    return std::nullopt;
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

std::optional<double> valueOfText (const params::Param& p, const juce::String& text)
{
    switch (p.kind)
    {
        case params::Kind::number: return numberOfText (p, text);
        case params::Kind::choice: return choiceOfText (p, text);
        case params::Kind::toggle: return switchOfText (text);
    }
    return std::nullopt;
}

float hostNumber (const params::Param& p, const juce::String& text)
{
    double v = 0.0;
    if (const auto named = valueOfText (p, text))
        v = *named;
    else if (const auto leading = leadingNumber (text))
        v = leading->number / parseDivisor (p.parse);
    return (float) juce::jlimit ((double) p.min, (double) p.max, v);
}

int hostChoice (const params::Param& p, const juce::String& text)
{
    const auto named = choiceOfText (p, text);
    return named ? (int) *named : -1;
}
} // namespace paramtext
