/*
 * Builds the host's parameter layout from the table's rows. make turns a row into a JUCE bool,
 * choice or float parameter and attaches the text converters from paramtext. addGroup appends one
 * group's rows, and layout() adds the three groups in table order, so each host index equals its
 * row index.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/ParameterMaking.h"
#include "plugin/ParameterText.h"

namespace params
{
namespace
{
using ToText = juce::String (*) (float, int);

// The plain rule maps to nullptr, which leaves the framework's own value-to-text in place.
ToText toText (Text t)
{
    switch (t)
    {
        case Text::percent: return paramtext::percent;
        case Text::mixPercent: return paramtext::mixPercent;
        case Text::decibel: return paramtext::decibel;
        case Text::frequency: return paramtext::frequency;
        case Text::keyHighPass: return paramtext::keyHighPass;
        case Text::q: return paramtext::q;
        case Text::tesselGain: return paramtext::tesselGain;
        case Text::plain: break;
    }
    return nullptr;
}
} // namespace

juce::StringArray choicesOf (const Param& p)
{
    return juce::StringArray::fromTokens (p.choices, "|", "");
}

std::unique_ptr<juce::RangedAudioParameter> make (const Param& p)
{
    const juce::ParameterID id { p.id, versionOf (p) };
    switch (p.kind)
    {
        case Kind::toggle:
            // A toggle's default is stored as 0 or 1, so it is read against 0.5.
            return std::make_unique<juce::AudioParameterBool> (id, p.name, p.def >= 0.5f);
        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (
                id, p.name, choicesOf (p), (int) p.def,
                juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
                    [p] (const juce::String& text) { return paramtext::hostChoice (p, text); }));
        case Kind::number:
            break;
    }

    auto attributes = juce::AudioParameterFloatAttributes();
    // Only a non-null formatter is attached.
    if (auto f = toText (p.text))
        attributes = attributes.withStringFromValueFunction (f);
    attributes = attributes.withValueFromStringFunction ([p] (const juce::String& text) { return paramtext::hostNumber (p, text); });
    // An interval of 0 makes the range continuous; the row's skew shapes it, for example 0.3 for
    // frequencies.
    return std::make_unique<juce::AudioParameterFloat> (id, p.name, juce::NormalisableRange<float> (p.min, p.max, 0.0f, p.skew),
                                                        p.def, attributes);
}

void addGroup (juce::AudioProcessorValueTreeState::ParameterLayout& layout, Group g)
{
    // This relies on each group being one contiguous run of rows, which the table's static_assert
    // checks.
    for (int i = firstOf (g); i < firstOf (g) + countOf (g); ++i)
        layout.add (make (at (i)));
}
} // namespace params

juce::AudioProcessorValueTreeState::ParameterLayout RivuradEzerProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order must follow the table, because the constructor asserts that parameter i has host
    // index i.
    params::addGroup (layout, params::Group::compressor);
    params::addGroup (layout, params::Group::key);
    params::addGroup (layout, params::Group::tessel);
    return layout;
}
