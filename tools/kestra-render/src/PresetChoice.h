#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RivuradEzerProcessor;

// The one place where the renderer meets the factory preset table.

// The preset names in menu order; empty while the plug-in has no presets.
juce::StringArray factoryPresetNames();

// The presets one per line, each with its category.
juce::String describePresets();

// Chooses the named preset (compared ignoring case) the way the preset menu
// does; throws RenderError for an unknown name, suggesting close ones.
void applyFactoryPreset (RivuradEzerProcessor& processor, const juce::String& name);
