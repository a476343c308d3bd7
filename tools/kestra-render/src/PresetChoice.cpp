#include "PresetChoice.h"

#include "ParameterSetting.h"
#include "PluginProcessor.h"
#include "RenderError.h"

juce::StringArray factoryPresetNames()
{
    // The plug-in does not carry a factory preset table yet.
    return {};
}

void applyFactoryPreset (RivuradEzerProcessor& processor, const juce::String& name)
{
    juce::ignoreUnused (processor);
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
    jassertfalse; // reached only once presets exist: choose preset `index` here
}
