/*
 * Lists and applies presets for the renderer. Names come from the compiled-in presets::kRows table
 * and from the processor's user preset store. A factory name, matched ignoring case, is chosen by
 * its menu row. Otherwise the user list is searched. Failures become a RenderError with a usage or
 * input code.
 */
#include "PresetChoice.h"

#include "ParameterSetting.h"
#include "plugin/PluginProcessor.h"
#include "RenderError.h"

#include "plugin/FactoryPresets.h"

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
    // Keeps table order, so a name's index here plus one is its menu row in applyPreset.
    for (const auto& row : presets::kRows)
        names.add (row.name);
    return names;
}

juce::String describePresets (RivuradEzerProcessor& processor)
{
    juce::String out;
    for (const auto& row : presets::kRows)
    {
        // Names are padded to 24 columns so the categories line up; a longer name pushes its
        // category right.
        out << juce::String (row.name).paddedRight (' ', 24);
        if (juce::String (row.category).isNotEmpty())
            out << row.category;
        out << "\n";
    }
    const auto user = processor.userPresets().list();
    for (const auto& name : user.names)
        out << name.paddedRight (' ', 24) << "User\n";
    for (const auto& skipped : user.skipped)
        out << "(skipped " << skipped.fileName << ": " << skipped.reason << ")\n";
    return out;
}

void applyPreset (RivuradEzerProcessor& processor, const juce::String& name)
{
    const auto names = factoryPresetNames();
    if (const int index = names.indexOf (name, true); index >= 0)
    {
        processor.choosePreset (index + 1); // menu rows count from 1
        return;
    }

    const auto userNames = processor.userPresets().list().names;
    // An exact match wins. Otherwise indexOf ignoring case gives -1 when nothing matches, and
    // StringArray's operator[] returns an empty string for that index, which the checks below rely
    // on.
    auto userName = userNames.contains (name) ? name : userNames[userNames.indexOf (name, true)];
    if (userName.isEmpty() && processor.userPresets().exists (name))
        userName = name; // listed as skipped: loading it says why
    if (userName.isEmpty())
    {
        auto all = names;
        all.addArray (userNames);
        const auto close = closeNames (name, all);
        throw RenderError (RenderError::usage,
                           ("unknown preset \"" + name + "\"; "
                            + (close.isEmpty() ? "see --list-presets" : "did you mean " + close.joinIntoString (", ") + "?"))
                               .toStdString());
    }
    // A file that exists but fails to load is an input error, with the file's full path appended
    // to the loader's message.
    if (const auto loaded = processor.loadUserPreset (userName); loaded.failed())
        throw RenderError (RenderError::input, (loaded.getErrorMessage() + " (" + processor.userPresets().fileFor (userName).getFullPathName() + ")").toStdString());
}
