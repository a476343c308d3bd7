/*
 * Binds a text button and a combo box to host parameters through the value tree state's
 * attachments. Each class looks up its host parameter once in the constructor and keeps a
 * reference to it. Tooltips come from describeParameter. Right-clicks go to the shared parameter
 * menu and never reach the base control.
 */
#include "editor/controls/ParameterToggle.h"

#include "editor/controls/ControlStyle.h"
#include "editor/controls/ParameterMenu.h"
#include "editor/controls/Parameters.h"

ParameterToggle::ParameterToggle (const juce::String& buttonText, juce::AudioProcessorValueTreeState& state, params::Index i)
    : juce::TextButton (buttonText), index (i), hostParameter (parameterAt (state, i))
{
    setClickingTogglesState (true);
    styleButton (*this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, params::idOf (i), *this);
}

ParameterToggle::~ParameterToggle() = default;

juce::String ParameterToggle::getTooltip()
{
    return describeParameter (hostParameter);
}

// A right-click opens the menu and never toggles the switch.
void ParameterToggle::mouseDown (const juce::MouseEvent& e)
{
    // The popup-menu test also covers platform right-click equivalents, so those open the menu
    // too.
    if (e.mods.isPopupMenu())
        showParameterMenu (*this, hostParameter);
    else
        juce::TextButton::mouseDown (e);
}

void ParameterToggle::mouseUp (const juce::MouseEvent& e)
{
    // The release of a right-click is also kept from the base class, so the button sees neither
    // half of it.
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}

ParameterChoiceBox::ParameterChoiceBox (juce::AudioProcessorValueTreeState& state, params::Index i)
    : index (i), hostParameter (parameterAt (state, i))
{
    // A parameter that is not a choice parameter leaves the box empty. Item IDs start at 1 because
    // a combo box keeps 0 for "nothing selected".
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&hostParameter))
        addItemList (choice->choices, 1);
    styleCombo (*this);
    // The items are added before the attachment, so its first sync has entries to select.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, params::idOf (i), *this);
}

ParameterChoiceBox::~ParameterChoiceBox() = default;

juce::String ParameterChoiceBox::getTooltip()
{
    return describeParameter (hostParameter);
}

void ParameterChoiceBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showParameterMenu (*this, hostParameter);
    else
        juce::ComboBox::mouseDown (e);
}

void ParameterChoiceBox::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::ComboBox::mouseUp (e);
}
