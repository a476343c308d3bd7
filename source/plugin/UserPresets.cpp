/*
 * Keeps the preset folder on disk. Every entry point checks a name with isName before it builds a
 * path with fileFor. Reading goes through readFile, which opens only regular files, bounds their
 * size and asks the injected state check about the bytes. list applies the same name, factory-name
 * and content checks to every visible file that has the extension. Writes go to a hidden temporary
 * file, which is then moved over the target.
 */
#include "plugin/UserPresets.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Reasons shared by readFile, list and read, so that the menu and a failed load report the same
// text.
const juce::String kEmpty ("empty");
const juce::String kTooLarge ("too large");
const juce::String kUnreadable ("unreadable");
const juce::String kDamaged ("damaged or foreign");
const juce::String kTaken ("a factory preset's name");

juce::String nameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// A name is valid only when sanitising leaves it unchanged and not empty. For example, "../x"
// sanitises to "-x", so it is refused instead of being quietly altered.
bool isName (const juce::String& name)
{
    return name.isNotEmpty() && name == UserPresets::sanitise (name);
}
} // namespace

juce::File UserPresets::defaultFolder()
{
    // Only an absolute XDG_DATA_HOME counts; otherwise the folder is under HOME's .local/share, or
    // under "/" when HOME is unset.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const juce::File data = juce::File::isAbsolutePath (xdg)
                                ? juce::File (xdg)
                                : juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/")).getChildFile (".local/share");
    return data.getChildFile ("VANTO").getChildFile ("Kestra").getChildFile ("Presets");
}

UserPresets::UserPresets (juce::File folder, StateCheck check, NameCheck taken)
    : dir (std::move (folder)), isState (std::move (check)), isTaken (std::move (taken))
{
}

juce::String UserPresets::sanitise (const juce::String& text)
{
    juce::String clean;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // Separators become '-' so a name cannot reach outside the folder. C0 and C1 controls, DEL
        // and the Unicode line and paragraph separators are dropped.
        if (c == '/' || c == '\\')
            clean += '-';
        else if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0) && c != 0x2028 && c != 0x2029)
            clean += c;
    }
    clean = clean.trim();
    // A leading dot would make a hidden file that list skips, and "." or ".." would name a folder.
    // Trimming after each dot also strips ". .x" down to "x".
    while (clean.startsWithChar ('.'))
        clean = clean.substring (1).trimStart();
    // The cut can end on a space, hence the second trim.
    return clean.substring (0, kMaxNameLength).trimEnd();
}

juce::File UserPresets::fileFor (const juce::String& name) const
{
    return dir.getChildFile (name + kExtension);
}

bool UserPresets::exists (const juce::String& name) const
{
    return isName (name) && fileFor (name).exists();
}

UserPresets::Reading UserPresets::readFile (const juce::File& file) const
{
    Reading r;
    std::error_code error;
    // The std::filesystem queries take an error code, so a failure returns false instead of
    // throwing.
    const std::filesystem::path path (file.getFullPathName().toStdString());
    if (! std::filesystem::exists (path, error))
    {
        r.problem = "missing";
        return r;
    }
    // Only plain files are opened: a pipe or device named like a preset could
    // block the message thread or never end.
    if (! std::filesystem::is_regular_file (path, error))
    {
        r.problem = kUnreadable;
        return r;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        r.problem = kUnreadable;
        return r;
    }
    // Read one byte beyond the bound, so that a file that grows while it is
    // read still counts as too large.
    juce::MemoryBlock bytes;
    const auto got = in.readIntoMemoryBlock (bytes, kMaxFileBytes + 1);
    // When nothing is read, exhaustion tells an empty file apart from a failed read.
    if (got == 0)
        r.problem = in.isExhausted() ? kEmpty : kUnreadable;
    else if ((juce::int64) got > kMaxFileBytes)
        r.problem = kTooLarge;
    else if (! isState || ! isState (bytes.getData(), (int) bytes.getSize()))
        r.problem = kDamaged;
    else
        r.state = std::move (bytes);
    return r;
}

UserPresets::Listing UserPresets::list() const
{
    Listing listing;
    if (! dir.isDirectory())
        return listing;

    // Only the folder's own files are searched. Natural order puts "Mix 2" before "Mix 10".
    auto files = dir.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kExtension);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return nameOf (a).compareNatural (nameOf (b)) < 0;
    });
    for (const auto& file : files)
    {
        const auto name = nameOf (file);
        // Hidden files (among them a save in progress) are not presets.
        if (file.getFileName().startsWithChar ('.'))
            continue;
        if (! isName (name))
        {
            listing.skipped.push_back ({ file.getFileName(), "not a preset name" });
            continue;
        }
        // This is checked before reading, so a file under a factory preset's name is skipped
        // whatever it holds.
        if (isTaken && isTaken (name))
        {
            listing.skipped.push_back ({ file.getFileName(), kTaken });
            continue;
        }
        // Every listed file is read in full and checked, so listing costs grow with the folder.
        auto reading = readFile (file);
        if (reading.state.has_value())
            listing.names.add (name);
        else
            listing.skipped.push_back ({ file.getFileName(), reading.problem });
    }
    return listing;
}

UserPresets::Reading UserPresets::read (const juce::String& name) const
{
    if (! isName (name))
        return { std::nullopt, "not a preset name" };
    if (isTaken && isTaken (name))
        return { std::nullopt, kTaken };
    return readFile (fileFor (name));
}

juce::Result UserPresets::save (const juce::String& name, const juce::MemoryBlock& state) const
{
    if (! isName (name))
        return juce::Result::fail ("\"" + name + "\" is not a preset name.");
    // createDirectory also succeeds when the folder exists already.
    if (const auto made = dir.createDirectory(); made.failed())
        return juce::Result::fail ("Cannot create the presets folder " + dir.getFullPathName() + ": " + made.getErrorMessage());

    const auto target = fileFor (name);
    // The temporary file is hidden beside the target, so list skips it while it is being written.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    if (! temp.getFile().replaceWithData (state.getData(), state.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot write " + target.getFullPathName() + ".");
    return juce::Result::ok();
}

juce::Result UserPresets::rename (const juce::String& from, const juce::String& to, bool replace) const
{
    if (! isName (to))
        return juce::Result::fail ("\"" + to + "\" is not a preset name.");
    const auto source = fileFor (from);
    // An invalid new name is reported before a missing source; renaming a preset to its own name
    // succeeds only once the source is found.
    if (! isName (from) || ! source.existsAsFile())
        return juce::Result::fail ("There is no preset \"" + from + "\".");
    if (from == to)
        return juce::Result::ok();
    const auto target = fileFor (to);
    // exists also matches a folder of that name, so the rename is refused unless replace is set.
    if (target.exists() && ! replace)
        return juce::Result::fail ("A preset \"" + to + "\" exists already.");
    if (! source.moveFileTo (target))
        return juce::Result::fail ("Cannot rename " + source.getFullPathName() + ".");
    return juce::Result::ok();
}

juce::Result UserPresets::remove (const juce::String& name) const
{
    const auto file = fileFor (name);
    if (! isName (name) || ! file.existsAsFile())
        return juce::Result::fail ("There is no preset \"" + name + "\".");
    if (! file.deleteFile())
        return juce::Result::fail ("Cannot delete " + file.getFullPathName() + ".");
    return juce::Result::ok();
}
