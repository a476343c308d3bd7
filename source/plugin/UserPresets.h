#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The user's own presets: one file "NAME.kestrapreset" per preset in one
// folder, each holding exactly the bytes of a saved plug-in state, so that
// every format, the Standalone and kestra-render share them. This unit only
// keeps the folder: it lists, reads, writes, renames and deletes the files,
// and refuses any file whose bytes are not a saved state. Applying a preset
// to the sound is the processor's.
//
// Threads: the message thread only (every call may touch the disk).
class UserPresets
{
public:
    // Whether bytes are a saved state the plug-in can load.
    using StateCheck = std::function<bool (const void* data, int size)>;
    // Whether a name belongs to one of the plug-in's own presets: a file under
    // such a name (copied in by hand; saving refuses the name) is skipped.
    using NameCheck = std::function<bool (const juce::String& name)>;

    static constexpr const char* kExtension = ".kestrapreset";
    // Names are bounded in characters; files are bounded in bytes (a saved
    // state is a few kilobytes, so anything near the bound is not one).
    static constexpr int kMaxNameLength = 64;
    static constexpr juce::int64 kMaxFileBytes = 1 << 20;

    // $XDG_DATA_HOME/VANTO/Kestra/Presets, or ~/.local/share/VANTO/Kestra/Presets
    // when the variable is unset or not an absolute path.
    static juce::File defaultFolder();

    UserPresets (juce::File folder, StateCheck isState, NameCheck isTaken = {});

    const juce::File& folder() const noexcept { return dir; }

    // The name a user's text is stored under: control characters dropped,
    // path separators replaced by '-', surrounding spaces and leading dots
    // removed, cut to kMaxNameLength characters. Empty when nothing is left.
    static juce::String sanitise (const juce::String& text);

    // The folder as the menu shows it: the usable presets by name (sorted as
    // people sort words), and the files that were skipped, with the reason.
    struct Skipped
    {
        juce::String fileName;
        juce::String reason;  // "empty", "too large", "unreadable", "damaged or foreign", "a factory preset's name"
    };
    struct Listing
    {
        juce::StringArray names;
        std::vector<Skipped> skipped;
    };
    Listing list() const;

    // The state bytes of the preset, or the reason they cannot be used
    // (missing, empty, too large, unreadable, damaged, a factory preset's name).
    struct Reading
    {
        std::optional<juce::MemoryBlock> state;
        juce::String problem;
    };
    Reading read (const juce::String& name) const;

    // Whether a file of that name exists (usable or not).
    bool exists (const juce::String& name) const;
    juce::File fileFor (const juce::String& name) const;

    // Writes the preset (replacing one of the same name), creating the folder
    // when needed; the file is written aside and moved into place, so a
    // failed write leaves any earlier file whole.
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;
    // Renames a preset; an existing file of the new name is replaced only when
    // replace is true.
    juce::Result rename (const juce::String& from, const juce::String& to, bool replace) const;
    juce::Result remove (const juce::String& name) const;

private:
    // The file's bytes, or the reason they cannot be used.
    Reading readFile (const juce::File&) const;

    juce::File dir;
    StateCheck isState;
    NameCheck isTaken;
};
