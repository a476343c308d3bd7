#include "HostLoad.h"

#include <gtest/gtest.h>

// The state a host stores with its project, saved from one hosted instance of
// the built binary and restored into a fresh one.
using namespace hosted;

namespace
{
juce::AudioProcessorParameter* named (juce::AudioPluginInstance& p, const juce::String& name)
{
    // The last match: JUCE's LV2 host puts its own "Bypass" (the enabled port) first.
    juce::AudioProcessorParameter* found = nullptr;
    for (auto* q : p.getParameters())
        if (q->getName (64) == name)
            found = q;
    return found;
}

std::map<juce::String, float> valuesByName (juce::AudioPluginInstance& p)
{
    std::map<juce::String, float> values;
    for (auto* q : p.getParameters())
        values[q->getName (64)] = q->getValue();
    return values;
}

// LV2 plug-ins read their parameter ports, and report back, only while they
// run, so a block of audio passes before anything is compared.
void settle (juce::AudioPluginInstance& p)
{
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

class HostState : public ::testing::TestWithParam<Format> {};
} // namespace

TEST_P (HostState, SavedStateRestoresIntoAFreshInstanceAndSavesTheSame)
{
    auto a = load (GetParam());
    ASSERT_NE (a, nullptr);
    const std::pair<const char*, float> changes[] = {
        { "Reduction", 0.61f }, { "Mode", 1.0f }, { "Stereo Mode", 1.0f }, { "Key High-Pass", 0.4f },
        { "Key Bell", 1.0f }, { "Tessel In", 0.0f }, { "Tessel Mid", 0.5f }, { "Mix", 0.25f },
    };
    for (const auto& [name, value] : changes)
    {
        auto* q = named (*a, name);
        ASSERT_NE (q, nullptr) << name;
        q->setValueNotifyingHost (value);
    }
    settle (*a);

    juce::MemoryBlock saved;
    a->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 9u);

    auto b = load (GetParam());
    ASSERT_NE (b, nullptr);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    settle (*b);
    const auto expected = valuesByName (*a);
    waitFor ([&] { return valuesByName (*b) == expected; });

    const auto restored = valuesByName (*b);
    ASSERT_EQ (restored.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_NEAR (restored.at (name), value, 1e-6f) << name;
    EXPECT_NEAR (named (*b, "Reduction")->getValue(), 0.61f, 1e-6f);

    juce::MemoryBlock again;
    b->getStateInformation (again);
    EXPECT_EQ (again, saved);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostState, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
