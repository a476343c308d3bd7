#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours and fonts the panel gives its buttons, combo boxes and
// captions; the look (PanelLook) draws the controls from them. Knobs are
// styled by their own class (ParameterKnob).

// A text button: lit in the accent colour (the look reads only the on-colour).
void styleButton (juce::Button&);

// A combo box in the panel's colours.
void styleCombo (juce::ComboBox&);

// A caption label: centred, in the text colour, 13 pt bold.
void styleLabel (juce::Label&);
