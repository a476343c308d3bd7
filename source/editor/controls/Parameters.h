#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameter of a row of the parameter table.
inline juce::RangedAudioParameter& parameterAt (juce::AudioProcessorValueTreeState& state, params::Index index)
{
    auto* parameter = state.getParameter (params::idOf (index));
    jassert (parameter != nullptr);
    return *parameter;
}
