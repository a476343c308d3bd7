#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A switch bound to one host parameter: a text button that toggles when
// clicked and follows the parameter. Hovering shows the parameter's name and
// value; a right-click opens the parameter's menu. Message thread only.
class ParameterToggle : public juce::TextButton
{
public:
    ParameterToggle (const juce::String& buttonText, juce::AudioProcessorValueTreeState&, params::Index);
    ~ParameterToggle() override;

    params::Index parameter() const noexcept { return index; }

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const params::Index index;
    juce::RangedAudioParameter& hostParameter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterToggle)
};

// A menu of a choice parameter's entries, bound to it. Hovering shows the
// parameter's name and value; a right-click opens the parameter's menu
// rather than the list. Message thread only.
class ParameterChoiceBox : public juce::ComboBox
{
public:
    ParameterChoiceBox (juce::AudioProcessorValueTreeState&, params::Index);
    ~ParameterChoiceBox() override;

    params::Index parameter() const noexcept { return index; }

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const params::Index index;
    juce::RangedAudioParameter& hostParameter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceBox)
};
