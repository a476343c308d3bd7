#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RivuradEzerProcessor;

// The one place where the renderer meets the presets: the factory table, then
// the user's own presets (the folder the plug-in's menu saves them in).

// The preset names in menu order; empty while the plug-in has no presets.
juce::StringArray factoryPresetNames();

// The presets one per line, each with its category ("User" for the user's
// own), then the user preset files that cannot be used, with the reason.
juce::String describePresets (RivuradEzerProcessor& processor);

// Chooses the named preset the way the preset menu does: a factory preset
// (compared ignoring case) first, then a user preset (its exact name, else
// ignoring case). Throws RenderError for an unknown name, suggesting close
// ones, or for a user preset whose file cannot be used.
void applyPreset (RivuradEzerProcessor& processor, const juce::String& name);
