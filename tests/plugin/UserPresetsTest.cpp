#include "ProcessorDriver.h"

#include "common/DataHome.h"

#include <sys/stat.h>
#include <unistd.h>

// The user's own presets through the processor: files of saved states in a
// data folder of the test's own, saved, listed, loaded, renamed and deleted,
// and damaged or foreign files that never reach the sound.
using namespace driver;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

std::vector<float> untrackedValues (RivuradEzerProcessor& p)
{
    return { param (p, "bypass").getValue(), param (p, "meter").getValue(), param (p, "match").getValue(),
             param (p, "listen").getValue() };
}
} // namespace

TEST (UserPresets, SaveListLoadRenameDeleteThroughTheProcessor)
{
    ScopedDataHome home;
    RivuradEzerProcessor author;
    EXPECT_EQ (author.userPresets().folder(), home.presets());
    EXPECT_TRUE (author.userPresets().list().names.isEmpty());

    turn (author, "reduction", 0.72f);
    turn (author, "mode", 1.0f);
    turn (author, "tsMid", 0.5f);
    turn (author, "lsOn", 1.0f);
    pump();
    ASSERT_TRUE (author.saveUserPreset ("  Lead/Vox ").wasOk());

    // The name is sanitised, the file holds exactly the state the plug-in
    // saves, and the sound is named after the preset.
    const auto file = home.presets().getChildFile ("Lead-Vox.kestrapreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (bytesOf (file) == save (author));
    EXPECT_EQ (author.readPreset().text, "Lead-Vox");
    EXPECT_EQ (author.userPresets().list().names, juce::StringArray ("Lead-Vox"));

    // Loading it in another instance sets the tracked settings as a factory
    // preset does: one undo step, the other slot and the switches the menu
    // leaves alone untouched.
    RivuradEzerProcessor user;
    setPlain (user, "meter", 2);
    setPlain (user, "bypass", 1);
    turn (user, "gain", 0.9f);
    user.compare().select (1);
    turn (user, "mix", 0.3f);
    pump();
    const auto before = user.compare().step();
    const auto switches = untrackedValues (user);

    ASSERT_TRUE (user.loadUserPreset ("Lead-Vox").wasOk());
    EXPECT_EQ (user.sound().values, author.sound().values);
    EXPECT_EQ (user.sound().preset, "Lead-Vox");
    EXPECT_EQ (untrackedValues (user), switches);
    EXPECT_EQ (user.compare().currentSlot(), 1);
    EXPECT_TRUE (user.compare().storedSlot().values == before.other.values);
    pump();
    user.compare().undo();
    EXPECT_TRUE (CompareHistory::sameStep (user.compare().step(), before));
    user.compare().redo();
    EXPECT_EQ (user.sound().values, author.sound().values);

    // Renaming carries the sound's name along; a name in use needs consent,
    // and factory names are not for user presets.
    ASSERT_TRUE (author.saveUserPreset ("Other").wasOk());
    EXPECT_TRUE (user.renameUserPreset ("Lead-Vox", "Lead", false).wasOk());
    EXPECT_EQ (user.sound().preset, "Lead");
    EXPECT_EQ (user.userPresets().list().names, juce::StringArray ("Lead", "Other"));
    EXPECT_TRUE (user.renameUserPreset ("Other", "Lead", false).failed());
    EXPECT_TRUE (user.renameUserPreset ("Other", "Vocal Gentle", true).failed());
    EXPECT_TRUE (user.saveUserPreset ("Default").failed());
    const auto other = bytesOf (home.presets().getChildFile ("Other.kestrapreset"));
    EXPECT_TRUE (user.renameUserPreset ("Other", "Lead", true).wasOk());
    EXPECT_EQ (user.userPresets().list().names, juce::StringArray ("Lead"));
    EXPECT_TRUE (bytesOf (home.presets().getChildFile ("Lead.kestrapreset")) == other);

    // Deleting removes the file; loading it then changes nothing.
    EXPECT_TRUE (user.userPresets().remove ("Lead").wasOk());
    EXPECT_TRUE (user.userPresets().list().names.isEmpty());
    const auto state = save (user);
    EXPECT_TRUE (user.loadUserPreset ("Lead").failed());
    EXPECT_TRUE (save (user) == state);
}

TEST (UserPresets, NamesAreSanitised)
{
    const std::pair<juce::String, juce::String> cases[] = {
        { "Vocal Warm", "Vocal Warm" },
        { "  padded  ", "padded" },
        { "a/b\\c", "a-b-c" },
        { "../../etc/passwd", "-..-etc-passwd" },
        { "...hidden", "hidden" },
        { juce::String ("tab\there\nline") + juce::String::charToString (0x7f), "tabhereline" },
        { "\x01\x02", "" },
        { "   ", "" },
        { juce::String::repeatedString ("x", 200), juce::String::repeatedString ("x", UserPresets::kMaxNameLength) },
        { juce::String::fromUTF8 ("B\xc3\xa4sse \xe2\x80\x93 weich"), juce::String::fromUTF8 ("B\xc3\xa4sse \xe2\x80\x93 weich") },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (UserPresets::sanitise (text), expected) << text;

    // Whatever the name, the file lands in the folder itself.
    ScopedDataHome home;
    RivuradEzerProcessor p;
    ASSERT_TRUE (p.saveUserPreset ("../../escape").wasOk());
    EXPECT_TRUE (home.presets().getChildFile ("-..-escape.kestrapreset").existsAsFile());
    EXPECT_EQ (home.presets().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);
    EXPECT_TRUE (p.saveUserPreset ("\n").failed());
}

// Files that are not usable presets are listed as skipped with the reason,
// refuse to load, and leave the sound, the state and the history as they were.
TEST (UserPresets, DamagedAndForeignFilesAreSkipped)
{
    ScopedDataHome home;
    RivuradEzerProcessor p;
    turn (p, "reduction", 0.3f);
    ASSERT_TRUE (p.saveUserPreset ("Good").wasOk());
    const auto good = bytesOf (home.presets().getChildFile ("Good.kestrapreset"));

    juce::MemoryBlock foreignEnvelope;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHERPLUGIN"), foreignEnvelope);
    juce::MemoryBlock huge (good);
    huge.setSize ((size_t) UserPresets::kMaxFileBytes + 1, true);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String reason;
    };
    const Case cases[] = {
        { "Empty", {}, "empty" },
        { "Truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2), "damaged or foreign" },
        { "Header only", juce::MemoryBlock (good.getData(), 8), "damaged or foreign" },
        { "Foreign bytes", juce::MemoryBlock ("\x89PNG\r\n\x1a\n plain bytes", 20), "damaged or foreign" },
        { "Foreign state", foreignEnvelope, "damaged or foreign" },
        { "Huge", huge, "too large" },
        { "Bass Even", good, "a factory preset's name" },    // a good state, copied in by hand
    };
    for (const auto& c : cases)
    {
        const auto file = home.presets().getChildFile (juce::String (c.name) + ".kestrapreset");
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
    }

    // A pipe never reaches the reader (it would wait for a writer), and a
    // file without read permission is unreadable unless the tests run as root.
    const auto pipe = home.presets().getChildFile ("Pipe.kestrapreset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto locked = home.presets().getChildFile ("Locked.kestrapreset");
    ASSERT_TRUE (locked.replaceWithData (good.getData(), good.getSize()));
    chmod (locked.getFullPathName().toRawUTF8(), 0);
    const bool root = geteuid() == 0;
    // Not presets at all: a folder, a hidden file, a file of another kind.
    home.presets().getChildFile ("Folder.kestrapreset").createDirectory();
    home.presets().getChildFile (".Hidden.kestrapreset").replaceWithData (good.getData(), good.getSize());
    home.presets().getChildFile ("Notes.txt").replaceWithText ("not a preset");

    turn (p, "gain", 0.8f);
    pump();
    const auto state = save (p);
    const auto step = p.compare().step();
    const bool couldUndo = p.compare().canUndo();

    const auto listing = p.userPresets().list();
    EXPECT_EQ (listing.names, root ? juce::StringArray ("Good", "Locked") : juce::StringArray ("Good"));
    std::map<juce::String, juce::String> skipped;
    for (const auto& s : listing.skipped)
        skipped[s.fileName] = s.reason;
    for (const auto& c : cases)
        EXPECT_EQ (skipped[juce::String (c.name) + ".kestrapreset"], c.reason) << c.name;
    EXPECT_EQ (skipped["Pipe.kestrapreset"], "unreadable");
    if (! root)
        EXPECT_EQ (skipped["Locked.kestrapreset"], "unreadable");
    EXPECT_EQ (skipped.size(), std::size (cases) + (root ? 1u : 2u));

    for (const auto* name : { "Empty", "Truncated", "Header only", "Foreign bytes", "Foreign state", "Huge", "Bass Even", "Pipe",
                               "Folder", "Missing" })
    {
        SCOPED_TRACE (name);
        const auto loaded = p.loadUserPreset (name);
        EXPECT_TRUE (loaded.failed());
        EXPECT_TRUE (loaded.getErrorMessage().contains (name)) << loaded.getErrorMessage();
        pump();
        EXPECT_TRUE (save (p) == state);
        EXPECT_TRUE (CompareHistory::sameStep (p.compare().step(), step));
        EXPECT_EQ (p.compare().canUndo(), couldUndo);
    }
}
