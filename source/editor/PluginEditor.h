#pragma once

#include "plugin/PluginProcessor.h"

// The editor window. Until the designed panel exists it lists every
// parameter with the framework's generic controls.
class RivuradEzerEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit RivuradEzerEditor (RivuradEzerProcessor& p);
};
