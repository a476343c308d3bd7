/*
 * Reads and writes the editor size as the "uiSize" key of a per-user XML properties file and picks
 * the file's location for each platform. preferredSize first moves a legacy Linux file's size into
 * the new file when the new file is missing, and only then reads. setPreferredSize creates the
 * folder and writes at once.
 */
#include "editor/UserSettings.h"

namespace user_settings
{
namespace
{
// The same key is used in the legacy file and in the new one, so the carried-over value keeps its
// name.
constexpr const char* kSizeKey = "uiSize";

#if JUCE_LINUX || JUCE_BSD
juce::File configHome()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative or empty value is not used; for example, "cfg" falls back to ~/.config.
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}
#endif

// Carries the legacy file's size over into the new file, then removes the
// legacy file and its folder if nothing else is in it.
void adoptLegacyFile (const juce::File& target)
{
    const auto old = legacyFile();
    // Nothing happens off Linux (the legacy file is invalid there), when the new file already
    // exists (it wins), or when there is no legacy file.
    if (old == juce::File() || target.existsAsFile() || ! old.existsAsFile())
        return;

    juce::PropertiesFile legacy (old, options());
    // A legacy file without a size is simply deleted below.
    if (legacy.containsKey (kSizeKey))
    {
        // If the folder cannot be made, the legacy file stays so that the next read tries again.
        if (! target.getParentDirectory().createDirectory())
            return;
        juce::PropertiesFile adopted (target, options());
        adopted.setValue (kSizeKey, legacy.getValue (kSizeKey));
        // Saving now, rather than after the delayed save, shows whether the size really landed
        // before the legacy file goes.
        if (! adopted.saveIfNeeded())
            return; // the old file stays, and is tried again next time
    }
    // The legacy file is deleted only once its size is in the new file, or when it held no size.
    if (old.deleteFile())
    {
        const auto folder = old.getParentDirectory();
        // The folder is removed only when it is empty, so any other files in it stay.
        if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();
    }
}
} // namespace

// Keys are case-sensitive and the file is per user; the 3000 ms delay applies only to saves not
// forced by saveIfNeeded.
juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Kestra";
    o.filenameSuffix = "settings";
    o.folderName = "VANTO";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

juce::File file()
{
#if JUCE_LINUX || JUCE_BSD
    // Built by hand so that it follows XDG_CONFIG_HOME instead of the options' default location.
    return configHome().getChildFile ("VANTO").getChildFile ("Kestra").getChildFile ("Kestra.settings");
#else
    return options().getDefaultFile();
#endif
}

juce::File legacyFile()
{
#if JUCE_LINUX || JUCE_BSD
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("VANTO").getChildFile ("RivuradEZER.settings");
#else
    return {};
#endif
}

int preferredSize (int fallback)
{
    const auto target = file();
    // Runs on every read, but does nothing once the new file exists.
    adoptLegacyFile (target);
    if (! target.existsAsFile())
        return fallback;
    // getIntValue also returns the fallback when the file exists but has no "uiSize" key.
    return juce::PropertiesFile (target, options()).getIntValue (kSizeKey, fallback);
}

void setPreferredSize (int percent)
{
    const auto target = file();
    // If the folder cannot be made, the size is dropped without a write.
    if (! target.getParentDirectory().createDirectory())
        return;
    juce::PropertiesFile settings (target, options());
    settings.setValue (kSizeKey, percent);
    settings.saveIfNeeded();
}
} // namespace user_settings
