#include "editor/controls/ChoiceButtons.h"

#include "editor/controls/ControlStyle.h"

ChoiceButtons::ChoiceButtons (std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
    {
        const int entry = (int) buttons.size();
        auto& button = *buttons.emplace_back (std::make_unique<juce::TextButton> (text));
        styleButton (button);
        button.onClick = [this, entry] {
            if (onClick)
                onClick (entry);
            else
                choose (entry);
        };
    }
}

ChoiceButtons::~ChoiceButtons() = default;

void ChoiceButtons::bind (juce::RangedAudioParameter& parameter)
{
    attachment.reset();
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { changed (v); });
    attachment->sendInitialUpdate();
}

void ChoiceButtons::choose (int entry)
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) entry);
}

// The parameter's plain value is a whole entry; rounding and clamping only
// guard the lights against anything else.
void ChoiceButtons::changed (float value)
{
    current = juce::jlimit (0, size() - 1, juce::roundToInt (value));
    for (int i = 0; i < size(); ++i)
        buttons[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
    if (onChange)
        onChange (current);
}
