#pragma once

#include "editor/controls/ParameterToggle.h"
#include "editor/sections/PresetDialogs.h"
#include "editor/sections/PresetMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RivuradEzerProcessor;

// The row of preset and compare controls: the preset menu (the factory
// presets, then the user's own, read from disk each time the menu opens, and
// the commands that save, rename and delete them and show their folder), the A / B
// slots and the copy between them, UNDO and REDO, the size menu and MATCH. It
// drives the processor's presets, A/B slots and undo history, and shows the
// level match's learned difference from the meter feed. Laid out in the
// panel's design geometry of the row. Message thread only: the panel calls
// update() every sixth timer tick and showPreset() when a state or A/B
// switch changed the sound.
class PresetRow : public juce::Component
{
public:
    // onScale: the size menu's choice of a percent, for the editor window.
    PresetRow (RivuradEzerProcessor&, std::function<void (int percent)> onScale);

    // Refreshes the menu's text from the preset the state names, marked " *"
    // when the sound no longer matches it.
    void showPreset();
    // Refreshes the compare and history buttons and the MATCH text.
    void update();
    // Undo (Command-Z) and redo (Command-Y, Command-Shift-Z); whether the key
    // was one of them.
    bool handleShortcut (const juce::KeyPress&);

    juce::ComboBox& sizeMenu() noexcept { return sizeBox; }

    // The menu's entries, read again as when it opens.
    void refreshMenu();
    // The menu's commands (their IDs in the menu) and the dialogs they open.
    enum Command
    {
        savePreset = PresetMenu::kFirstCommandId + 1,
        renamePreset,
        deletePreset,
        showFolder
    };
    void run (Command);
    PresetDialogs& dialogs() noexcept { return presetDialogs; }

    void resized() override;

private:
    // What choosing a menu entry does.
    void chosen (int id);
    // The user preset the sound is named after, or nothing.
    juce::String currentUserPreset() const;

    RivuradEzerProcessor& processor;
    std::function<void (int)> onScale;
    PresetMenu presetBox;
    juce::ComboBox sizeBox;
    juce::TextButton aButton { "A" }, bButton { "B" }, copyButton { "A > B" };
    juce::TextButton undoButton { "UNDO" }, redoButton { "REDO" };
    ParameterToggle matchButton;
    int presetIndex = -1;
    bool presetModified = false;
    // The user presets as the menu lists them, in the order of their IDs.
    juce::StringArray userNames;
    PresetDialogs presetDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetRow)
};
