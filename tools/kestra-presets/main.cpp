#include "FactoryStates.h"
#include "Lv2Presets.h"
#include "Vst3Presets.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Writes the factory presets where hosts look for them, from the plug-in's
// own preset table and state: the output is the same on every run.
//
//   kestra-presets [--lv2 <bundle>] [--vst3 <folder>] [--install-vst3 <folder>] [--reference <file>]
//
// --lv2           adds the presets to a built LV2 bundle and lists them in its manifest
// --vst3          fills the folder with .vstpreset files, side by side
// --install-vst3  installs them into a user's preset folder (which may hold the
//                 user's own presets), removing the factory copies an earlier
//                 version put into a folder per category
// --reference  writes what each preset holds (name, files, state, every
//              parameter's value, normalised and in its units), which the host tests compare
//              the loaded presets with
namespace
{
juce::String pluginUri()
{
    return JucePlugin_LV2URI;
}

juce::Result writeReference (const std::vector<kestra_presets::Preset>& presets, const juce::File& file)
{
    juce::XmlElement root ("KESTRA_PRESETS");
    root.setAttribute ("plugin", pluginUri());
    for (const auto& preset : presets)
    {
        auto* e = root.createNewChildElement ("PRESET");
        e->setAttribute ("row", preset.row);
        e->setAttribute ("name", preset.name);
        e->setAttribute ("category", preset.category);
        e->setAttribute ("lv2", kestra_presets::lv2::presetUri (pluginUri(), preset));
        e->setAttribute ("vst3", kestra_presets::vst3::fileName (preset));
        e->setAttribute ("state", preset.state.toBase64Encoding());
        for (const auto& v : preset.values)
        {
            auto* value = e->createNewChildElement ("VALUE");
            value->setAttribute ("id", v.id);
            value->setAttribute ("name", v.name);
            value->setAttribute ("value", juce::String ((double) v.normalised, 9));
            value->setAttribute ("plain", juce::String ((double) v.plain, 9));
            value->setAttribute ("min", juce::String ((double) v.minimum, 9));
            value->setAttribute ("max", juce::String ((double) v.maximum, 9));
        }
    }
    file.getParentDirectory().createDirectory();
    return root.writeTo (file) ? juce::Result::ok() : juce::Result::fail ("cannot write " + file.getFullPathName());
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.isEmpty() || args.size() % 2 != 0)
    {
        std::cerr << "usage: kestra-presets [--lv2 <bundle>] [--vst3 <folder>] [--install-vst3 <folder>] [--reference <file>]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = kestra_presets::factoryPresets();
    for (int i = 0; i < args.size(); i += 2)
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
        juce::Result result = juce::Result::ok();
        if (args[i] == "--lv2")
            result = kestra_presets::lv2::writeBundle (pluginUri(), presets, target);
        else if (args[i] == "--vst3")
            result = kestra_presets::vst3::writeFolder (presets, target);
        else if (args[i] == "--install-vst3")
            result = kestra_presets::vst3::install (presets, target, [] (const juce::File& f)
                                                    { std::cout << "Removed the earlier factory copy " << f.getFullPathName() << "\n"; });
        else if (args[i] == "--reference")
            result = writeReference (presets, target);
        else
            result = juce::Result::fail ("unknown option " + args[i]);
        if (result.failed())
        {
            std::cerr << "kestra-presets: " << result.getErrorMessage() << "\n";
            return 1;
        }
    }
    return 0;
}
