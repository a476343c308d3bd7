#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A knob bound to one host parameter. Every knob of the panel is one of
// these: what every knob does is written once, here, and its kind gives the
// few things that differ between the panel's knobs (text box, drawing style,
// drag length, caption). Message thread only.
class ParameterKnob : public juce::Slider
{
public:
    enum class Kind
    {
        unit,              // GAIN and REDUCTION of the channel units, and MIX
        key,               // the key section's knobs
        equaliser,         // the equaliser strip's gain knobs
        equaliserStepped   // the equaliser strip's knobs that choose one of a few settings
    };

    ParameterKnob (Kind, juce::AudioProcessorValueTreeState&, params::Index);
    ~ParameterKnob() override;

    // Binds the knob to another parameter (the second channel unit shows the
    // first unit's parameters in Stereo); the old binding is dropped first.
    void bind (params::Index);

    Kind kind() const noexcept { return knobKind; }
    params::Index parameter() const noexcept { return index; }
    // The host parameter the knob is bound to now.
    juce::RangedAudioParameter& hostParameter() const;

    // Styles the caption shown above a knob of a kind.
    static void styleCaption (juce::Label&, Kind);

private:
    const Kind knobKind;
    juce::AudioProcessorValueTreeState& state;
    params::Index index;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};

// A knob with its caption, as every knob of the panel has one. The owner adds
// both to itself and places them.
struct CaptionedKnob
{
    CaptionedKnob (ParameterKnob::Kind, juce::AudioProcessorValueTreeState&, params::Index, const juce::String& caption);

    ParameterKnob knob;
    juce::Label caption;
};
