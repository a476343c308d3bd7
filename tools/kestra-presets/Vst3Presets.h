#pragma once

#include "FactoryStates.h"

// The factory presets as VST3 preset files: the format's header (magic,
// version, the plug-in component's class ID, the offset of the chunk list),
// the component state chunk and the chunk list, one file per preset named
// after it, in a folder per category.
namespace kestra_presets::vst3
{
// The component state as the VST3 wrapper saves it: the plug-in's state
// followed by the wrapper's (here empty) private data and its marker.
juce::MemoryBlock componentState (const juce::MemoryBlock& pluginState);

// A complete .vstpreset file holding that component state.
juce::MemoryBlock presetFile (const juce::MemoryBlock& pluginState);

// The path of a preset's file below the preset folder, e.g.
// "Mix Bus/Mix Bus M-S Glue.vstpreset"; a preset without a category sits at
// the top.
juce::String relativePath (const Preset& preset);

// Replaces the folder's contents with the presets' files.
juce::Result writeFolder (const std::vector<Preset>& presets, const juce::File& folder);
} // namespace kestra_presets::vst3
