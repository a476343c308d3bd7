/*
 * Keeps the two A/B slots and an undo history of snapshots of both. Undo, select and copyToOther
 * first record a waiting gesture end, then mark the present, so the newest entry matches what is
 * live; select and copyToOther mark again after their change. apply makes a snapshot live through
 * Live with applying set, so the gestures that causes are not recorded. After restore, the next
 * mark, redo, canUndo or canRedo drops the history once.
 */
#include "plugin/CompareHistory.h"

#include <cmath>

namespace
{
constexpr size_t kMaxSteps = 64;
// Normalised values this close count as equal.
constexpr float kSameTolerance = 1.0e-5f;

bool sameSound (const CompareHistory::Sound& a, const CompareHistory::Sound& b)
{
    if (a.values.size() != b.values.size() || a.preset != b.preset)
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (std::abs (a.values[i] - b.values[i]) <= kSameTolerance))
            return false;
    return true;
}
} // namespace

CompareHistory::CompareHistory (Live& l) : live (l) {}

CompareHistory::~CompareHistory()
{
    // A pending gesture end is cancelled so handleAsyncUpdate never runs on a destroyed history.
    later.cancelPendingUpdate();
}

void CompareHistory::start (Sound s)
{
    const juce::ScopedLock hold (lock);
    other = std::move (s);
    slot.store (0);
}

void CompareHistory::Later::handleAsyncUpdate()
{
    history.gestureOpen = false;
    history.mark();
}

CompareHistory::Step CompareHistory::step() const
{
    Step s;
    s.current = live.liveSound();
    const juce::ScopedLock hold (lock);
    s.other = other;
    s.slot = slot.load();
    return s;
}

bool CompareHistory::sameStep (const Step& a, const Step& b)
{
    return a.slot == b.slot && sameSound (a.current, b.current) && sameSound (a.other, b.other);
}

CompareHistory::Sound CompareHistory::storedSlot() const
{
    const juce::ScopedLock hold (lock);
    return other;
}

CompareHistory::Stored CompareHistory::stored() const
{
    const juce::ScopedLock hold (lock);
    return { other, slot.load() };
}

void CompareHistory::restore (Sound stored, int shown)
{
    {
        const juce::ScopedLock hold (lock);
        other = std::move (stored);
        slot.store (shown);
    }
    // Only flagged here; the history itself is dropped on the message thread at its next use.
    stateLoaded.store (true);
}

void CompareHistory::discard()
{
    history.clear();
    cursor = -1;
    gestureOpen = false;
}

bool CompareHistory::discardAfterLoad()
{
    if (! stateLoaded.exchange (false))
        return false;
    discard();
    return true;
}

void CompareHistory::mark()
{
    discardAfterLoad();

    auto s = step();
    if (cursor >= 0 && sameStep (history[(size_t) cursor], s))
        return;

    // Drops the redo tail: with three entries and cursor 1, two are kept, the new step makes three
    // again and cursor becomes 2; beyond 64 the oldest entry goes.
    history.resize ((size_t) (cursor + 1));
    history.push_back (std::move (s));
    if (history.size() > kMaxSteps)
        history.erase (history.begin());
    cursor = (int) history.size() - 1;
}

void CompareHistory::apply (const Step& s)
{
    {
        // While applying is set, gestureBegan and gestureEnded ignore the gestures that makeLive
        // causes.
        const juce::ScopedValueSetter<bool> selfChange (applying, true);
        live.makeLive (s.current);
    }
    {
        const juce::ScopedLock hold (lock);
        other = s.other;
        slot.store (s.slot);
    }
    live.stepApplied();
}

void CompareHistory::flushGestureEnd()
{
    if (later.isUpdatePending())
    {
        later.cancelPendingUpdate();
        gestureOpen = false;
        mark();
    }
}

void CompareHistory::select (int newSlot)
{
    flushGestureEnd();
    if (newSlot == slot.load())
        return;

    // Marking before and after the swap lets undo return to either side; the stored slot becomes
    // live and the live sound becomes stored.
    mark();
    Step swapped;
    swapped.current = storedSlot();
    swapped.other = live.liveSound();
    swapped.slot = newSlot;
    apply (swapped);
    mark();
}

void CompareHistory::copyToOther()
{
    flushGestureEnd();
    mark();
    auto s = live.liveSound();
    {
        const juce::ScopedLock hold (lock);
        other = std::move (s);
    }
    mark();
}

void CompareHistory::undo()
{
    flushGestureEnd();
    // Records unrecorded changes first, so undo from them returns to the last entry rather than
    // past it.
    mark();
    if (cursor > 0)
    {
        --cursor;
        const Step target = history[(size_t) cursor];
        apply (target);
    }
}

void CompareHistory::redo()
{
    flushGestureEnd();
    // After a load the history is gone, so there is nothing to redo.
    if (discardAfterLoad())
        return;
    if (cursor >= 0 && (size_t) cursor + 1 < history.size())
    {
        ++cursor;
        const Step target = history[(size_t) cursor];
        apply (target);
    }
}

bool CompareHistory::canUndo()
{
    flushGestureEnd();
    if (discardAfterLoad())
        return false;
    // At cursor 0 undo is possible only if the present differs, since undo's mark would then add
    // it as entry 1.
    return cursor >= 1 || (cursor == 0 && ! sameStep (history[0], step()));
}

bool CompareHistory::canRedo()
{
    flushGestureEnd();
    if (discardAfterLoad())
        return false;
    return cursor >= 0 && (size_t) cursor + 1 < history.size();
}

void CompareHistory::gestureBegan()
{
    // gestureOpen keeps several parameters moved together to one start mark.
    if (gestureOpen || applying)
        return;
    flushGestureEnd();
    gestureOpen = true;
    mark();
}

void CompareHistory::gestureEnded()
{
    if (applying)
        return;
    later.triggerAsyncUpdate();
}
