#include "ProcessorDriver.h"

#include <atomic>
#include <thread>

using namespace driver;

// A host saving (and now and then restoring) on its own thread while the
// audio thread processes and the user works the A/B and history controls and
// the equaliser's knobs on the message thread. The audio pauses now and then
// for longer than 100 ms, so that the message thread designs the equaliser's
// filters ahead while the host loads states, and then resumes. Every saved
// block must be a whole state. Built with -DKESTRA_SANITIZE=thread this is
// the processor's data-race check.
TEST (StateThreads, SavingWhileTheMessageThreadComparesAndAudioRuns)
{
    RivuradEzerProcessor p;
    p.prepareToPlay (48000.0, 256);
    const auto reference = save (p);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, broken { 0 }, blocks { 0 }, notFinite { 0 }, pauses { 0 };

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
            if (++blocks % 64 == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (130));
                ++pauses;
            }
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
        turn (p, "tsMidGain", (float) (round % 7) / 7.0f);
        p.compare().select (round % 2);
        if (round % 3 == 0)
            p.compare().copyToOther();
        if (round % 4 == 0)
            p.compare().undo();
        if (round % 5 == 0)
            p.compare().redo();
        p.readPreset();
        pump (1);
    }
    stop.store (true);
    audio.join();
    host.join();

    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (pauses.load(), 0);
    EXPECT_GT (p.tesselStage().requests.load(), 0) << "the message thread designed ahead";
    EXPECT_EQ (broken.load(), 0);
    EXPECT_EQ (notFinite.load(), 0);
    for (auto* q : p.getParameters())
        EXPECT_TRUE (q->getValue() >= 0.0f && q->getValue() <= 1.0f);
}
