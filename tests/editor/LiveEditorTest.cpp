// The editor open and animating while the processor plays on another thread,
// with state loads, preset choices and A/B switches from the message thread.
// Built with -DKESTRA_SANITIZE=thread this is the editor's data-race check.
#include "EditorRig.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace editor_test;

TEST (LiveEditor, AnimatesWhileAudioRunsAndTheMessageThreadLoadsStates)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    RivuradEzerProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    while (layout.inputBuses.size() < processor.getBusCount (true))
        layout.inputBuses.add (juce::AudioChannelSet::stereo());  // a side chain, fed too
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), 2), kBlock);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! stop.load())
        {
            for (int i = 0; i < kBlock; ++i)
            {
                // A 110 Hz tone swelling by 20 dB every second, on every channel.
                const float gain = (float) std::pow (10.0, (std::sin (phase * 0.0091) - 1.0) * 0.5);
                const float v = gain * (float) std::sin (phase);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, v);
                phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / kRate;
            }
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            // About twice real time, so the editor sees a steady feed.
            std::this_thread::sleep_for (std::chrono::microseconds (2500));
        }
    });

    {
        RivuradEzerEditor editor (processor);
        auto& panel = editor.getPanel();
        auto& menu = control<juce::ComboBox> (panel, "preset");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto elapsedMs = [&] { return juce::Time::getMillisecondCounterHiRes() - start; };
        int round = 0;
        // At least 3 s, 100 rounds (each action four times) and 400 audio
        // blocks, however slowly the build (ThreadSanitizer) or the machine
        // runs; two minutes at most.
        auto enough = [&] { return elapsedMs() >= 3000.0 && round >= 100 && blocks.load() >= 400; };
        while (! enough() && elapsedMs() < 120000.0)
        {
            // The timer and the painting run as in a window.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (16);
            panel.tick (juce::Time::getMillisecondCounterHiRes() * 0.001);
            if (round % 4 == 0)
                juce::ignoreUnused (panel.createComponentSnapshot (panel.graphBounds(), true, 1.0f));
            if (round % 8 == 0)
                panel.setView ((round / 8) % 2);
            switch (round % 25)
            {
                case 5: menu.setSelectedId (1 + (round / 25) % 16, juce::sendNotificationSync); break;
                case 10: control<juce::TextButton> (panel, "b").onClick(); break;
                case 15: control<juce::TextButton> (panel, "a").onClick(); break;
                case 20: processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
                default: break;
            }
            ++round;
        }
        EXPECT_GE (round, 100);
        EXPECT_GT (panel.key().history().count(), 100u);
        EXPECT_TRUE (std::isfinite (panel.unit (0).meter().needle()));
        EXPECT_TRUE (std::isfinite (panel.unit (1).meter().needle()));
        EXPECT_GT (*std::max_element (panel.key().graph().spectrum().begin(), panel.key().graph().spectrum().end()), -100.0f);
    }
    stop.store (true);
    audio.join();
    EXPECT_GT (blocks.load(), 300);
    processor.releaseResources();
}
