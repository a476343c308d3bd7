#include "editor/controls/ParameterToggle.h"

#include "editor/controls/ControlStyle.h"
#include "editor/controls/Parameters.h"

ParameterToggle::ParameterToggle (const juce::String& buttonText, juce::AudioProcessorValueTreeState& state, params::Index i)
    : juce::TextButton (buttonText), index (i)
{
    setClickingTogglesState (true);
    styleButton (*this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, params::idOf (i), *this);
}

ParameterToggle::~ParameterToggle() = default;

ParameterChoiceBox::ParameterChoiceBox (juce::AudioProcessorValueTreeState& state, params::Index i) : index (i)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameterAt (state, i)))
        addItemList (choice->choices, 1);
    styleCombo (*this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, params::idOf (i), *this);
}

ParameterChoiceBox::~ParameterChoiceBox() = default;
