#include "Vst3Presets.h"

namespace kestra_presets::vst3
{
namespace
{
// The class ID of the plug-in's processor component, as the VST3 wrapper
// builds it from the manufacturer and plug-in codes, written the way the
// format stores it: the 16 bytes as 32 upper-case hex digits.
juce::String componentClassId()
{
    const juce::uint32 words[] = { 0xABCDEF01u, 0x9182FAEBu, (juce::uint32) JucePlugin_ManufacturerCode,
                                   (juce::uint32) JucePlugin_PluginCode };
    juce::String id;
    for (auto w : words)
        id << juce::String::toHexString ((juce::int64) w).paddedLeft ('0', 8).toUpperCase();
    return id;
}

constexpr const char* kPrivateDataMarker = "JUCEPrivateData";
constexpr int kHeaderSize = 4 + 4 + 32 + 8;
} // namespace

juce::MemoryBlock componentState (const juce::MemoryBlock& pluginState)
{
    juce::MemoryOutputStream out;
    out.write (pluginState.getData(), pluginState.getSize());
    // The wrapper keeps its private data (only the bypass switch, for plug-ins
    // without a bypass parameter of their own) after the state, between a
    // zero word and the data's size, and ends with its marker. This plug-in
    // has a bypass parameter, so the data is empty.
    out.writeInt64 (0);
    out.writeInt64 (0);
    out.write (kPrivateDataMarker, std::strlen (kPrivateDataMarker));
    return out.getMemoryBlock();
}

juce::MemoryBlock presetFile (const juce::MemoryBlock& pluginState)
{
    const auto component = componentState (pluginState);
    const auto classId = componentClassId();
    jassert (classId.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1); // format version
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (kHeaderSize + (juce::int64) component.getSize()); // where the chunk list starts
    out.write (component.getData(), component.getSize());

    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (kHeaderSize);
    out.writeInt64 ((juce::int64) component.getSize());
    return out.getMemoryBlock();
}

juce::String relativePath (const Preset& preset)
{
    const auto file = preset.name.replaceCharacters ("/\\:", "---") + ".vstpreset";
    return preset.category.isEmpty() ? file : preset.category + "/" + file;
}

juce::Result writeFolder (const std::vector<Preset>& presets, const juce::File& folder)
{
    folder.deleteRecursively();
    if (const auto made = folder.createDirectory(); ! made)
        return made;
    for (const auto& preset : presets)
    {
        const auto file = folder.getChildFile (relativePath (preset));
        file.getParentDirectory().createDirectory();
        const auto bytes = presetFile (preset.state);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }
    return juce::Result::ok();
}
} // namespace kestra_presets::vst3
