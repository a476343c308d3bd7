#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's tests need JUCE's message manager (parameter listeners,
// async updates), so the runner starts it before the tests.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
