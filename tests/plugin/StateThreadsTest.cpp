#include "ProcessorDriver.h"

#include <atomic>
#include <thread>

using namespace driver;

// A host saving (and now and then restoring) on its own thread while the
// audio thread processes and the user works the A/B and history controls on
// the message thread. Every saved block must be a whole state.
TEST (StateThreads, SavingWhileTheMessageThreadComparesAndAudioRuns)
{
    RivuradEzerProcessor p;
    p.prepareToPlay (48000.0, 256);
    const auto reference = save (p);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, broken { 0 }, blocks { 0 }, notFinite { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    notFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
            ++blocks;
        }
    });

    std::thread host ([&]
    {
        while (! stop.load())
        {
            const auto block = save (p);
            auto xml = xmlOf (block);
            const auto* ab = xml != nullptr ? xml->getChildByName ("ABOTHER") : nullptr;
            if (ab == nullptr || ab->getNumChildElements() != 39 || xml->getNumChildElements() != 44)
                ++broken;
            if (++saves % 50 == 0)
                load (p, reference);
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 1500;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        p.choosePreset (1 + round % 16);
        turn (p, "gain", (float) (round % 10) / 10.0f);
        p.abSelect (round % 2);
        if (round % 3 == 0)
            p.copySlot();
        if (round % 4 == 0)
            p.undo();
        if (round % 5 == 0)
            p.redo();
        p.readPreset();
        pump (1);
    }
    stop.store (true);
    audio.join();
    host.join();

    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (broken.load(), 0);
    EXPECT_EQ (notFinite.load(), 0);
    for (auto* q : p.getParameters())
        EXPECT_TRUE (q->getValue() >= 0.0f && q->getValue() <= 1.0f);
}
