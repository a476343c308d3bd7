#pragma once

#include "editor/controls/ParameterKnob.h"
#include "editor/controls/ParameterToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The key section's eight titled columns of side-chain filter controls:
// HIGH-PASS, LOW SHELF, BELL, HIGH SHELF, LOW-PASS, EMPHASIS, EXT KEY and
// MONITOR, placed on the columns' design grid (PanelGeometry.h). Message
// thread only.
class KeyColumns : public juce::Component
{
public:
    // One titled column, its items in reading order (a knob's caption
    // directly before the knob). The title's bounds are in the panel's
    // coordinates.
    struct Column
    {
        juce::String title;
        std::vector<juce::Component*> items;
        juce::Rectangle<int> titleBounds;
    };

    explicit KeyColumns (juce::AudioProcessorValueTreeState&);

    const std::vector<Column>& columns() const noexcept { return cols; }
    // The EXT KEY switch, which turns red while the side chain is missing.
    juce::TextButton& externalKey() noexcept { return *externalKeySwitch; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::vector<juce::Component*> knob (params::Index, const char* caption);
    ParameterToggle* toggle (params::Index, const char* text);
    ParameterChoiceBox* choice (params::Index);
    // Where the columns' area starts in the panel.
    static juce::Point<int> origin();

    juce::AudioProcessorValueTreeState& state;
    std::vector<Column> cols;
    std::vector<std::unique_ptr<CaptionedKnob>> knobs;
    std::vector<std::unique_ptr<ParameterToggle>> toggles;
    std::vector<std::unique_ptr<ParameterChoiceBox>> choices;
    ParameterToggle* externalKeySwitch = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyColumns)
};
