// The preset and compare row through its controls: the menu's sections, the
// " *" mark, the A / B / copy texts, UNDO and REDO enabling, the MATCH text.
#include "EditorRig.h"

using namespace editor_test;

namespace
{
// Reaches the preset row's controls by id within panel through the rig's control helper, and
// advances the editor only by explicit ticks.
struct ProControlsTest : EditorRig
{
    juce::TextButton& button (const juce::String& id) { return control<juce::TextButton> (panel, id); }
    juce::ComboBox& menu() { return control<juce::ComboBox> (panel, "preset"); }
    // One round of the slow duties (every sixth tick).
    void refresh()
    {
        // Six ticks in a row always include one slow-duty tick, whatever phase the tick counter
        // starts in.
        for (int i = 0; i < 6; ++i)
            tick();
    }
};
} // namespace

TEST_F (ProControlsTest, MenuHasTheSectionsInOrderAndTheStarComesAndGoes)
{
    // Flattens the menu into one string so that order, section headers (in brackets) and
    // separators ("---") are checked in a single comparison.
    juce::StringArray shown;
    for (juce::PopupMenu::MenuItemIterator it (*menu().getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        shown.add (item.isSectionHeader ? "[" + item.text + "]" : item.isSeparator ? "---" : item.text);
    }
    // The user presets follow in their own section when there are any (see
    // PresetMenuTest.cpp); this home folder has none.
    EXPECT_EQ (shown.joinIntoString ("|"),
               juce::String::fromUTF8 (
                   "Default|[Vocals]|Vocal Gentle|Vocal Leveler|Vocal Upfront|Vocal Peak Limit|Vocal Bright Control|"
                   "[Bass]|Bass Even|Bass Tight Limit|[Drums]|Drum Bus Glue|Drums Parallel Squash|[Instruments]|Keys Even|"
                   "Lead Smooth|Pad Glue|[Mix Bus]|Mix Bus Gentle|Mix Bus Parallel|Mix Bus M/S Glue|"
                   "---|Save preset\u2026|Rename\u2026|Delete\u2026|Show presets folder"));

    menu().setSelectedId (1, juce::sendNotificationSync);
    const float gain = param (processor, "gain").getValue();
    // The star follows the values, not the edit history: moving gain away and back to its loaded
    // value clears it while id 1 stays selected.
    automate (processor, "gain", gain + 0.1f);
    refresh();
    EXPECT_EQ (menu().getText(), "Default *");
    automate (processor, "gain", gain);
    refresh();
    EXPECT_EQ (menu().getText(), "Default");
    EXPECT_EQ (menu().getSelectedId(), 1);

    // M/S Glue watches the second unit, a Stereo preset does not.
    menu().setSelectedId (16, juce::sendNotificationSync);
    // Item 16 is Mix Bus M/S Glue, the sixteenth item after Default and the fifteen factory
    // presets above it.
    automate (processor, "reduction2", 0.9f);
    refresh();
    EXPECT_EQ (menu().getText(), "Mix Bus M/S Glue *");
    // Item 2 is Vocal Gentle; the same change to reduction2 must leave its text without the star.
    menu().setSelectedId (2, juce::sendNotificationSync);
    automate (processor, "reduction2", 0.9f);
    refresh();
    EXPECT_EQ (menu().getText(), "Vocal Gentle");
}

TEST_F (ProControlsTest, CompareAndHistoryButtonsShowWhatTheyWouldDo)
{
    refresh();
    EXPECT_TRUE (button ("a").getToggleState());
    EXPECT_EQ (button ("copy").getButtonText(), "A > B");
    EXPECT_FALSE (button ("undo").isEnabled());
    EXPECT_FALSE (button ("redo").isEnabled());
    // A disabled history button is dimmed to 115/255, about 0.45, rather than hidden.
    EXPECT_FLOAT_EQ (button ("undo").getAlpha(), 115.0f / 255.0f);

    // Loading item 7 (Bass Even) creates the first undo step; undoing it then enables redo.
    menu().setSelectedId (7, juce::sendNotificationSync);
    refresh();
    EXPECT_TRUE (button ("undo").isEnabled());
    EXPECT_FLOAT_EQ (button ("undo").getAlpha(), 1.0f);
    button ("undo").onClick();
    EXPECT_TRUE (button ("redo").isEnabled());

    button ("b").onClick();
    EXPECT_TRUE (button ("b").getToggleState());
    EXPECT_FALSE (button ("a").getToggleState());
    EXPECT_EQ (button ("copy").getButtonText(), "B > A");
    // With B active, mix is set to 0.25, copied B > A, and A is selected again, so A must now hold
    // 0.25.
    automate (processor, "mix", 0.25f);
    button ("copy").onClick();
    button ("a").onClick();
    EXPECT_FLOAT_EQ (param (processor, "mix").getValue(), 0.25f);
    EXPECT_EQ (button ("copy").getButtonText(), "A > B");
}

TEST_F (ProControlsTest, MatchShowsWhatTheLevelMatchLearned)
{
    auto& feed = processor.meters();
    struct Case { bool on; bool learned; float db; const char* text; };
    // The cases check: off shows a bare MATCH even with a learned value; on but not yet learned
    // shows dots; a learned value shows one signed decimal, so -3.44 becomes -3.4 and zero becomes
    // +0.0.
    for (const auto& c : { Case { false, true, 1.5f, "MATCH" }, Case { true, false, 0.0f, "MATCH  ..." },
                           Case { true, true, 1.5f, "MATCH  +1.5 dB" }, Case { true, true, 0.0f, "MATCH  +0.0 dB" },
                           Case { true, true, -3.44f, "MATCH  -3.4 dB" } })
    {
        automate (processor, "match", c.on ? 1.0f : 0.0f);
        feed.matchPublished.store (c.db);
        feed.matchPublishedFlag.store (c.learned);
        refresh();
        EXPECT_EQ (button ("match").getButtonText(), c.text);
    }
}
