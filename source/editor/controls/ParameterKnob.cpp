#include "editor/controls/ParameterKnob.h"

#include "editor/Palette.h"
#include "editor/PanelGeometry.h"
#include "editor/controls/ControlStyle.h"
#include "editor/controls/ParameterMenu.h"
#include "editor/controls/Parameters.h"
#include "plugin/ParameterText.h"

#include <cmath>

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

// How far one notch of a wheel that reports single notches moves; a smooth
// wheel (a touchpad) reports fractions of it.
constexpr double kWheelNotch = 50.0 / 256.0;
} // namespace

ParameterKnob::ParameterKnob (Kind k, juce::AudioProcessorValueTreeState& s, params::Index i)
    : knobKind (k), state (s), index (i)
{
    // A knob is drawn from several images, arcs and text; kept as an image of
    // itself, it is drawn again only when it changes, not on every repaint
    // of the panel around it.
    setBufferedToImage (true);
    setWantsKeyboardFocus (true);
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

ParameterKnob::~ParameterKnob()
{
    endGesture();
}

void ParameterKnob::bind (params::Index i)
{
    // A gesture belongs to the parameter it began on.
    endGesture();
    dragging = false;
    index = i;
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, params::idOf (i), *this);
}

juce::RangedAudioParameter& ParameterKnob::hostParameter() const
{
    return parameterAt (state, index);
}

bool ParameterKnob::isStepped() const noexcept
{
    return params::at (index).kind == params::Kind::choice;
}

double ParameterKnob::valueSteppedBy (int steps, bool fine)
{
    if (isStepped())
        return juce::jlimit (getMinimum(), getMaximum(), getValue() + steps);
    const double step = kStep * (fine ? kFineFactor : 1.0);
    return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + steps * step));
}

// Within the range and on a stepped knob's settings, as the slider keeps it.
double ParameterKnob::legal (double value) const
{
    value = juce::jlimit (getMinimum(), getMaximum(), value);
    if (const double interval = getInterval(); interval > 0.0)
        value = getMinimum() + interval * std::round ((value - getMinimum()) / interval);
    return value;
}

void ParameterKnob::moveTo (double value)
{
    const double target = legal (value);
    if (target == getValue())
        return;
    if (gesture == nullptr)
        gesture = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
    setValue (target, juce::sendNotificationSync);
}

void ParameterKnob::endGesture()
{
    stopTimer();
    wheelRemainder = 0.0;
    gesture.reset();
}

void ParameterKnob::timerCallback()
{
    endGesture();
}

juce::String ParameterKnob::getTooltip()
{
    return describeParameter (hostParameter());
}

double ParameterKnob::getValueFromText (const juce::String& text)
{
    if (const auto v = paramtext::valueOfText (params::at (index), text))
        return juce::jlimit (getMinimum(), getMaximum(), *v);
    return getValue();
}

// The slider's own handling is replaced: it would begin a host gesture on
// every press, change nothing on Shift and know no bursts.
void ParameterKnob::mouseDown (const juce::MouseEvent& e)
{
    endGesture();
    dragging = false;
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        showParameterMenu (*this, hostParameter());
        return;
    }
    hideTextBox (true);
    dragging = true;
    lastDragPosition = e.position;
    dragProportion = valueToProportionOfLength (getValue());
}

// Up and right turn the knob up. The drag's place along the travel collects
// every move, so that the knob follows the pointer back from an end of its
// range at once and Shift can be pressed or let go on the way.
void ParameterKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! e.mouseWasDraggedSinceMouseDown())
        return; // the wobble of a click moves nothing
    const double moved = (e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y);
    lastDragPosition = e.position;
    const double pixels = getMouseDragSensitivity() / (e.mods.isShiftDown() ? kFineDragFactor : 1.0);
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + moved / pixels);
    moveTo (proportionOfLengthToValue (dragProportion));
}

void ParameterKnob::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
        endGesture();
    dragging = false;
}

void ParameterKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;
    endGesture();
    // Set on the parameter itself: the knob's plain value would bring a
    // skewed default back a float step away.
    auto& p = hostParameter();
    if (p.getValue() != p.getDefaultValue())
    {
        gesture = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
        p.setValueNotifyingHost (p.getDefaultValue());
        endGesture();
    }
    // A drag that follows the second press starts from the default.
    lastDragPosition = e.position;
    dragProportion = valueToProportionOfLength (getValue());
}

void ParameterKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || dragging || e.mods.isAnyMouseButtonDown())
        return;
    const double amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                          * (wheel.isReversed ? -1.0 : 1.0);
    int steps = 0;
    if (wheel.isSmooth)
    {
        wheelRemainder += amount / kWheelNotch;
        steps = (int) wheelRemainder;
        wheelRemainder -= steps;
    }
    else if (amount != 0.0)
    {
        steps = amount > 0.0 ? 1 : -1;
    }
    if (steps == 0)
        return;
    hideTextBox (false);
    moveTo (valueSteppedBy (steps, e.mods.isShiftDown()));
    startTimer (kBurstPauseMs);
}

void ParameterKnob::mouseExit (const juce::MouseEvent&)
{
    if (! dragging)
        endGesture();
}

bool ParameterKnob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! isEnabled() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false; // the panel's shortcuts
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        endGesture();
        showTextBox();
        return true;
    }
    int steps = 0;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        steps = 1;
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        steps = -1;
    else
        return false;
    moveTo (valueSteppedBy (steps, mods.isShiftDown()));
    startTimer (kBurstPauseMs);
    return true;
}

void ParameterKnob::focusLost (FocusChangeType)
{
    endGesture();
}

// The text box is part of the knob: no tooltip of its own (the panel's
// tooltip window finds the knob's, which follows the value) and no stop of
// its own for Tab (Return on the focused knob opens it). The slider remakes
// it with a new look and sets it up again when enabled or disabled.
void ParameterKnob::quietTextBox()
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setTooltip ({});
            label->setWantsKeyboardFocus (false);
        }
}

void ParameterKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    quietTextBox();
}

void ParameterKnob::enablementChanged()
{
    juce::Slider::enablementChanged();
    quietTextBox();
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
