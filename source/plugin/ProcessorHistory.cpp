/*
 * Keeps a bounded undo list of Steps, each holding the live Sound, the stored slot's Sound and the
 * shown slot. The cursor marks the entry for the current state, or is -1 while the list is empty.
 * Each operation first flushes a queued gesture end, then calls abMark before and after its
 * change. abMark drops redo entries and skips duplicates. abApply writes a Step back with applying
 * set, so its own gestures are not recorded again.
 */
#include "plugin/PluginProcessor.h"

#include <cmath>

// A/B compare and the undo history. One slot is live in the parameters, the
// other is stored aside; the history holds snapshots of both, taken around
// every user gesture on a tracked parameter and around every A/B operation.
// Everything here runs on the message thread.
namespace
{
constexpr size_t kMaxSteps = 64;
constexpr float kSameTolerance = 1.0e-5f;
constexpr float kApplyTolerance = 1.0e-6f;

bool sameSound (const RivuradEzerProcessor::Sound& a, const RivuradEzerProcessor::Sound& b)
{
    if (a.values.size() != b.values.size() || a.preset != b.preset)
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (std::abs (a.values[i] - b.values[i]) <= kSameTolerance))
            return false;
    return true;
}

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

RivuradEzerProcessor::Step RivuradEzerProcessor::step() const
{
    Step s;
    s.current = sound();
    // The live sound is read outside the lock; other and slot are read together under it, so
    // abApply cannot change one between the two reads.
    const juce::ScopedLock lock (snapshotLock);
    s.other = other;
    s.slot = slot.load();
    return s;
}

bool RivuradEzerProcessor::sameStep (const Step& a, const Step& b)
{
    return a.slot == b.slot && sameSound (a.current, b.current) && sameSound (a.other, b.other);
}

void RivuradEzerProcessor::discardHistory()
{
    history.clear();
    cursor = -1;
    gestureOpen = false;
}

bool RivuradEzerProcessor::discardHistoryAfterLoad()
{
    // True at most once per loaded state, because the flag is cleared as it is read; the first
    // history call after a load drops the old steps.
    if (! stateLoaded.exchange (false))
        return false;
    discardHistory();
    return true;
}

void RivuradEzerProcessor::abMark()
{
    discardHistoryAfterLoad();

    auto s = step();
    // Repeated marks with no change in between leave a single entry.
    if (cursor >= 0 && sameStep (history[(size_t) cursor], s))
        return;

    // Drops redo entries past the cursor; with cursor -1 this empties the list. Once 64 are kept,
    // the 65th push removes the oldest and leaves the cursor at 63.
    history.resize ((size_t) (cursor + 1));
    history.push_back (std::move (s));
    if (history.size() > kMaxSteps)
        history.erase (history.begin());
    cursor = (int) history.size() - 1;
}

void RivuradEzerProcessor::abApply (const Step& s)
{
    {
        // While this is set, the gesture callbacks ignore the gestures made below.
        const juce::ScopedValueSetter<bool> selfChange (applying, true);
        const size_t n = juce::jmin (tracked.size(), s.current.values.size());
        for (size_t i = 0; i < n; ++i)
        {
            auto* p = tracked[i];
            const float target = s.current.values[i];
            if (std::abs (p->getValue() - target) > kApplyTolerance)
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (target);
                p->endChangeGesture();
            }
        }
    }

    setStateProperty ("preset", s.current.preset);
    {
        const juce::ScopedLock lock (snapshotLock);
        other = s.other;
        slot.store (s.slot);
    }
    ++presetCounter;
    hostSync.request();
}

void RivuradEzerProcessor::flushGestureEnd()
{
    // A queued gesture end is recorded now, so its step is in the history before the next
    // operation reads or changes it.
    if (later.isUpdatePending())
    {
        later.cancelPendingUpdate();
        gestureOpen = false;
        abMark();
    }
}

void RivuradEzerProcessor::abSelect (int newSlot)
{
    flushGestureEnd();
    if (newSlot == slot.load())
        return;

    abMark();
    // The stored sound becomes live and the live one is stored.
    Step swapped;
    swapped.current = otherSound();
    swapped.other = sound();
    swapped.slot = newSlot;
    abApply (swapped);
    abMark();
}

void RivuradEzerProcessor::copySlot()
{
    flushGestureEnd();
    abMark();
    auto live = sound();
    {
        const juce::ScopedLock lock (snapshotLock);
        other = std::move (live);
    }
    abMark();
}

void RivuradEzerProcessor::undo()
{
    flushGestureEnd();
    // Records unmarked changes first so they can be redone. For example, with history [A] and live
    // B, the mark gives [A, B] at cursor 1, and undo applies A at cursor 0.
    abMark();
    if (cursor > 0)
    {
        --cursor;
        const Step target = history[(size_t) cursor];
        abApply (target);
    }
}

void RivuradEzerProcessor::redo()
{
    flushGestureEnd();
    if (discardHistoryAfterLoad())
        return;
    if (cursor >= 0 && (size_t) cursor + 1 < history.size())
    {
        ++cursor;
        const Step target = history[(size_t) cursor];
        abApply (target);
    }
}

bool RivuradEzerProcessor::canUndo()
{
    flushGestureEnd();
    if (discardHistoryAfterLoad())
        return false;
    // A single entry still allows undo when the live state has moved from it, since undo's own
    // mark would add that state as a step.
    return cursor >= 1 || (cursor == 0 && ! sameStep (history[0], step()));
}

bool RivuradEzerProcessor::canRedo()
{
    flushGestureEnd();
    if (discardHistoryAfterLoad())
        return false;
    return cursor >= 0 && (size_t) cursor + 1 < history.size();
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
    // Only the first begin of overlapping gestures opens one, and it records the state before the
    // change.
    if (gestureOpen || applying || ! onMessageThread() || ! isTrackedIndex (index))
        return;
    flushGestureEnd();
    gestureOpen = true;
    abMark();
}

void RivuradEzerProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (applying || ! onMessageThread() || ! isTrackedIndex (index))
        return;
    // Marked from the message loop, so that several parameters moved together
    // are recorded as one step.
    later.triggerAsyncUpdate();
}
