#pragma once

#include "FactoryStates.h"

// The factory presets inside the LV2 bundle: a Turtle file per preset in the
// bundle's presets/ folder, each carrying the plug-in's complete state under
// the key the LV2 wrapper restores it from, all of them listed in the
// bundle's manifest with one preset bank per category.
namespace kestra_presets::lv2
{
juce::String presetUri (const juce::String& pluginUri, const Preset& preset);

// The Turtle file of one preset.
juce::String presetTurtle (const juce::String& pluginUri, const Preset& preset);

// Writes the preset files and rewrites the manifest that the wrapper's
// helper has just generated: its own preset entries (one per host program)
// give way to the factory presets, so a host lists each preset once. Safe to
// run again on a bundle it has already written.
juce::Result writeBundle (const juce::String& pluginUri, const std::vector<Preset>& presets, const juce::File& bundle);
} // namespace kestra_presets::lv2
