#pragma once

#include "editor/controls/ChoiceButtons.h"
#include "editor/controls/ParameterToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The title bar and the row of mode buttons under it: the stereo mode
// (STEREO, DUAL L/R, MID/SIDE), the meter mode (GR, +4, +10) and BYPASS.
// Leaving Stereo starts the second channel from the settings both channels
// shared. Laid out in the panel's design geometry of the row. Message thread
// only.
class ModeRow : public juce::Component
{
public:
    // The callbacks hear each mode once at construction and on every change.
    ModeRow (juce::AudioProcessorValueTreeState&, std::function<void (int mode)> stereoChanged,
             std::function<void (int mode)> meterChanged);

    void resized() override;

private:
    void chooseStereoMode (int mode);

    juce::AudioProcessorValueTreeState& state;
    juce::TextButton title { "KESTRA  OPTICAL COMPRESSOR" };
    ChoiceButtons stereo { "STEREO", "DUAL L/R", "MID/SIDE" };
    ChoiceButtons meter { "GR", "+4", "+10" };
    ParameterToggle bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeRow)
};
