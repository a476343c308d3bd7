#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built plug-in binaries through JUCE's own VST3 and LV2 hosting.
namespace hosted
{
enum class Format { vst3, lv2 };

inline const char* formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }

inline std::unique_ptr<juce::AudioPluginInstance> load (Format f, double rate = 48000.0, int block = 512)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : manager.getFormats())
        if (candidate->getName() == formatName (f))
            format = candidate;
    if (format == nullptr)
        return nullptr;

    juce::OwnedArray<juce::PluginDescription> types;
    if (f == Format::vst3)
    {
        format->findAllTypesForFile (types, KESTRA_VST3_PATH);
    }
    else
    {
        const juce::File bundle (KESTRA_LV2_PATH);
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        format->findAllTypesForFile (types, KESTRA_LV2_URI);
    }
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = manager.createPluginInstance (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Runs the message loop until the condition holds or the time runs out. What a
// host hears from the plug-in arrives through the message thread, and on a
// loaded machine a fixed short wait can end before it does.
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace hosted
