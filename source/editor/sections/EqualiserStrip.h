#pragma once

#include "editor/controls/ParameterKnob.h"
#include "editor/controls/ParameterToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The equaliser strip down the right edge: eight knobs in the equaliser's
// style in two columns and five switches, all bound to the equaliser's
// parameters; its frame and brand mark are part of the background picture.
// Laid out in the panel's design geometry of the strip. Message thread only.
class EqualiserStrip : public juce::Component
{
public:
    explicit EqualiserStrip (juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    std::array<std::unique_ptr<CaptionedKnob>, 8> knobs;
    std::array<std::unique_ptr<ParameterToggle>, 5> switches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserStrip)
};
