#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a parameter's control shows besides itself: the tooltip and the menu
// of a right-click. Message thread only.

// The parameter's name and value ("Key Bell Freq: 1.00 kHz").
juce::String describeParameter (const juce::RangedAudioParameter&);

// Sets the parameter to its default as one complete gesture; nothing when it
// is there already.
void resetToDefault (juce::RangedAudioParameter&);

// The menu of a right-click on a control: "Reset to default", followed by the
// host's own menu for the parameter (automation, MIDI learn and the like)
// where the editor's host provides one with items in it.
juce::PopupMenu parameterMenu (juce::Component& control, juce::RangedAudioParameter&);

// Opens that menu at the pointer, drawn in the control's look.
void showParameterMenu (juce::Component& control, juce::RangedAudioParameter&);
