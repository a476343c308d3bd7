/*
 * Applies a Sound to the live parameters and passes the user's gestures on tracked parameters to
 * the history, on the message thread only. Values pair with parameters by their position in
 * tracked.
 */
#include "plugin/PluginProcessor.h"

#include <cmath>

// The processor's side of the A/B compare and undo history: the live sound it
// reads and applies, and the user's gestures it reports. Message thread.
namespace
{
constexpr float kApplyTolerance = 1.0e-6f;

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void RivuradEzerProcessor::makeLive (const Sound& s)
{
    const size_t n = juce::jmin (tracked.size(), s.values.size());
    for (size_t i = 0; i < n; ++i)
    {
        auto* p = tracked[i];
        const float target = s.values[i];
        // Only parameters that are off by more than the tolerance move, each in a complete gesture
        // the host sees. When the sizes differ, the shorter of the two decides how many are
        // applied.
        if (std::abs (p->getValue() - target) > kApplyTolerance)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (target);
            p->endChangeGesture();
        }
    }
    setStateProperty ("preset", s.preset);
}

void RivuradEzerProcessor::stepApplied()
{
    ++presetCounter;
    hostSync.request();
}

bool RivuradEzerProcessor::isTrackedIndex (int index) const
{
    for (auto* p : tracked)
        if (p->getParameterIndex() == index)
            return true;
    return false;
}

void RivuradEzerProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (onMessageThread() && isTrackedIndex (index))
        history.gestureBegan();
}

void RivuradEzerProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (onMessageThread() && isTrackedIndex (index))
        history.gestureEnded();
}
