#include "HostLoad.h"
#include "PresetReference.h"

#include "../common/DataHome.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The factory presets where hosts look for them: the LV2 bundle's presets,
// read by lilv and applied through JUCE's LV2 hosting, and the VST3 preset
// files, loaded through JUCE's VST3 hosting. Each must leave the built plug-in
// holding exactly what choosing that preset in the plug-in's own menu leaves
// (the reference the preset tool writes from a plug-in instance), and a
// damaged preset must change nothing.
using namespace hosted;

namespace
{
// The last match: JUCE's LV2 host puts its own "Bypass" (the enabled port) first.
juce::AudioProcessorParameter* named (juce::AudioPluginInstance& p, const juce::String& name)
{
    juce::AudioProcessorParameter* found = nullptr;
    for (auto* q : p.getParameters())
        if (q->getName (64) == name)
            found = q;
    return found;
}

// LV2 plug-ins tell the host their values while they run, so a block of
// audio passes before anything is read back.
void settle (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Moves settings away from every factory preset, including the ones presets
// never set themselves but a complete state restores.
void disturb (juce::AudioPluginInstance& p)
{
    for (const auto& [name, value] : { std::pair { "Reduction", 0.93f }, { "Mix", 0.11f }, { "Tessel Mid", 0.77f },
                                       { "Key Bell", 1.0f }, { "Meter", 1.0f }, { "Key Listen", 1.0f } })
        if (auto* q = named (p, name))
            q->setValueNotifyingHost (value);
    settle (p);
}

std::vector<float> allValues (juce::AudioPluginInstance& p)
{
    std::vector<float> v;
    for (auto* q : p.getParameters())
        v.push_back (q->getValue());
    return v;
}

// VST3 hosts see the plug-in's own normalised values; LV2 parameters carry
// values in their units, which JUCE's LV2 host maps linearly onto 0..1.
void expectValues (juce::AudioPluginInstance& p, const Reference& r, Format format)
{
    ASSERT_FALSE (r.values.empty());
    for (const auto& v : r.values)
    {
        auto* q = named (p, v.name);
        ASSERT_NE (q, nullptr) << v.name;
        const float expected = format == Format::vst3 ? v.normalised : (v.plain - v.minimum) / (v.maximum - v.minimum);
        EXPECT_NEAR (q->getValue(), expected, 1.0e-6f) << r.name << ": " << v.name;
    }
}

juce::String presetNameIn (const juce::MemoryBlock& pluginState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
    return xml != nullptr ? xml->getStringAttribute ("preset", "(none)") : "(no state)";
}

// The plug-in's own state inside what JUCE's LV2 host saves: the wrapper's
// state string in the host's Turtle.
juce::String lv2HostState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return saved.toString();
}

juce::MemoryBlock lv2PluginState (juce::AudioPluginInstance& p)
{
    const auto turtle = lv2HostState (p);
    const auto text = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                          .fromFirstOccurrenceOf ("\"", false, false)
                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

// The component state inside what JUCE's VST3 host saves.
juce::MemoryBlock vst3ComponentState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
        if (auto* c = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (c->getAllSubText());
    return component;
}

// A chunk of a .vstpreset ("Comp", "Info"), found through its chunk list.
juce::MemoryBlock chunk (const juce::MemoryBlock& file, const juce::String& wanted)
{
    juce::MemoryInputStream in (file, false);
    if (file.getSize() < 48 || std::memcmp (file.getData(), "VST3", 4) != 0)
        return {};
    in.setPosition (40);
    in.setPosition (in.readInt64());
    char id[5] {};
    in.read (id, 4);
    const int count = in.readInt();
    for (int i = 0; i < count && juce::String (id) == "List"; ++i)
    {
        char chunk[5] {};
        in.read (chunk, 4);
        const auto offset = in.readInt64();
        const auto size = in.readInt64();
        if (juce::String (chunk) == wanted && offset >= 0 && size >= 0 && offset + size <= (juce::int64) file.getSize())
            return juce::MemoryBlock (file.begin() + offset, (size_t) size);
    }
    return {};
}

juce::MemoryBlock componentChunk (const juce::MemoryBlock& file)
{
    return chunk (file, "Comp");
}

// The meta-information chunk's attributes, by ID.
std::map<juce::String, juce::String> metaInfo (const juce::MemoryBlock& file)
{
    std::map<juce::String, juce::String> attributes;
    if (const auto xml = juce::parseXML (chunk (file, "Info").toString()); xml != nullptr && xml->hasTagName ("MetaInfo"))
        for (auto* a : xml->getChildWithTagNameIterator ("Attr"))
            attributes[a->getStringAttribute ("id")] = a->getStringAttribute ("value");
    return attributes;
}

// Loads a .vstpreset the way JUCE's VST3 host does.
bool loadVstPreset (juce::AudioPluginInstance& p, const juce::MemoryBlock& bytes)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& b) : bytes (b) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (bytes); }
        const juce::MemoryBlock& bytes;
        bool loaded = false;
    } loader (bytes);
    p.getExtensions (loader);
    return loader.loaded;
}

bool startsWith (const juce::MemoryBlock& block, const juce::MemoryBlock& head)
{
    return block.getSize() >= head.getSize() && std::memcmp (block.getData(), head.getData(), head.getSize()) == 0;
}

juce::String runTool (const juce::String& command)
{
    juce::ChildProcess tool;
    if (! tool.start (command))
        return {};
    const auto output = tool.readAllProcessOutput();
    return tool.getExitCode() == 0 ? output : juce::String();
}

juce::String lv2Path()
{
    return juce::File (KESTRA_LV2_PATH).getParentDirectory().getFullPathName();
}
} // namespace

TEST (HostPresets, ReferenceHoldsTheSixteenFactoryPresets)
{
    const auto refs = references();
    ASSERT_EQ (refs.size(), 16u) << KESTRA_PRESETS_REFERENCE;
    std::set<juce::String> names;
    for (const auto& r : refs)
    {
        names.insert (r.name);
        EXPECT_EQ (presetNameIn (r.state), r.name);
    }
    EXPECT_EQ (names.size(), refs.size());
}

// lilv's own tools, as every lilv-based host reads the bundle.
TEST (HostPresets, LilvListsEveryPresetOfTheBundleByName)
{
    const auto refs = references();
    ASSERT_FALSE (refs.empty());
    const auto env = "env LV2_PATH=" + lv2Path() + " ";
    EXPECT_TRUE (runTool (env + "lv2ls").contains (KESTRA_LV2_URI)) << "lv2ls (lilv-utils) missing or failing";

    const auto info = runTool (env + "lv2info " KESTRA_LV2_URI);
    ASSERT_TRUE (info.contains ("Presets:")) << info;
    juce::StringArray listed;
    listed.addLines (info.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("Port 0:", false, false));
    listed.trim();
    listed.removeEmptyStrings();
    std::multiset<juce::String> expected, got (listed.begin(), listed.end());
    for (const auto& r : refs)
        expected.insert (r.name);
    EXPECT_EQ (got, expected);
}

TEST (HostPresets, EveryLv2PresetLeavesThePluginWithItsValuesAndName)
{
    const auto refs = references();
    ASSERT_EQ (refs.size(), 16u);
    auto p = load (Format::lv2);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    settle (*p);

    // The host lists exactly the factory presets, each once.
    ASSERT_EQ (p->getNumPrograms(), (int) refs.size());
    std::map<juce::String, int> programs;
    for (int i = 0; i < p->getNumPrograms(); ++i)
        programs[p->getProgramName (i)] = i;
    ASSERT_EQ (programs.size(), refs.size());

    for (const auto& r : refs)
    {
        SCOPED_TRACE (r.name.toStdString());
        ASSERT_EQ (programs.count (r.name), 1u);
        disturb (*p);
        p->setCurrentProgram (programs[r.name]);
        settle (*p);
        expectValues (*p, r, Format::lv2);
        const auto state = lv2PluginState (*p);
        EXPECT_EQ (presetNameIn (state), r.name);
        EXPECT_TRUE (state == r.state) << "the restored plug-in saves other bytes than the preset holds";
    }
}

TEST (HostPresets, EveryVst3PresetFileLeavesThePluginWithItsValuesAndName)
{
    const auto refs = references();
    ASSERT_EQ (refs.size(), 16u);
    const juce::File folder (KESTRA_VST3_PRESETS_DIR);

    // One file per preset, named after it, side by side in one folder (the
    // layout every host reads); the category is in its meta-information.
    std::set<juce::String> files, expected;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        files.insert (f.getRelativePathFrom (folder));
    for (const auto& r : refs)
    {
        expected.insert (r.vst3Path);
        EXPECT_EQ (r.vst3Path, r.name.replace ("/", "-") + ".vstpreset");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (r.vst3Path).loadFileAsData (bytes));
        auto info = metaInfo (bytes);
        EXPECT_EQ (info.size(), r.category.isEmpty() ? 3u : 4u) << r.name;
        EXPECT_EQ (info["PlugInName"], "KESTRA");
        EXPECT_EQ (info["PlugInCategory"], "Fx|Dynamics");
        EXPECT_EQ (info["Name"], r.name);
        if (r.category.isNotEmpty())
            EXPECT_EQ (info["MusicalInstrument"], r.category);
    }
    EXPECT_EQ (files, expected);

    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    for (const auto& r : refs)
    {
        SCOPED_TRACE (r.name.toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (r.vst3Path).loadFileAsData (bytes));
        disturb (*p);
        ASSERT_TRUE (loadVstPreset (*p, bytes));
        settle (*p);
        expectValues (*p, r, Format::vst3);

        // The file holds what the plug-in itself saves as its component state.
        const auto component = vst3ComponentState (*p);
        EXPECT_TRUE (component == componentChunk (bytes)) << "the file's component state differs from the plug-in's";
        EXPECT_TRUE (startsWith (component, r.state));
        EXPECT_EQ (presetNameIn (r.state), r.name);
    }
}

// A damaged preset never crashes the plug-in and leaves every setting as it
// was: the plug-in refuses a state it cannot read whole. A chunk that claims
// more bytes than the file has still holds the whole state, which loads.
TEST (HostPresets, DamagedVst3PresetFilesLeaveTheSettingsAsTheyWere)
{
    const auto refs = references();
    const auto* current = byName (refs, "Vocal Peak Limit");
    const auto* other = byName (refs, "Mix Bus M/S Glue");
    ASSERT_TRUE (current != nullptr && other != nullptr);
    const juce::File folder (KESTRA_VST3_PRESETS_DIR);
    juce::MemoryBlock good, otherFile;
    ASSERT_TRUE (folder.getChildFile (current->vst3Path).loadFileAsData (good));
    ASSERT_TRUE (folder.getChildFile (other->vst3Path).loadFileAsData (otherFile));

    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (loadVstPreset (*p, good));
    settle (*p);
    const auto values = allValues (*p);
    const auto component = vst3ComponentState (*p);
    ASSERT_TRUE (startsWith (component, current->state));

    // Damage applied to the other preset's file, so that any part of it that
    // got through would show.
    const auto size = otherFile.getSize();
    const auto stateSize = other->state.getSize();
    auto truncated = [&] (size_t n) { return juce::MemoryBlock (otherFile.getData(), juce::jmin (n, size)); };
    auto patched = [&] (size_t at, std::initializer_list<juce::uint8> bytes)
    {
        auto b = otherFile;
        for (auto v : bytes)
            if (at < b.getSize())
                b[at++] = (char) v;
        return b;
    };
    auto int64At = [&] (size_t at, juce::int64 v)
    {
        auto b = otherFile;
        // The format is little-endian, as is this machine.
        std::memcpy (b.begin() + at, &v, sizeof v);
        return b;
    };
    juce::int64 listOffset = 0;
    std::memcpy (&listOffset, otherFile.begin() + 40, sizeof listOffset);
    const auto list = (size_t) listOffset;
    ASSERT_LT (list, size);
    juce::MemoryBlock noise (size);
    juce::Random random (21);
    for (size_t i = 0; i < size; ++i)
        noise[i] = (char) random.nextInt (256);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool whole = false; // the state inside is intact and loads complete
    };
    const Case cases[] = {
        { "empty", truncated (0) },
        { "header only", truncated (48) },
        { "cut inside the state", truncated (48 + stateSize / 2) },
        { "cut inside the chunk list", truncated (list + 8 + 10) },
        // The meta-information is not needed to restore the state.
        { "meta-information's entry cut off", truncated (size - 6), true },
        { "no chunk list", truncated (list) },
        { "another plug-in's class ID", patched (8, { 'F', 'F', 'F', 'F' }) },
        { "wrong magic", patched (0, { 'V', 'S', 'T', '2' }) },
        { "chunk list offset past the end", int64At (40, (juce::int64) size + 1000) },
        { "chunk list offset negative", int64At (40, -48) },
        { "component chunk cut short", int64At (list + 4 + 4 + 4 + 8, (juce::int64) stateSize / 3) },
        { "component chunk reaching past the end", int64At (list + 4 + 4 + 4 + 8, (juce::int64) size * 4), true },
        { "component chunk starting past the end", int64At (list + 4 + 4 + 4, (juce::int64) size * 4) },
        { "state envelope damaged", patched (48, { 0, 0, 0, 0 }) },
        { "state text cut by a zero", patched (48 + 8 + stateSize / 2, { 0 }) },
        { "noise", noise },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (loadVstPreset (*p, good));
        settle (*p);
        loadVstPreset (*p, c.bytes);
        settle (*p);
        if (c.whole)
        {
            expectValues (*p, *other, Format::vst3);
            EXPECT_TRUE (startsWith (vst3ComponentState (*p), other->state));
            continue;
        }
        EXPECT_EQ (allValues (*p), values);
        EXPECT_TRUE (vst3ComponentState (*p) == component);
    }
}

// The same for a preset's state arriving through the LV2 wrapper: the state
// string of a host's saved state or preset, damaged in the ways a file or a
// copy can be.
TEST (HostPresets, DamagedLv2PresetStatesLeaveTheSettingsAsTheyWere)
{
    const auto refs = references();
    const auto* current = byName (refs, "Vocal Peak Limit");
    const auto* other = byName (refs, "Mix Bus M/S Glue");
    ASSERT_TRUE (current != nullptr && other != nullptr);

    auto p = load (Format::lv2);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    settle (*p);
    for (int i = 0; i < p->getNumPrograms(); ++i)
        if (p->getProgramName (i) == current->name)
            p->setCurrentProgram (i);
    settle (*p);
    const auto values = allValues (*p);
    const auto state = lv2PluginState (*p);
    ASSERT_TRUE (state == current->state);

    const auto turtle = lv2HostState (*p);
    const auto stateText = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                               .fromFirstOccurrenceOf ("\"", false, false)
                               .upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (stateText.isNotEmpty()) << turtle;
    auto withState = [&] (const juce::String& text) { return turtle.replace (stateText, text); };

    const auto full = other->state;
    const auto size = full.getSize();
    auto firstBytes = [&] (size_t n) { return juce::MemoryBlock (full.getData(), n).toBase64Encoding(); };
    auto zeroed = [&] (size_t at, size_t n)
    {
        auto b = full;
        for (size_t i = at; i < juce::jmin (at + n, size); ++i)
            b[i] = 0;
        return b.toBase64Encoding();
    };
    const auto fullText = full.toBase64Encoding();

    const std::pair<const char*, juce::String> cases[] = {
        { "empty", "" },
        { "not base 64", "a plain sentence, not a state" },
        { "only the envelope", firstBytes (8) },
        { "cut inside the text", firstBytes (size / 2) },
        { "cut inside the closing tag", firstBytes (size - 3) },
        { "encoded text cut in half", fullText.substring (0, fullText.length() / 2) },
        { "envelope zeroed", zeroed (0, 8) },
        { "text cut by zeros", zeroed (size / 3, 16) },
    };
    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        p->setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
        settle (*p);
        const auto damaged = withState (text);
        p->setStateInformation (damaged.toRawUTF8(), (int) damaged.getNumBytesAsUTF8());
        settle (*p);
        EXPECT_EQ (allValues (*p), values);
        EXPECT_TRUE (lv2PluginState (*p) == state);
    }
}

// A user preset is the bytes of a saved state, so the same file serves every
// format: restored as the state of the VST3 and of the LV2, loaded by
// kestra-render's --preset and by the processor's own preset menu, it leaves
// the plug-in saving exactly the file's bytes.
TEST (HostPresets, AUserPresetFileGivesTheSameStateInEveryFormat)
{
    ScopedDataHome home;
    juce::MemoryBlock file;
    {
        RivuradEzerProcessor author;
        for (const auto& [id, value] : { std::pair { "reduction", 0.67f }, { "mode", 1.0f }, { "scHz", 0.4f },
                                         { "bellOn", 1.0f }, { "tsMid", 0.5f }, { "tsHfGain", 0.8f }, { "mix", 0.7f } })
        {
            auto* q = author.state().getParameter (id);
            q->beginChangeGesture();
            q->setValueNotifyingHost (value);
            q->endChangeGesture();
        }
        ASSERT_TRUE (author.saveUserPreset ("Shared Voice").wasOk());
        ASSERT_TRUE (home.presets().getChildFile ("Shared Voice.kestrapreset").loadFileAsData (file));
    }
    EXPECT_EQ (presetNameIn (file), "Shared Voice");

    // The plug-in's menu, in a fresh instance.
    {
        RivuradEzerProcessor menu;
        ASSERT_TRUE (menu.loadUserPreset ("Shared Voice").wasOk());
        juce::MemoryBlock saved;
        menu.getStateInformation (saved);
        EXPECT_TRUE (saved == file) << "the preset menu";
    }

    // The VST3: the file as the component state of the host's saved state.
    {
        auto p = load (Format::vst3);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, 256);
        juce::MemoryBlock hostState;
        p->getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        ASSERT_NE (xml, nullptr);
        auto* component = xml->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);
        component->deleteAllTextElements();
        component->addTextElement (file.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
        p->setStateInformation (hostState.getData(), (int) hostState.getSize());
        settle (*p);
        // JUCE's wrapper appends its own data (bypass, program) after the plug-in's.
        const auto saved = vst3ComponentState (*p);
        EXPECT_TRUE (startsWith (saved, file)) << "the VST3";
        EXPECT_TRUE (saved.getSize() == file.getSize() || static_cast<const char*> (saved.getData())[file.getSize()] == 0);
    }

    // The LV2: the file as the plug-in's state string in the host's Turtle.
    {
        auto p = load (Format::lv2);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, 256);
        settle (*p);
        const auto turtle = lv2HostState (*p);
        const auto text = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                              .fromFirstOccurrenceOf ("\"", false, false)
                              .upToFirstOccurrenceOf ("\"", false, false);
        ASSERT_TRUE (text.isNotEmpty()) << turtle;
        const auto restored = turtle.replace (text, file.toBase64Encoding());
        p->setStateInformation (restored.toRawUTF8(), (int) restored.getNumBytesAsUTF8());
        settle (*p);
        EXPECT_TRUE (lv2PluginState (*p) == file) << "the LV2";
    }

#ifdef KESTRA_RENDER_PATH
    // kestra-render --preset, which finds the file in the same folder.
    const auto out = home.root().getChildFile ("render");
    out.createDirectory();
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { KESTRA_RENDER_PATH, "--quiet", "--preset", "shared voice", "--save-state",
                                                   out.getChildFile ("state").getFullPathName(), "--demo",
                                                   out.getChildFile ("demo.wav").getFullPathName() }));
    const auto output = render.readAllProcessOutput();
    ASSERT_EQ (render.getExitCode(), 0u) << output;
    juce::MemoryBlock rendered;
    ASSERT_TRUE (out.getChildFile ("state").loadFileAsData (rendered));
    EXPECT_TRUE (rendered == file) << "kestra-render --preset";
#endif
}
