#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor needs JUCE's message manager, so the runner starts it first.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
