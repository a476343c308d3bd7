#pragma once

#include "FactoryStates.h"

#include <functional>

// The factory presets as VST3 preset files: the format's header (magic,
// version, the plug-in component's class ID, the offset of the chunk list),
// the component state chunk, the meta-information chunk and the chunk list,
// one file per preset named after it. The files sit side by side in one
// folder, the layout every host reads; each one's category travels in its
// meta-information, where hosts that sort presets by category look for it.
namespace kestra_presets::vst3
{
// The component state as the VST3 wrapper saves it: the plug-in's state
// followed by the wrapper's (here empty) private data and its marker.
juce::MemoryBlock componentState (const juce::MemoryBlock& pluginState);

// The meta-information chunk: an XML list of the preset's attributes under
// the names the VST3 SDK defines (plug-in name and category, the preset's
// name, and its category as the musical instrument it suits).
juce::String metaInfo (const Preset& preset);

// A complete .vstpreset file for the preset.
juce::MemoryBlock presetFile (const Preset& preset);

// The preset's file name, e.g. "Mix Bus M-S Glue.vstpreset".
juce::String fileName (const Preset& preset);

// Replaces the folder's contents with the presets' files (the build's copy).
juce::Result writeFolder (const std::vector<Preset>& presets, const juce::File& folder);

// Installs the presets into a user's preset folder, where the user's own
// presets may sit too: writes each factory file over its older self and
// removes the copies an earlier version installed in a folder per category
// ("Vocals/Vocal Gentle.vstpreset"), but only files that still hold that
// factory preset, and each such folder only when that leaves it empty.
// Says what it removed through the callback.
juce::Result install (const std::vector<Preset>& presets, const juce::File& folder,
                      const std::function<void (const juce::File&)>& removed = {});

// Whether a file holds the given factory preset: a preset file of this
// plug-in whose state names the preset and whose parameter values equal its.
bool holdsFactoryPreset (const juce::MemoryBlock& file, const Preset& preset);
} // namespace kestra_presets::vst3
