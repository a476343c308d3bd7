/*
 * Reads and writes plug-in state files for the render tool. loadStateFile reads the bytes and
 * checks them with isUsableState before the processor sees them, so a bad file throws a
 * RenderError with the input code and leaves the processor unchanged. saveStateFile takes the
 * processor's current state and hands it to writeFileCompletely.
 */
#include "StateFile.h"

#include "OutputFiles.h"
#include "plugin/PluginProcessor.h"
#include "RenderError.h"

namespace
{
constexpr juce::uint32 kEnvelopeMagic = 0x21324356; // "VC2!"
}

bool isUsableState (RivuradEzerProcessor& processor, const juce::MemoryBlock& data)
{
    // The header read below is two 4-byte little-endian words, so data shorter than 9 bytes cannot
    // hold it plus anything after it.
    if (data.getSize() < 9)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != kEnvelopeMagic)
        return false;
    // The second header word is read unsigned, so this refuses only a zero there, before any
    // parsing is tried.
    if (juce::ByteOrder::littleEndianInt (bytes + 4) < 1)
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    // The root tag must match the type of the processor's own state tree, ignoring case; this
    // refuses XML from another plug-in even when its envelope is right.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (processor.state().state.getType().toString());
}

void loadStateFile (RivuradEzerProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw RenderError (RenderError::input, ("cannot read the state file " + file.getFullPathName()).toStdString());
    if (! isUsableState (processor, data))
        throw RenderError (RenderError::input,
                           ("the state file " + file.getFullPathName() + " is damaged or not a Kestra state").toStdString());
    processor.setStateInformation (data.getData(), (int) data.getSize());
}

void saveStateFile (RivuradEzerProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    writeFileCompletely (file, data, "state file");
}
