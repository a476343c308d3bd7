#include "editor/PluginEditor.h"

RivuradEzerEditor::RivuradEzerEditor (RivuradEzerProcessor& p)
    : juce::GenericAudioProcessorEditor (p)
{
    setName ("KESTRA  OPTICAL COMPRESSOR");
    setSize (944 / 2 + 100, 600);
}
