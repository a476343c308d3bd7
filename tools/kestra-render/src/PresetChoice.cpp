#include "PresetChoice.h"

#include "ParameterSetting.h"
#include "PluginProcessor.h"
#include "RenderError.h"

// The factory preset table comes with the plug-in's preset support; a build
// without it has no presets to offer, and says so.
#if __has_include("FactoryPresets.h")
#include "FactoryPresets.h"
#define KESTRA_RENDER_HAS_PRESETS 1
#else
#define KESTRA_RENDER_HAS_PRESETS 0
#endif

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
#if KESTRA_RENDER_HAS_PRESETS
    for (const auto& row : presets::kRows)
        names.add (row.name);
#endif
    return names;
}

juce::String describePresets()
{
#if KESTRA_RENDER_HAS_PRESETS
    juce::String out;
    for (const auto& row : presets::kRows)
    {
        out << juce::String (row.name).paddedRight (' ', 24);
        if (juce::String (row.category).isNotEmpty())
            out << row.category;
        out << "\n";
    }
    return out;
#else
    return "No factory presets in this build.\n";
#endif
}

void applyFactoryPreset (RivuradEzerProcessor& processor, const juce::String& name)
{
    const auto names = factoryPresetNames();
    if (names.isEmpty())
        throw RenderError (RenderError::usage,
                           ("unknown preset \"" + name + "\": this build has no factory presets").toStdString());

    const int index = names.indexOf (name, true);
    if (index < 0)
    {
        const auto close = closeNames (name, names);
        throw RenderError (RenderError::usage,
                           ("unknown preset \"" + name + "\"; "
                            + (close.isEmpty() ? "see --list-presets" : "did you mean " + close.joinIntoString (", ") + "?"))
                               .toStdString());
    }

#if KESTRA_RENDER_HAS_PRESETS
    processor.choosePreset (index + 1); // menu rows count from 1
#else
    juce::ignoreUnused (processor);
#endif
}
