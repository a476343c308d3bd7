/*
 * Builds the preset menu from the factory table, the user presets listed from disk and the
 * commands, and turns a chosen ID back into a factory row, a user preset name or a command. Items
 * are told apart by ID ranges alone, so refreshMenu and chosen must agree on them. showPreset
 * stores which preset the sound reads as into presetIndex and presetModified, which update() and
 * currentUserPreset() then rely on. update() also brings the A/B, UNDO/REDO and MATCH buttons in
 * line with the processor.
 */
#include "editor/sections/PresetRow.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"
#include "editor/controls/ControlStyle.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

using namespace palette;

namespace
{
// Menu item IDs: factory rows 1..16, then the user presets, then the notes
// on skipped files (never chosen), then the commands.
constexpr int kFirstUserId = 1000;
constexpr int kFirstNoteId = 1500;
// The ranges must not overlap: factory 1..kNumRows, user presets 1000..1499, notes 1500..1999,
// commands from 2001.
static_assert (presets::kNumRows < kFirstUserId && kFirstNoteId < PresetMenu::kFirstCommandId);
} // namespace

void PresetRow::refreshMenu()
{
    presetBox.clear (juce::dontSendNotification);

    // Starting from "-" makes the first row's category differ, so its heading is added when that
    // category is not empty. An empty category adds no heading.
    juce::String category = "-";
    for (int row = 1; row <= presets::kNumRows; ++row)
    {
        const auto& preset = presets::kRows[(size_t) row - 1];
        if (category != preset.category)
        {
            category = preset.category;
            if (category.isNotEmpty())
                presetBox.addSectionHeading (category);
        }
        presetBox.addItem (preset.name, row);
    }

    const auto listing = processor.userPresets().list();
    userNames.clear();
    // At most kFirstNoteId - kFirstUserId = 500 names are kept, so user IDs never reach the notes.
    // Names past that are left out of both the menu and userNames, so chosen() and the dialogs see
    // the same list.
    for (const auto& name : listing.names)
        if (kFirstUserId + userNames.size() < kFirstNoteId)
            userNames.add (name);
    if (! userNames.isEmpty() || ! listing.skipped.empty())
        presetBox.addSectionHeading ("User presets");
    for (int i = 0; i < userNames.size(); ++i)
        presetBox.addItem (userNames[i], kFirstUserId + i);
    // Notes are capped at 500 in the same way. Each shows the file name without its extension,
    // followed by the reason in parentheses.
    for (size_t i = 0; i < listing.skipped.size() && kFirstNoteId + (int) i < PresetMenu::kFirstCommandId; ++i)
    {
        const auto& skipped = listing.skipped[i];
        const int id = kFirstNoteId + (int) i;
        presetBox.addItem (skipped.fileName.upToLastOccurrenceOf (UserPresets::kExtension, false, false) + " (skipped: "
                               + skipped.reason + ")", id);
        // Disabled, so a note can never be chosen and PresetMenu's arrow keys skip it.
        presetBox.setItemEnabled (id, false);
    }

    presetBox.addSeparator();
    presetBox.addItem (juce::String::fromUTF8 ("Save preset\u2026"), savePreset);
    presetBox.addItem (juce::String::fromUTF8 ("Rename\u2026"), renamePreset);
    presetBox.addItem (juce::String::fromUTF8 ("Delete\u2026"), deletePreset);
    presetBox.addItem ("Show presets folder", showFolder);
    // Rename and Delete are greyed out while no user preset is listed.
    presetBox.setItemEnabled (renamePreset, ! userNames.isEmpty());
    presetBox.setItemEnabled (deletePreset, ! userNames.isEmpty());

    // clear() dropped the shown selection and text; showPreset puts them back without sending a
    // change.
    showPreset();
}

juce::String PresetRow::currentUserPreset() const
{
    const auto name = processor.sound().preset;
    // A name is returned only when the sound reads as no factory row and that name is one of the
    // listed user presets; otherwise the result is empty.
    return presetIndex < 0 && userNames.contains (name) ? name : juce::String();
}

// The ID's range picks the action. For example, ID 5 loads factory row 5, and ID 1002 loads
// userNames[2].
void PresetRow::chosen (int id)
{
    if (id >= 1 && id <= presets::kNumRows)
    {
        processor.choosePreset (id);
    }
    else if (id >= kFirstUserId && id < kFirstUserId + userNames.size())
    {
        const auto name = userNames[id - kFirstUserId];
        // A failed load is reported in a note, and the menu and buttons are still refreshed below.
        if (const auto loaded = processor.loadUserPreset (name); loaded.failed())
            presetDialogs.tell ("Presets", loaded.getErrorMessage());
    }
    else if (id > PresetMenu::kFirstCommandId)
    {
        // A command shows no name: the menu returns to the sound's.
        showPreset();
        run ((Command) id);
        // Returns before update(). The dialogs' onDone runs showPreset and update once a dialog
        // actually changes something.
        return;
    }
    else
    {
        // Any other ID lands here: 0, a note's ID, or kFirstCommandId itself. Nothing is reloaded
        // or refreshed.
        return;
    }
    showPreset();
    update();
}

void PresetRow::run (Command command)
{
    switch (command)
    {
        case savePreset: presetDialogs.askToSave (currentUserPreset()); break;
        case renamePreset: presetDialogs.askToRename (userNames, currentUserPreset()); break;
        case deletePreset: presetDialogs.askToDelete (userNames, currentUserPreset()); break;
        case showFolder:
        {
            const auto& folder = processor.userPresets().folder();
            // createDirectory runs first so that a folder which does not exist yet is made before
            // startAsProcess opens it.
            folder.createDirectory();
            folder.startAsProcess();
            break;
        }
    }
}

PresetRow::PresetRow (RivuradEzerProcessor& p, std::function<void (int)> scale)
    : processor (p),
      onScale (std::move (scale)),
      matchButton ("MATCH", p.state(), params::match),
      presetDialogs (p, [this] { showPreset(); update(); })
{
    // The row itself takes no clicks; only its child controls do.
    setInterceptsMouseClicks (false, true);

    presetBox.setComponentID ("preset");
    sizeBox.setComponentID ("size");
    // Runs from PresetMenu::showPopup before the popup opens, so every opening re-reads the user
    // presets from disk.
    presetBox.onOpen = [this] { refreshMenu(); };
    presetBox.onChange = [this] { chosen (presetBox.getSelectedId()); };
    refreshMenu();

    for (auto* b : { &aButton, &bButton, &copyButton, &undoButton, &redoButton })
    {
        styleButton (*b);
        addAndMakeVisible (*b);
    }
    addAndMakeVisible (matchButton);
    aButton.setComponentID ("a");
    bButton.setComponentID ("b");
    copyButton.setComponentID ("copy");
    undoButton.setComponentID ("undo");
    redoButton.setComponentID ("redo");
    matchButton.setComponentID (params::idOf (params::match));
    aButton.onClick = [this] { processor.compare().select (0); update(); };
    bButton.onClick = [this] { processor.compare().select (1); update(); };
    copyButton.onClick = [this] { processor.compare().copyToOther(); update(); };
    undoButton.onClick = [this] { processor.compare().undo(); update(); };
    redoButton.onClick = [this] { processor.compare().redo(); update(); };

    for (auto* box : { static_cast<juce::ComboBox*> (&presetBox), &sizeBox })
    {
        styleCombo (*box);
        box->setColour (juce::ComboBox::arrowColourId, kDim);
        addAndMakeVisible (*box);
    }
    // Each size item's ID is its percent, so choosing "125 %" passes 125 to onScale. An ID of 0,
    // meaning nothing is selected, is ignored below.
    for (int percent : { 50, 75, 100, 125, 150, 175, 200 })
        sizeBox.addItem (juce::String (percent) + " %", percent);
    sizeBox.onChange = [this] {
        if (const int id = sizeBox.getSelectedId(); id >= 1 && onScale)
            onScale (id);
    };
}

void PresetRow::showPreset()
{
    const auto reading = processor.readPreset();
    presetIndex = reading.index;
    presetModified = reading.modified;
    // An unmodified factory preset is selected by ID: index 0 becomes item 1. Otherwise the
    // reading's text, such as a user name or a modified preset, is shown as plain text with no
    // item selected.
    if (presetIndex >= 0 && ! presetModified)
        presetBox.setSelectedId (presetIndex + 1, juce::dontSendNotification);
    else
        presetBox.setText (reading.text, juce::dontSendNotification);
}

void PresetRow::update()
{
    const int slot = processor.compare().currentSlot();
    aButton.setToggleState (slot == 0, juce::dontSendNotification);
    bButton.setToggleState (slot == 1, juce::dontSendNotification);
    if (const juce::String copy = slot == 0 ? "A > B" : "B > A"; copyButton.getButtonText() != copy)
        copyButton.setButtonText (copy);

    auto enable = [] (juce::Button& b, bool on) {
        b.setEnabled (on);
        // Disabled buttons are drawn at 115/255, about 45 % opacity.
        b.setAlpha (on ? 1.0f : 115.0f / 255.0f);
    };
    enable (undoButton, processor.compare().canUndo());
    enable (redoButton, processor.compare().canRedo());

    // MATCH shows what the level match has learned while it is on.
    juce::String match = "MATCH";
    if (matchButton.getToggleState())
    {
        const auto& feed = processor.meters();
        // Until the flag is set the label reads "MATCH  ..."; once it is, a learned 3.0 reads
        // "MATCH  +3.0 dB".
        if (feed.matchPublishedFlag.load (std::memory_order_relaxed))
        {
            const float db = feed.matchPublished.load (std::memory_order_relaxed);
            match << "  " << (db >= 0.0f ? "+" : "") << juce::String (db, 1) << " dB";
        }
        else
        {
            match << "  ...";
        }
    }
    if (matchButton.getButtonText() != match)
        matchButton.setButtonText (match);

    // Equality means the stored modified mark is out of date. For example, it says modified while
    // the sound matches the preset again; showPreset then reads the preset once more.
    if (presetIndex >= 0 && processor.presetMatches (presetIndex) == presetModified)
        showPreset();
}

// Only keys with the command modifier count. Z without Shift undoes; Y, or Shift-Z, redoes. Any
// other key returns false and changes nothing.
bool PresetRow::handleShortcut (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z', y = code == 'Y' || code == 'y';
    if (z && ! mods.isShiftDown())
        processor.compare().undo();
    else if (y || (z && mods.isShiftDown()))
        processor.compare().redo();
    else
        return false;
    update();
    return true;
}

// Each control takes its rectangle from the panel's design geometry, placed within the preset row.
void PresetRow::resized()
{
    const auto& row = panel::kPresetRow;
    presetBox.setBounds (panel::rectIn (row, panel::kPresetMenu));
    aButton.setBounds (panel::rectIn (row, panel::kAButton));
    bButton.setBounds (panel::rectIn (row, panel::kBButton));
    copyButton.setBounds (panel::rectIn (row, panel::kCopyButton));
    undoButton.setBounds (panel::rectIn (row, panel::kUndoButton));
    redoButton.setBounds (panel::rectIn (row, panel::kRedoButton));
    sizeBox.setBounds (panel::rectIn (row, panel::kSizeMenu));
    matchButton.setBounds (panel::rectIn (row, panel::kMatchButton));
}
