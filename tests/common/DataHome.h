#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

// A data folder of the test's own ($XDG_DATA_HOME), empty at the start and
// deleted at the end, so that user presets written by a test never touch the
// real one; the previous value of the variable returns afterwards.
class ScopedDataHome
{
public:
    ScopedDataHome() : folder (juce::File::createTempFile ("kestra-data-home"))
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previous = juce::String::fromUTF8 (old);
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        if (previous.has_value())
            setenv ("XDG_DATA_HOME", previous->toRawUTF8(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
        folder.deleteRecursively();
    }

    const juce::File& root() const noexcept { return folder; }
    // Where the plug-in keeps user presets under this data folder.
    juce::File presets() const { return folder.getChildFile ("VANTO/Kestra/Presets"); }

private:
    juce::File folder;
    std::optional<juce::String> previous;
};
