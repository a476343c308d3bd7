#include "ParameterSetting.h"
#include "PresetChoice.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

// The user manual (docs/manual.md) quotes the parameter table: every
// parameter has one row in its tables with its name, ID, range and default
// exactly as --list-params prints them, and every factory preset is named,
// so the manual cannot drift from the plug-in.
namespace
{
juce::StringArray manualLines()
{
    juce::StringArray lines;
    lines.addLines (juce::File (KESTRA_MANUAL).loadFileAsString());
    return lines;
}

// A table cell's text as Markdown needs it.
juce::String cell (const juce::String& text)
{
    return "| " + text.replace ("|", "\\|") + " |";
}
} // namespace

TEST (Manual, EveryParameterHasARowWithItsRangeAndDefault)
{
    const auto lines = manualLines();
    ASSERT_GT (lines.size(), 100) << KESTRA_MANUAL;
    RivuradEzerProcessor p;
    for (auto* q : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (q);
        ASSERT_NE (ranged, nullptr);
        const auto d = describeParameter (*ranged);
        SCOPED_TRACE (d.id.toStdString());
        juce::StringArray rows;
        for (const auto& line : lines)
            if (line.startsWith ("| ") && line.contains (cell ("`" + d.id + "`")))
                rows.add (line);
        ASSERT_EQ (rows.size(), 1) << "rows naming " << d.id;
        const auto& row = rows[0];
        EXPECT_TRUE (row.startsWith (cell (d.name))) << row;
        EXPECT_TRUE (row.contains (cell ("`" + d.id + "`") + " " + d.range.replace ("|", "\\|") + " |")) << d.range << "\n" << row;
        EXPECT_TRUE (row.contains (cell (d.range) + " " + d.defaultText.replace ("|", "\\|") + " |")) << d.defaultText << "\n" << row;
    }
}

TEST (Manual, NamesEveryFactoryPreset)
{
    const auto text = manualLines().joinIntoString ("\n");
    for (const auto& name : factoryPresetNames())
        EXPECT_TRUE (text.contains (name)) << name;
}
