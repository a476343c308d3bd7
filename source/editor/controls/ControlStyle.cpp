/*
 * Sets palette colours, and for captions also the font and justification, on buttons, combo boxes
 * and labels; the look reads these colour ids when it draws.
 */
#include "editor/controls/ControlStyle.h"

#include "editor/Palette.h"

using namespace palette;

void styleButton (juce::Button& b)
{
    b.setColour (juce::TextButton::buttonColourId, kBack);
    b.setColour (juce::TextButton::buttonOnColourId, kAccent);
    b.setColour (juce::TextButton::textColourOffId, kDim);
    // Lit text takes the background colour so that it stands out on the accent fill.
    b.setColour (juce::TextButton::textColourOnId, kBack);
}

void styleCombo (juce::ComboBox& c)
{
    c.setColour (juce::ComboBox::backgroundColourId, kBack);
    c.setColour (juce::ComboBox::textColourId, kText);
    c.setColour (juce::ComboBox::outlineColourId, kPanel);
}

void styleLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, kText);
    label.setFont (juce::Font (13.0f, juce::Font::bold));
}
