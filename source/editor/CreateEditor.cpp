// The processor makes its editor here, beside the editor, so that the
// processor's own files include nothing of the editor.
#include "editor/PluginEditor.h"

juce::AudioProcessorEditor* RivuradEzerProcessor::createEditor()
{
    return new RivuradEzerEditor (*this);
}
