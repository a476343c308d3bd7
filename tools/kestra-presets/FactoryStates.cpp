/*
 * Builds each factory preset by making a fresh processor, choosing that row of the preset table
 * and recording its saved state and every parameter's normalised value, plain value and range. It
 * also turns names into slugs of lower-case ASCII letters and digits joined by single dashes.
 */
#include "FactoryStates.h"

#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

namespace kestra_presets
{
std::vector<Preset> factoryPresets()
{
    std::vector<Preset> out;
    for (int row = 1; row <= presets::kNumRows; ++row)
    {
        // Rows are 1-based, the table is 0-based.
        const auto& entry = presets::kRows[(size_t) row - 1];
        RivuradEzerProcessor p;
        p.choosePreset (row);

        Preset preset { row, entry.category, entry.name, {}, {} };
        p.getStateInformation (preset.state);
        for (auto* param : p.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            // A parameter that is not ranged gets the default 0..1 range, so its plain value
            // equals its normalised one and its ID is empty.
            const auto range = ranged != nullptr ? ranged->getNormalisableRange() : juce::NormalisableRange<float>();
            const auto value = param->getValue();
            preset.values.push_back ({ ranged != nullptr ? ranged->getParameterID() : juce::String(), param->getName (64),
                                       value, range.convertFrom0to1 (value), range.start, range.end });
        }
        out.push_back (std::move (preset));
    }
    return out;
}

juce::String slugOf (const juce::String& name)
{
    juce::String slug;
    bool dash = false;
    for (auto c : name.toLowerCase())
    {
        // The c < 128 test keeps only ASCII, so accented letters act as separators.
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
        {
            // Runs of other characters collapse to one dash, and leading or trailing ones are
            // dropped: "Mix Bus / Glue!" gives "mix-bus-glue".
            if (dash && slug.isNotEmpty())
                slug << '-';
            slug << juce::String::charToString (c);
            dash = false;
        }
        else
        {
            dash = true;
        }
    }
    return slug;
}
} // namespace kestra_presets
