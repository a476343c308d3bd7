#include "PresetChoice.h"

#include "ParameterSetting.h"
#include "plugin/PluginProcessor.h"
#include "RenderError.h"

#include "plugin/FactoryPresets.h"

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
    for (const auto& row : presets::kRows)
        names.add (row.name);
    return names;
}

juce::String describePresets()
{
    juce::String out;
    for (const auto& row : presets::kRows)
    {
        out << juce::String (row.name).paddedRight (' ', 24);
        if (juce::String (row.category).isNotEmpty())
            out << row.category;
        out << "\n";
    }
    return out;
}

void applyFactoryPreset (RivuradEzerProcessor& processor, const juce::String& name)
{
    const auto names = factoryPresetNames();
    const int index = names.indexOf (name, true);
    if (index < 0)
    {
        const auto close = closeNames (name, names);
        throw RenderError (RenderError::usage,
                           ("unknown preset \"" + name + "\"; "
                            + (close.isEmpty() ? "see --list-presets" : "did you mean " + close.joinIntoString (", ") + "?"))
                               .toStdString());
    }

    processor.choosePreset (index + 1); // menu rows count from 1
}
