/*
 * Builds one styled TextButton for each text. A click passes the button's index to onClick or,
 * when onClick is not set, chooses that entry through the parameter attachment. The attachment's
 * callback, changed, then lights the matching button, so the lights follow the parameter and not
 * the click. Until bind is called, clicks change nothing.
 */
#include "editor/controls/ChoiceButtons.h"

#include "editor/controls/ControlStyle.h"
#include "editor/controls/ParameterMenu.h"

ChoiceButtons::ChoiceButtons (std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
    {
        // The index is taken before the button is added; for example, the third text gets entry 2.
        const int entry = (int) buttons.size();
        auto& button = *buttons.emplace_back (std::make_unique<Button> (*this, text));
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

void ChoiceButtons::bind (juce::RangedAudioParameter& p)
{
    // The old attachment goes first, so no callback from the previous parameter can arrive after
    // parameter points at the new one.
    attachment.reset();
    parameter = &p;
    attachment = std::make_unique<juce::ParameterAttachment> (p, [this] (float v) { changed (v); });
    // Calls changed at once, which lights a button and calls onChange before bind returns.
    attachment->sendInitialUpdate();
}

void ChoiceButtons::choose (int entry)
{
    // An unbound row ignores choose.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) entry);
}

// The parameter's plain value is a whole entry; rounding and clamping only
// guard the lights against anything else.
void ChoiceButtons::changed (float value)
{
    // For example, with three buttons a value of 2.6 gives entry 2, and 7 is clamped to 2.
    current = juce::jlimit (0, size() - 1, juce::roundToInt (value));
    for (int i = 0; i < size(); ++i)
        buttons[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
    if (onChange)
        onChange (current);
}

ChoiceButtons::Button::Button (ChoiceButtons& o, const char* buttonText) : juce::TextButton (buttonText), owner (o) {}

juce::String ChoiceButtons::Button::getTooltip()
{
    return owner.parameter != nullptr ? describeParameter (*owner.parameter) : juce::String();
}

// A right-click opens the menu and never chooses the entry.
void ChoiceButtons::Button::mouseDown (const juce::MouseEvent& e)
{
    // Other clicks go to TextButton; a right-click on an unbound row does nothing.
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDown (e);
    else if (owner.parameter != nullptr)
        showParameterMenu (*this, *owner.parameter);
}

void ChoiceButtons::Button::mouseUp (const juce::MouseEvent& e)
{
    // The release of a right-click is swallowed so that it never counts as a click.
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}
