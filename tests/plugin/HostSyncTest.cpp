#include "plugin/PluginProcessor.h"
#include "common/AllocationCounter.h"
#include "common/LockCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The processor as the LV2 wrapper loads it: the host learns every value
// from the processor's listener calls, and the host's "enabled" port and the
// "Bypass" parameter both bypass it.
namespace
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 256;

std::unique_ptr<RivuradEzerProcessor> makeLoadedAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<RivuradEzerProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->prepareToPlay (kFs, kBlock);
    return p;
}

// Stands in for the wrapper: the last value it heard for each parameter.
struct HostView : juce::AudioProcessorListener
{
    std::map<int, float> heard;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { heard[index] = v; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Every parameter heard, each with its current value.
    ::testing::AssertionResult knowsAll (juce::AudioProcessor& p) const
    {
        for (auto* q : p.getParameters())
        {
            const auto it = heard.find (q->getParameterIndex());
            if (it == heard.end())
                return ::testing::AssertionFailure() << "never heard " << q->getName (64);
            if (it->second != q->getValue())
                return ::testing::AssertionFailure() << q->getName (64) << " heard " << it->second << ", is " << q->getValue();
        }
        return ::testing::AssertionSuccess();
    }
};

// Runs the message loop long enough for the sync's timer to have fired a few
// times. Only for checking that something does not happen: what must happen
// is waited for with waitUntil(), as a loaded machine can hold the timer back.
void messageLoop()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
}

// Runs the message loop until the condition holds, for at most 10 s.
template <typename Condition>
bool waitUntil (Condition done)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// One block of a loud sine through the wrapper's call for the port's state;
// returns the published gain reduction, which reads 0 while bypassed.
float block (RivuradEzerProcessor& p, bool portBypassed, long* allocations = nullptr, long* locks = nullptr)
{
    juce::AudioBuffer<float> b (4, kBlock);
    b.clear();
    for (int i = 0; i < kBlock; ++i)
        b.setSample (0, i, 0.9f * (float) std::sin (0.2 * i)), b.setSample (1, i, b.getSample (0, i));
    juce::MidiBuffer midi;
    kestra_test::AllocationGuard a;
    kestra_test::LockGuardCounter l;
    if (portBypassed)
        p.processBlockBypassed (b, midi);
    else
        p.processBlock (b, midi);
    if (allocations != nullptr)
        *allocations += a.count();
    if (locks != nullptr)
        *locks += l.count();
    return p.meters().gainReduction (0);
}

float bypassValue (RivuradEzerProcessor& p)
{
    return p.state().getParameter ("bypass")->getValue();
}
} // namespace

TEST (HostSync, OnlyTheLv2BuildKeepsItsBypassParameterFromTheWrapper)
{
    EXPECT_EQ (makeLoadedAs (juce::AudioProcessor::wrapperType_LV2)->getBypassParameter(), nullptr);
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined })
    {
        auto other = makeLoadedAs (type);
        EXPECT_EQ (other->getBypassParameter(), other->state().getParameter ("bypass"));
        EXPECT_EQ (other->getProgramName (0), "Default");
    }
}

TEST (HostSync, ChoosingTheLv2ProgramReturnsToTheDefaults)
{
    auto p = makeLoadedAs (juce::AudioProcessor::wrapperType_LV2);
    for (const char* id : { "reduction", "mix", "tsHf" })
        p->state().getParameter (id)->setValueNotifyingHost (0.9f);
    p->setCurrentProgram (0);
    for (auto* q : p->trackedParameters())
        EXPECT_NEAR (q->getValue(), q->getDefaultValue(), 1e-6f) << q->getName (64);
}

TEST (HostSync, TheHostHearsEveryValueOnceAudioRunsAndAfterEveryChangeFromInside)
{
    auto p = makeLoadedAs (juce::AudioProcessor::wrapperType_LV2);
    HostView host;
    p->addListener (&host);

    // Until audio runs the wrapper may not be listening yet: nothing is sent.
    messageLoop();
    EXPECT_TRUE (host.heard.empty());
    block (*p, false);
    waitUntil ([&] { return host.knowsAll (*p); });
    EXPECT_TRUE (host.knowsAll (*p));

    // Each way the plug-in changes its own values; the host hears all of
    // them again, also the ones that did not change.
    juce::MemoryBlock saved;
    p->state().getParameter ("gain")->setValueNotifyingHost (0.7f);
    p->getStateInformation (saved);
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "state restore", [&] { p->setStateInformation (saved.getData(), (int) saved.getSize()); } },
        { "A/B", [&] { p->compare().select (1); } },
        { "undo", [&] { p->compare().undo(); } },
        { "redo", [&] { p->compare().redo(); } },
        { "factory preset", [&] { p->choosePreset (4); } },
    };
    for (const auto& [what, change] : changes)
    {
        host.heard.clear();
        change();
        waitUntil ([&] { return host.knowsAll (*p); });
        EXPECT_TRUE (host.knowsAll (*p)) << what;
    }
    p->removeListener (&host);
}

TEST (HostSync, EitherThePortOrTheParameterBypassesAndTheParameterFollowsThePort)
{
    auto p = makeLoadedAs (juce::AudioProcessor::wrapperType_LV2);
    long allocations = 0, locks = 0;
    auto run = [&] (bool portBypassed, int blocks)
    {
        float gr = 0.0f;
        for (int i = 0; i < blocks; ++i)
            gr = block (*p, portBypassed, &allocations, &locks);
        return gr;
    };

    EXPECT_GT (run (false, 40), 0.5f) << "compressing";
    // The host's port bypasses at once; the parameter then follows it.
    EXPECT_EQ (run (true, 2), 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return bypassValue (*p) == 1.0f; }));
    // Back on: the port decides before the parameter has followed...
    EXPECT_GT (run (false, 1), 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return bypassValue (*p) == 0.0f; }));
    EXPECT_GT (run (false, 20), 0.5f);
    // ...and the parameter alone bypasses too, with the port on.
    p->state().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (run (false, 2), 0.0f);
    messageLoop();
    EXPECT_EQ (bypassValue (*p), 1.0f) << "the port did not change, so the parameter stays";
    p->state().getParameter ("bypass")->setValueNotifyingHost (0.0f);
    EXPECT_GT (run (false, 20), 0.5f);

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
