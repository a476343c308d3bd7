#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The editor's tests run with a home folder of their own, so that the
// per-user settings file and the user presets they write never touch the
// real ones, and with JUCE's message manager for components, attachments and
// timers.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("kestra-editor-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // The user presets' folder is under HOME too.
    unsetenv ("XDG_DATA_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
