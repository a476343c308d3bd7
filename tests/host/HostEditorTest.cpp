#include <juce_audio_processors/juce_audio_processors.h>

#include "HostLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

// The built plug-ins' editors as a host opens them: at the design size, and
// opened and closed many times while audio runs, without growing.
using namespace hosted;

namespace
{
// Resident memory of this process in kilobytes.
long residentKb()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf (_SC_PAGESIZE) / 1024);
}

// Feeds blocks of noise to the plug-in on a thread of its own, as a host's
// audio thread does.
struct AudioThread
{
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread { [this] {
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            plugin.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    } };

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }
};

class HostEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        // JUCE's LV2 host makes the plug-in's interface only inside a native
        // window, which needs a display.
        if (GetParam() == Format::lv2 && std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
    }

    // Opens the editor as a host does before it embeds it in its window.
    static std::unique_ptr<juce::AudioProcessorEditor> open (juce::AudioPluginInstance& p)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return editor;
    }
};
} // namespace

TEST_P (HostEditor, OpensAtTheDesignSizeAndCanBeOpenedFiftyTimesWhileAudioRuns)
{
    auto p = load (GetParam(), 48000.0, 256);
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->hasEditor());
    p->prepareToPlay (48000.0, 256);
    AudioThread audio { *p };

    long before = 0;
    for (int i = 0; i < 55; ++i)
    {
        if (i == 5)
            before = residentKb(); // after the first openings have filled caches
        auto editor = open (*p);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 944);
        EXPECT_EQ (editor->getHeight(), 840);
        p->editorBeingDeleted (editor.get());
    }
    const long growth = residentKb() - before;
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_LT (growth, 4096) << "resident memory grew by " << growth << " kB over 50 openings";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditor, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
