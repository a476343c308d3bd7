#pragma once

#include <juce_core/juce_core.h>

// How parameter values are shown to the user and how typed text is read back.
// Every function works on the plain (denormalised) value of its parameter.
namespace paramtext
{
juce::String percent (float v, int maxLength);
juce::String mixPercent (float v, int maxLength);
juce::String decibel (float v, int maxLength);
juce::String frequency (float v, int maxLength);
juce::String keyHighPass (float v, int maxLength);
juce::String q (float v, int maxLength);
juce::String tesselGain (float v, int maxLength);

// Reads the leading number of the text and ignores what follows (" %").
float fromPercent (const juce::String& text);
float tesselGainFromText (const juce::String& text);
} // namespace paramtext
