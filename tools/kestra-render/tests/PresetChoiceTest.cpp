#include "plugin/PluginProcessor.h"
#include "PresetChoice.h"
#include "RenderError.h"

#include <gtest/gtest.h>

// Every factory preset can be chosen by its name in any case, and a
// misspelt name is refused with the close names.
TEST (PresetChoice, ChoosesByName)
{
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
