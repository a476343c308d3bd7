#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Each factory preset as the plug-in stores it: the complete saved state of a
// freshly made instance right after that preset was chosen from its menu, and
// the normalised value of every parameter it then holds.
namespace kestra_presets
{
struct Value
{
    juce::String id;
    juce::String name; // as hosts list it
    float normalised;
    float plain;       // in the parameter's own units
    float minimum, maximum;
};

struct Preset
{
    int row;               // 1-based row of the factory table
    juce::String category; // empty: listed without a heading
    juce::String name;
    juce::MemoryBlock state;
    std::vector<Value> values;
};

std::vector<Preset> factoryPresets();

// A lower-case name of letters, digits and dashes, for URIs and file names.
juce::String slugOf (const juce::String& name);
} // namespace kestra_presets
