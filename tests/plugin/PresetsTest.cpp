/*
 * Checks the factory presets on a processor driven through the driver helpers: choosing a row,
 * reading back which preset is shown and whether it has been changed, and undoing a preset choice
 * in one step. choosePreset numbers rows from 1, while kRows, readPreset and presetMatches use
 * indices from 0. pump runs the message loop so that gestures finish before the compare history is
 * read or undone.
 */
#include "ProcessorDriver.h"

#include "plugin/FactoryPresets.h"

using namespace driver;

namespace
{
// Settings that differ from every preset, key filter and equaliser switches included.
void scramble (RivuradEzerProcessor& p)
{
    // Values are plain and set through setPlain without gestures; the last four are the parameters
    // that a preset must leave as they are.
    const std::pair<const char*, float> plainValues[] = {
        { "reduction", 0.9f }, { "gain", 0.1f }, { "mode", 1 }, { "stereo", 1 }, { "reduction2", 0.8f },
        { "gain2", 0.2f }, { "mode2", 1 }, { "mix", 0.33f }, { "scHz", 500 }, { "scSlope", 2 }, { "emph", 6 },
        { "extKey", 1 }, { "extDb", 5 }, { "lsOn", 1 }, { "lsHz", 300 }, { "lsDb", -4 }, { "bellOn", 1 },
        { "bellHz", 2000 }, { "bellDb", 3 }, { "bellQ", 4 }, { "hsOn", 1 }, { "hsHz", 8000 }, { "hsDb", 2 },
        { "lpOn", 1 }, { "lpHz", 5000 }, { "lpSlope", 0 }, { "tsOn", 0 }, { "tsHf", 1 }, { "tsHfGain", 0.1f },
        { "tsMid", 3 }, { "tsMidGain", 0.9f }, { "tsHiQ", 0 }, { "tsLf", 4 }, { "tsLfGain", 0.2f }, { "tsHp", 4 },
        { "tsLp", 0 }, { "tsEqIn", 0 }, { "tsFiltIn", 0 }, { "tsPhase", 1 },
        { "bypass", 1 }, { "meter", 2 }, { "match", 1 }, { "listen", 1 },
    };
    for (const auto& [id, v] : plainValues)
        setPlain (p, id, v);
}
} // namespace

TEST (Presets, EachRowSetsExactlyItsValuesAndOneUndoReturns)
{
    for (int row = 1; row <= presets::kNumRows; ++row)
    {
        // kRows counts from 0 while the loop's row counts from 1.
        const auto& preset = presets::kRows[(size_t) row - 1];
        SCOPED_TRACE (preset.name);
        RivuradEzerProcessor p;
        scramble (p);
        // Pumping before the step is read lets the scramble settle into the compare history, so
        // that undo is measured against it.
        pump();
        const auto before = p.compare().step();
        // bypass, meter, match and listen are kept as raw normalised values and compared after the
        // preset is chosen.
        const auto untouched = std::vector<float> { param (p, "bypass").getValue(), param (p, "meter").getValue(),
                                                    param (p, "match").getValue(), param (p, "listen").getValue() };

        p.choosePreset (row);
        for (int c = 0; c < presets::kNumColumns; ++c)
        {
            const auto* id = params::idOf (presets::kColumns[(size_t) c]);
            auto& q = param (p, id);
            // Exact equality: the preset must store the normalised form of its plain column value.
            EXPECT_EQ (q.getValue(), q.convertTo0to1 (preset.value (c))) << id;
        }
        // Each kFixed entry must hold its own plain value after any row is chosen.
        for (const auto& f : presets::kFixed)
            EXPECT_EQ (plain (p, params::idOf (f.param)), f.value) << params::idOf (f.param);
        // The parameters in kKeyDefaults go back to their defaults, undoing what scramble set.
        for (auto index : presets::kKeyDefaults)
        {
            const auto* id = params::idOf (index);
            EXPECT_EQ (param (p, id).getValue(), param (p, id).getDefaultValue()) << id;
        }
        EXPECT_EQ (untouched, (std::vector<float> { param (p, "bypass").getValue(), param (p, "meter").getValue(),
                                                   param (p, "match").getValue(), param (p, "listen").getValue() }));

        const auto reading = p.readPreset();
        EXPECT_EQ (reading.index, row - 1);
        EXPECT_FALSE (reading.modified);
        EXPECT_EQ (reading.text, preset.name);
        // Only the chosen row may match the current values, so no two rows may hold the same
        // settings.
        for (int other = 0; other < presets::kNumRows; ++other)
            EXPECT_EQ (p.presetMatches (other), other == row - 1) << "row " << other + 1;

        pump();
        // A single undo must return to the step from before the preset and leave nothing more to
        // undo, so choosing a preset records exactly one step.
        p.compare().undo();
        EXPECT_TRUE (CompareHistory::sameStep (p.compare().step(), before));
        EXPECT_FALSE (p.compare().canUndo());
    }
}

TEST (Presets, TheTableReadsAsTheMenuShowsIt)
{
    EXPECT_STREQ (presets::kRows[0].name, "Default");
    EXPECT_STREQ (presets::kRows[0].category, "");
    // The first row is the parameter defaults.
    RivuradEzerProcessor p;
    EXPECT_TRUE (p.presetMatches (0));
    const auto reading = p.readPreset();
    EXPECT_EQ (reading.index, 0);
    EXPECT_FALSE (reading.modified);
    EXPECT_EQ (reading.text, "Default");

    // Categories come in runs, so that each is one heading in the menu.
    juce::StringArray seen;
    // Each change of category must bring one not seen before; starting at 1 skips Default, so its
    // empty category is not in the list.
    for (size_t i = 1; i < presets::kRows.size(); ++i)
        if (juce::String (presets::kRows[i].category) != presets::kRows[i - 1].category)
        {
            EXPECT_FALSE (seen.contains (presets::kRows[i].category)) << presets::kRows[i].category;
            seen.add (presets::kRows[i].category);
        }
    EXPECT_EQ (seen, juce::StringArray ({ "Vocals", "Bass", "Drums", "Instruments", "Mix Bus" }));
}

TEST (Presets, AChangedKnobMarksThePresetModifiedUntilTurnedBackExactly)
{
    RivuradEzerProcessor p;
    p.choosePreset (1);
    const float start = param (p, "gain").getValue();
    // turn is a full gesture; 0.05 off the preset's normalised gain marks it modified and adds '
    // *' to the text.
    turn (p, "gain", start + 0.05f);
    auto r = p.readPreset();
    EXPECT_TRUE (r.modified);
    EXPECT_EQ (r.text, "Default *");

    turn (p, "gain", start);
    r = p.readPreset();
    EXPECT_FALSE (r.modified);
    EXPECT_EQ (r.text, "Default");

    // A key filter switch counts too, and a name that is no factory row never does.
    turn (p, "bellOn", 1.0f);
    EXPECT_TRUE (p.readPreset().modified);
    // A preset property naming no factory row gives index -1 and its text as it is, never marked
    // modified.
    p.setStateProperty ("preset", "My Own");
    r = p.readPreset();
    EXPECT_EQ (r.index, -1);
    EXPECT_FALSE (r.modified);
    EXPECT_EQ (r.text, "My Own");
}

TEST (Presets, SecondChannelKnobsCountOnlyWhenTheChannelsAreSeparate)
{
    struct Case { int row; bool modified; };
    // Turning the second channel's knobs must mark row 16 as modified but leave rows 2 and 10
    // unmodified.
    for (const auto c : { Case { 16, true }, Case { 2, false }, Case { 10, false } })
    {
        RivuradEzerProcessor p;
        p.choosePreset (c.row);
        for (auto* id : { "reduction2", "gain2", "mode2" })
        {
            const float was = param (p, id).getValue();
            // Each knob goes towards the far end from where it was, then back to its exact value,
            // which must clear the mark.
            turn (p, id, was > 0.5f ? 0.0f : 1.0f);
            EXPECT_EQ (p.readPreset().modified, c.modified) << c.row << " " << id;
            turn (p, id, was);
            EXPECT_FALSE (p.readPreset().modified);
        }
    }
}

TEST (Presets, RowsOutsideTheTableAreIgnored)
{
    RivuradEzerProcessor p;
    scramble (p);
    const auto values = allValues (p);
    // Row 0, a negative row and rows 17 and 1000 change no value.
    for (int row : { 0, -1, 17, 1000 })
        p.choosePreset (row);
    EXPECT_EQ (allValues (p), values);
    EXPECT_FALSE (p.presetMatches (16));
    EXPECT_FALSE (p.presetMatches (-1));
}
