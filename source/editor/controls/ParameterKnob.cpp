#include "editor/controls/ParameterKnob.h"

#include "editor/Palette.h"
#include "editor/PanelGeometry.h"
#include "editor/controls/ControlStyle.h"
#include "editor/controls/Parameters.h"

using namespace palette;

namespace
{
// The text box below the knob (the rotary area is the rest of its bounds).
struct TextBox
{
    int width, height;
};

TextBox textBoxOf (ParameterKnob::Kind kind)
{
    switch (kind)
    {
        case ParameterKnob::Kind::unit: return { 64, panel::kKnobTextBoxHeight };
        case ParameterKnob::Kind::key: return { 54, panel::kKeyKnobTextBoxHeight };
        case ParameterKnob::Kind::equaliser:
        case ParameterKnob::Kind::equaliserStepped: return { panel::kStripKnobTextBoxWidth, panel::kStripKnobTextBoxHeight };
    }
    return { 64, panel::kKnobTextBoxHeight };
}
} // namespace

ParameterKnob::ParameterKnob (Kind k, juce::AudioProcessorValueTreeState& s, params::Index i)
    : knobKind (k), state (s), index (i)
{
    // A knob is drawn from several images, arcs and text; kept as an image of
    // itself, it is drawn again only when it changes, not on every repaint
    // of the panel around it.
    setBufferedToImage (true);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    const auto box = textBoxOf (k);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, box.width, box.height);
    setColour (juce::Slider::rotarySliderFillColourId, kAccent);
    setColour (juce::Slider::rotarySliderOutlineColourId, kBack);
    setColour (juce::Slider::thumbColourId, kText);
    setColour (juce::Slider::textBoxTextColourId, kText);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    // The look draws the equaliser's knobs in their own style, with one scale
    // dot per choice on a stepped knob, which also needs a shorter drag.
    if (k == Kind::equaliser || k == Kind::equaliserStepped)
    {
        const bool stepped = k == Kind::equaliserStepped;
        getProperties().set ("ts", stepped ? 2 : 1);
        setMouseDragSensitivity (stepped ? 160 : 250);
    }
    bind (i);
}

ParameterKnob::~ParameterKnob() = default;

void ParameterKnob::bind (params::Index i)
{
    index = i;
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, params::idOf (i), *this);
}

juce::RangedAudioParameter& ParameterKnob::hostParameter() const
{
    return parameterAt (state, index);
}

void ParameterKnob::styleCaption (juce::Label& label, Kind k)
{
    switch (k)
    {
        case Kind::unit:
            styleLabel (label);
            break;
        case Kind::key:
            label.setJustificationType (juce::Justification::centred);
            label.setColour (juce::Label::textColourId, kDim);
            label.setFont (juce::Font (10.5f, juce::Font::bold));
            break;
        case Kind::equaliser:
        case Kind::equaliserStepped:
            styleLabel (label);
            label.setFont (juce::Font (11.5f, juce::Font::bold));
            break;
    }
}

CaptionedKnob::CaptionedKnob (ParameterKnob::Kind kind, juce::AudioProcessorValueTreeState& state, params::Index index,
                              const juce::String& text)
    : knob (kind, state, index), caption (juce::String(), text)
{
    ParameterKnob::styleCaption (caption, kind);
}
