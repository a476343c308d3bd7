#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The JUCE parameter objects made from the table's rows.
namespace params
{
juce::StringArray choicesOf (const Param& p);
std::unique_ptr<juce::RangedAudioParameter> make (const Param& p);
// Appends the group's rows to the layout in table order.
void addGroup (juce::AudioProcessorValueTreeState::ParameterLayout& layout, Group g);
} // namespace params
