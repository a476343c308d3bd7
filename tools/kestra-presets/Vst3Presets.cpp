#include "Vst3Presets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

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

// The plug-in's category as its VST3 class info lists it ("Fx|Dynamics").
juce::String pluginCategory()
{
    return juce::String (JucePlugin_Vst3Category);
}

// A chunk found through the file's chunk list; empty when the file is not a
// well-formed preset of this plug-in or lacks the chunk.
juce::MemoryBlock chunkOf (const juce::MemoryBlock& file, const char* wanted)
{
    const auto size = (juce::int64) file.getSize();
    if (size < kHeaderSize || std::memcmp (file.getData(), "VST3", 4) != 0
        || juce::String::fromUTF8 (file.begin() + 8, 32) != componentClassId())
        return {};
    juce::MemoryInputStream in (file, false);
    in.setPosition (40);
    const auto list = in.readInt64();
    if (list < kHeaderSize || list + 8 > size)
        return {};
    in.setPosition (list);
    char id[5] {};
    in.read (id, 4);
    const int count = in.readInt();
    if (juce::String (id) != "List")
        return {};
    for (int i = 0; i < count && ! in.isExhausted(); ++i)
    {
        char chunk[5] {};
        in.read (chunk, 4);
        const auto offset = in.readInt64();
        const auto length = in.readInt64();
        if (juce::String (chunk) == wanted && offset >= 0 && length >= 0 && offset + length <= size)
            return juce::MemoryBlock (file.begin() + offset, (size_t) length);
    }
    return {};
}

// The normalised parameter values a saved state holds, by ID.
std::map<juce::String, double> valuesIn (const juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (auto* p : state.getChildWithTagNameIterator ("PARAM"))
        values[p->getStringAttribute ("id")] = p->getDoubleAttribute ("value");
    return values;
}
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

juce::String metaInfo (const Preset& preset)
{
    juce::XmlElement info ("MetaInfo");
    auto attribute = [&] (const char* id, const juce::String& value, bool fixed)
    {
        auto* a = info.createNewChildElement ("Attr");
        a->setAttribute ("id", id);
        a->setAttribute ("value", value);
        a->setAttribute ("type", "string");
        a->setAttribute ("flags", fixed ? "writeProtected" : "");
    };
    attribute ("PlugInName", JucePlugin_Name, true);
    attribute ("PlugInCategory", pluginCategory(), true);
    attribute ("Name", preset.name, false);
    if (preset.category.isNotEmpty())
        attribute ("MusicalInstrument", preset.category, false);
    return info.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()).trim();
}

juce::MemoryBlock presetFile (const Preset& preset)
{
    const auto component = componentState (preset.state);
    const auto info = metaInfo (preset);
    const auto infoSize = (juce::int64) info.getNumBytesAsUTF8();
    const auto classId = componentClassId();
    jassert (classId.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1); // format version
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (kHeaderSize + (juce::int64) component.getSize() + infoSize); // where the chunk list starts
    out.write (component.getData(), component.getSize());
    out.write (info.toRawUTF8(), (size_t) infoSize);

    out.write ("List", 4);
    out.writeInt (2);
    out.write ("Comp", 4);
    out.writeInt64 (kHeaderSize);
    out.writeInt64 ((juce::int64) component.getSize());
    out.write ("Info", 4);
    out.writeInt64 (kHeaderSize + (juce::int64) component.getSize());
    out.writeInt64 (infoSize);
    return out.getMemoryBlock();
}

juce::String fileName (const Preset& preset)
{
    return preset.name.replaceCharacters ("/\\:", "---") + ".vstpreset";
}

juce::Result writeFolder (const std::vector<Preset>& presets, const juce::File& folder)
{
    folder.deleteRecursively();
    if (const auto made = folder.createDirectory(); ! made)
        return made;
    for (const auto& preset : presets)
    {
        const auto file = folder.getChildFile (fileName (preset));
        const auto bytes = presetFile (preset);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }
    return juce::Result::ok();
}

bool holdsFactoryPreset (const juce::MemoryBlock& file, const Preset& preset)
{
    const auto component = chunkOf (file, "Comp");
    const auto saved = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    const auto factory = juce::AudioProcessor::getXmlFromBinary (preset.state.getData(), (int) preset.state.getSize());
    if (saved == nullptr || factory == nullptr || saved->getTagName() != factory->getTagName()
        || saved->getStringAttribute ("preset") != preset.name)
        return false;
    // Parameters that a later version added are absent from an earlier
    // version's files; every one the file has must hold the preset's value.
    const auto expected = valuesIn (*factory);
    const auto found = valuesIn (*saved);
    for (const auto& [id, value] : found)
    {
        const auto it = expected.find (id);
        if (it == expected.end() || std::abs (it->second - value) > 1.0e-6)
            return false;
    }
    return ! found.empty();
}

juce::Result install (const std::vector<Preset>& presets, const juce::File& folder,
                      const std::function<void (const juce::File&)>& removed)
{
    if (const auto made = folder.createDirectory(); ! made)
        return made;
    for (const auto& preset : presets)
    {
        const auto file = folder.getChildFile (fileName (preset));
        const auto bytes = presetFile (preset);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }
    for (const auto& preset : presets)
    {
        if (preset.category.isEmpty())
            continue;
        const auto subfolder = folder.getChildFile (preset.category);
        const auto old = subfolder.getChildFile (fileName (preset));
        juce::MemoryBlock bytes;
        if (old.existsAsFile() && old.loadFileAsData (bytes) && holdsFactoryPreset (bytes, preset) && old.deleteFile())
        {
            if (removed)
                removed (old);
            if (subfolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                subfolder.deleteFile();
        }
    }
    return juce::Result::ok();
}
} // namespace kestra_presets::vst3
