#include "plugin/HostSync.h"

namespace
{
// How often the message thread looks for pending work: short enough that a
// host sees a bypass or a restored state within a few of its blocks.
constexpr int kPollMs = 20;

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

HostSync::HostSync (juce::AudioProcessor& p, juce::AudioProcessorParameter& b)
    : processor (p), bypass (b)
{
}

HostSync::~HostSync()
{
    // The host may destroy the plug-in on a thread of its own; the timer is
    // then stopped while the message thread is held, so that no callback is
    // running while the processor goes away.
    if (! isTimerRunning())
        return;
    if (onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        stopTimer();
        return;
    }
    const juce::MessageManagerLock hold;
    stopTimer();
}

void HostSync::start()
{
    startTimer (kPollMs);
}

void HostSync::request() noexcept
{
    requested.store (true, std::memory_order_release);
}

bool HostSync::echoing() const noexcept
{
    return sending.load (std::memory_order_relaxed) && onMessageThread();
}

bool HostSync::active (bool portBypassed) noexcept
{
    if (portBypassed != lastPort)
    {
        lastPort = portBypassed;
        portState.store (portBypassed, std::memory_order_relaxed);
        portChanges.fetch_add (1, std::memory_order_release);
    }
    const bool following = portChanges.load (std::memory_order_relaxed) != portFollowed.load (std::memory_order_acquire);
    if (following)
        return ! portBypassed;
    return ! (portBypassed || bypass.getValue() >= 0.5f);
}

void HostSync::serve()
{
    const unsigned changes = portChanges.load (std::memory_order_acquire);
    if (changes != portFollowed.load (std::memory_order_relaxed))
    {
        const float target = portState.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
        if (bypass.getValue() != target)
            bypass.setValueNotifyingHost (target);
        portFollowed.store (changes, std::memory_order_release);
    }

    if (requested.load (std::memory_order_acquire) && audioSeen.load (std::memory_order_acquire)
        && requested.exchange (false))
        sendAll();
}

void HostSync::sendAll()
{
    sending.store (true, std::memory_order_relaxed);
    for (auto* p : processor.getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
    sending.store (false, std::memory_order_relaxed);
}
