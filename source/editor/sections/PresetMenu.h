#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset menu's combo box: it lets its owner fill it again just before
// the popup opens (the user presets are read from disk then), and its arrow
// keys step only through the presets, never onto the commands after them.
// Message thread.
class PresetMenu : public juce::ComboBox
{
public:
    // Items with an ID from here on are commands, not presets.
    static constexpr int kFirstCommandId = 2000;

    std::function<void()> onOpen;

    void showPopup() override;
    bool keyPressed (const juce::KeyPress&) override;
};
