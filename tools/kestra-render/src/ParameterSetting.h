#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Setting parameters from text typed on the command line. Every value goes
// through the parameter's own text-to-value rule, so "45" means 45 % for a
// percent knob and "12 kHz" picks the choice that shows as 12 kHz.

// The plain value (in the parameter's own range) that the text means.
// Throws RenderError for text the parameter cannot read and for numbers
// outside its range (the message names the range).
float plainValueForText (juce::RangedAudioParameter& parameter, const juce::String& text);

// Finds the parameter by ID and sets it; throws RenderError for an unknown ID
// (suggesting close ones) or a bad value.
void applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text);

// One parameter as --list-params shows it (and the manual's tables quote it).
struct ParameterDescription
{
    juce::String id, name;
    juce::String kind;         // "number", "choice" or "switch"
    juce::String range;        // "lo .. hi" in the parameter's text, or the choices joined by " | "
    juce::String defaultText;
};
ParameterDescription describeParameter (juce::RangedAudioParameter& parameter);

// A table of every parameter in host order: ID, name, range, default, choices.
juce::String describeParameters (juce::AudioProcessor& processor);

// Names among the candidates that look like a mistyped name.
juce::StringArray closeNames (const juce::String& name, const juce::StringArray& candidates);
