#include "PresetReference.h"
#include "realhost/Process.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

// Installing the factory presets into a user's VST3 preset folder, as
// scripts/run.sh does with the preset tool: the files land side by side, and
// the copies an earlier version put into a folder per category go, but never
// a file of the user's own, nor a folder that still holds one.
using namespace hosted;

namespace
{
// A preset file as earlier versions wrote it: the header, the component
// state (the plug-in's state and the wrapper's empty private data) and a
// chunk list with that one chunk.
juce::MemoryBlock earlierFile (const juce::MemoryBlock& pluginState)
{
    juce::MemoryOutputStream component;
    component.write (pluginState.getData(), pluginState.getSize());
    component.writeInt64 (0);
    component.writeInt64 (0);
    component.write ("JUCEPrivateData", 15);
    const auto comp = component.getMemoryBlock();

    juce::MemoryBlock current;
    juce::File (KESTRA_VST3_PRESETS_DIR).getChildFile ("Default.vstpreset").loadFileAsData (current);
    juce::MemoryOutputStream out;
    out.write (current.getData(), 40); // magic, version, class ID
    out.writeInt64 (48 + (juce::int64) comp.getSize());
    out.write (comp.getData(), comp.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (48);
    out.writeInt64 ((juce::int64) comp.getSize());
    return out.getMemoryBlock();
}

// The same state with one parameter moved, as a user saves a changed preset.
juce::MemoryBlock changed (const juce::MemoryBlock& pluginState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
    if (xml == nullptr)
        return {};
    for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
        if (p->getStringAttribute ("id") == "gain")
            p->setAttribute ("value", p->getDoubleAttribute ("value") + 0.01);
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

TEST (PresetInstall, ReplacesEarlierFactoryCopiesAndKeepsTheUsersOwn)
{
    const auto refs = references();
    ASSERT_EQ (refs.size(), 16u);
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();

    // What an earlier install left: every factory preset in its category's
    // folder, the user's own preset beside them, and a factory preset the
    // user changed and saved over its file.
    for (const auto& r : refs)
        write (folder.getChildFile ((r.category.isEmpty() ? "" : r.category + "/") + r.vst3Path), earlierFile (r.state));
    const auto* leveler = byName (refs, "Vocal Leveler");
    ASSERT_NE (leveler, nullptr);
    const auto own = folder.getChildFile ("Vocals/My Vocal.vstpreset");
    write (own, earlierFile (leveler->state));
    const auto edited = folder.getChildFile ("Drums/Drum Bus Glue.vstpreset");
    write (edited, earlierFile (changed (byName (refs, "Drum Bus Glue")->state)));

    for (int round = 0; round < 2; ++round) // installing again changes nothing
    {
        realhost::Process tool ({ KESTRA_PRESETS_TOOL, "--install-vst3", folder.getFullPathName().toStdString() });
        tool.waitForOutput ([] (const std::string&) { return false; }, std::chrono::seconds (120));
        ASSERT_EQ (tool.stop(), 0) << tool.output();

        std::set<juce::String> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            files.insert (f.getRelativePathFrom (folder));
        std::set<juce::String> expected { "Vocals", "Vocals/My Vocal.vstpreset", "Drums", "Drums/Drum Bus Glue.vstpreset" };
        for (const auto& r : refs)
        {
            expected.insert (r.vst3Path);
            juce::MemoryBlock installed, built;
            ASSERT_TRUE (folder.getChildFile (r.vst3Path).loadFileAsData (installed));
            ASSERT_TRUE (juce::File (KESTRA_VST3_PRESETS_DIR).getChildFile (r.vst3Path).loadFileAsData (built));
            EXPECT_TRUE (installed == built) << r.name;
        }
        EXPECT_EQ (files, expected);
    }
    juce::MemoryBlock kept;
    ASSERT_TRUE (own.loadFileAsData (kept));
    EXPECT_TRUE (kept == earlierFile (leveler->state));
}
