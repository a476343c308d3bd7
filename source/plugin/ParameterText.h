#pragma once

#include "plugin/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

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

// The plain value a typed text names for a parameter, read in the units and
// texts the parameter shows. A number may carry its parameter's unit: "45",
// "45 %" for percent knobs (45 % is 0.45), "7" for the equaliser's gains
// (0..10), "-3 dB", "120 Hz", "1.5 kHz" or "1.5k", "Q 2" or "2"; the key
// high-pass also reads "Off". A choice is one of its texts, ignoring case and
// spaces ("12khz"), or the number it starts with ("700" for "700 Hz"); a
// switch reads on/off, true/false, yes/no, 1/0. The value is not limited to
// the range: the caller clamps it or refuses it. Nothing when the text names
// no value of the parameter ("lots", "12 dB" for a frequency, an unknown
// choice).
//
// The host's text-to-value functions, the editor's text boxes and
// kestra-render's settings all read text through this one function.
std::optional<double> valueOfText (const params::Param&, const juce::String& text);

// What the host's text-to-value function of a number parameter gives: the
// value the text names, within the range. Text that names none reads as its
// leading number, scaled as the parameter's own numbers are (0 without one),
// as it always has for hosts.
float hostNumber (const params::Param&, const juce::String& text);

// The same for a choice: the index the text names, or -1 (which the host
// interface reads as the first choice).
int hostChoice (const params::Param&, const juce::String& text);
} // namespace paramtext
