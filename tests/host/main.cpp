#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Hosting needs JUCE's message manager (plug-in scanning,
// parameter notifications), so the runner starts it before the tests.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
