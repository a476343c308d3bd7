#include "editor/sections/PresetRow.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"
#include "editor/controls/ControlStyle.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

using namespace palette;

PresetRow::PresetRow (RivuradEzerProcessor& p, std::function<void (int)> scale)
    : processor (p), onScale (std::move (scale)), matchButton ("MATCH", p.state(), params::match)
{
    setInterceptsMouseClicks (false, true);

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
    presetBox.setComponentID ("preset");
    sizeBox.setComponentID ("size");
    presetBox.onChange = [this] {
        const int row = presetBox.getSelectedId();
        if (row < 1 || row > presets::kNumRows)
            return;
        processor.choosePreset (row);
        showPreset();
        update();
    };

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

    for (auto* box : { &presetBox, &sizeBox })
    {
        styleCombo (*box);
        box->setColour (juce::ComboBox::arrowColourId, kDim);
        addAndMakeVisible (*box);
    }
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
        b.setAlpha (on ? 1.0f : 115.0f / 255.0f);
    };
    enable (undoButton, processor.compare().canUndo());
    enable (redoButton, processor.compare().canRedo());

    // MATCH shows what the level match has learned while it is on.
    juce::String match = "MATCH";
    if (matchButton.getToggleState())
    {
        const auto& feed = processor.meters();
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

    if (presetIndex >= 0 && processor.presetMatches (presetIndex) == presetModified)
        showPreset();
}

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
