#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A knob bound to one host parameter. Every knob of the panel is one of
// these: what every knob does is written once, here, and its kind gives the
// few things that differ between the panel's knobs (text box, drawing style,
// drag length, caption).
//
// Under the hand: dragging up or right turns it up (Shift: a tenth as fast),
// a double-click returns it to the parameter's default, the mouse wheel and
// the arrow keys (while it has the keyboard focus) move it one step (a
// hundredth of its travel; a tenth of that with Shift; one setting for a
// stepped knob), the text box below it takes typed values in the parameter's
// units (a click on it, or Return while the knob has the focus, opens it),
// and a right-click opens the parameter's menu. Hovering shows the
// parameter's name and value.
//
// Each of these reaches the host as one gesture (one begin and one end),
// begun only once the value really changes: a drag from press to release, a
// double-click, a typed value, and a burst of wheel notches or key presses,
// which ends after a pause (kBurstPauseMs), when the pointer leaves or when
// the knob loses the focus. Message thread only.
class ParameterKnob : public juce::Slider,
                      private juce::Timer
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

    // Ends a wheel or key burst now rather than after the pause.
    void endGesture();
    bool gestureOpen() const noexcept { return gesture != nullptr; }

    // One step of the wheel or the arrow keys, in the knob's proportion of
    // travel (a stepped knob moves by one setting instead).
    static constexpr double kStep = 0.01;
    static constexpr double kFineFactor = 0.1;
    // A drag with Shift held moves the knob this much slower.
    static constexpr double kFineDragFactor = 0.1;
    static constexpr int kBurstPauseMs = 400;

    // Styles the caption shown above a knob of a kind.
    static void styleCaption (juce::Label&, Kind);

    // The parameter's name and value.
    juce::String getTooltip() override;
    // Typed text in the parameter's units; text that names no value of it
    // leaves the value as it is.
    double getValueFromText (const juce::String&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;

private:
    bool isStepped() const noexcept;
    // The value `steps` steps (of kStep, or kStep * kFineFactor when fine)
    // away from the present one.
    double valueSteppedBy (int steps, bool fine);
    double legal (double value) const;
    // Sets the value within the open gesture, beginning one if the value
    // changes and none is open.
    void moveTo (double value);
    void timerCallback() override;
    void quietTextBox();

    const Kind knobKind;
    juce::AudioProcessorValueTreeState& state;
    params::Index index;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    // The host gesture in progress; the slider's attachment begins it when
    // this is made and ends it when this goes.
    std::unique_ptr<juce::Slider::ScopedDragNotification> gesture;
    // The drag: where the pointer was last, and where along the travel the
    // drag has brought the knob (a stepped knob shows the nearest setting).
    bool dragging = false;
    juce::Point<float> lastDragPosition;
    double dragProportion = 0.0;
    // Wheel movement of a smooth wheel (a touchpad) not yet a whole step.
    double wheelRemainder = 0.0;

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
