#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The editor's tests run with a home folder of their own, so that the
// per-user files they write (settings, presets) never touch the real ones,
// and with JUCE's message manager for components, attachments and timers.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("kestra-editor-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
