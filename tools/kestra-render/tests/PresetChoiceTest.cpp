#include "plugin/PluginProcessor.h"
#include "PresetChoice.h"
#include "RenderError.h"

#include "common/DataHome.h"

#include <gtest/gtest.h>

// Every factory preset can be chosen by its name in any case, and a
// misspelt name is refused with the close names.
TEST (PresetChoice, ChoosesByName)
{
    const ScopedDataHome home; // no user presets
    const auto names = factoryPresetNames();
    ASSERT_EQ (names.size(), 16);

    for (const auto& name : names)
    {
        RivuradEzerProcessor p;
        applyPreset (p, name.toUpperCase());
        EXPECT_EQ (p.state().state.getProperty ("preset").toString(), name);
    }

    RivuradEzerProcessor p;
    const auto before = p.sound().values;
    const auto misspelt = names[names.size() - 1].dropLastCharacters (1) + "#";
    try
    {
        applyPreset (p, misspelt);
        ADD_FAILURE() << misspelt << " was accepted";
    }
    catch (const RenderError& e)
    {
        EXPECT_NE (std::string (e.what()).find (names[names.size() - 1].toStdString()), std::string::npos) << e.what();
    }
    EXPECT_EQ (p.sound().values, before);
}

// User presets come after the factory names: a file named like a factory
// preset never shadows it, a user preset is found by its name in any case,
// and a damaged one is an error that says so.
TEST (PresetChoice, UserPresetsAfterTheFactoryOnes)
{
    const ScopedDataHome home;
    {
        RivuradEzerProcessor author;
        author.state().getParameter ("reduction")->setValueNotifyingHost (0.77f);
        ASSERT_TRUE (author.saveUserPreset ("Night Bass").wasOk());
        home.presets().getChildFile ("Night Bass.kestrapreset").copyFileTo (home.presets().getChildFile ("Vocal Gentle.kestrapreset"));
        home.presets().getChildFile ("Broken.kestrapreset").replaceWithText ("not a state");
    }

    RivuradEzerProcessor p;
    applyPreset (p, "vocal gentle");
    EXPECT_EQ (p.sound().preset, "Vocal Gentle");
    EXPECT_TRUE (p.presetMatches (1));

    applyPreset (p, "NIGHT BASS");
    EXPECT_EQ (p.sound().preset, "Night Bass");
    EXPECT_NEAR (p.state().getParameter ("reduction")->getValue(), 0.77f, 1e-6f);

    const auto before = p.sound().values;
    for (const auto* name : { "Broken", "Nite Bass" })
    {
        try
        {
            applyPreset (p, name);
            ADD_FAILURE() << name << " was accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE (std::string (e.what()).find (juce::String (name) == "Broken" ? "damaged" : "Night Bass"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ (p.sound().values, before);

    const auto listed = describePresets (p);
    EXPECT_TRUE (listed.contains ("Night Bass") && listed.contains ("User"));
    EXPECT_TRUE (listed.contains ("Broken.kestrapreset: damaged or foreign"));
}
