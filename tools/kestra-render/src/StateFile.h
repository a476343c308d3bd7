#pragma once

#include <juce_core/juce_core.h>

class RivuradEzerProcessor;

// Plug-in state files: the same bytes a host stores in its project.

// Loads the file into the processor. The processor itself ignores data it
// cannot use, so the file is checked here first and a damaged one throws
// RenderError instead of silently leaving the defaults in place.
void loadStateFile (RivuradEzerProcessor& processor, const juce::File& file);

// Whether the bytes are a state this processor reads (the envelope, XML that
// parses, and the processor's own root element).
bool isUsableState (RivuradEzerProcessor& processor, const juce::MemoryBlock& data);

// Writes the processor's state, complete or not at all.
void saveStateFile (RivuradEzerProcessor& processor, const juce::File& file);
