#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

// A/B compare and the undo history. Two complete settings of the sound are
// kept: one live in the parameters, the other stored aside. The history holds
// up to 64 snapshots of both, taken at the start and at the end of every user
// gesture on a tracked parameter and around every A/B operation, consecutive
// identical ones merged; undo and redo make a snapshot the present again.
//
// Threads: the message thread calls everything, except that saving reads the
// stored slot (storedSlot) on the host's thread and loading replaces it
// (restore), normally on the message thread; a lock orders those with the
// message thread's changes. The live sound is read and applied through Live,
// which the processor implements.
class CompareHistory
{
public:
    // A snapshot of the sound: the normalised values of the tracked
    // parameters in host order, and the name of the chosen preset.
    struct Sound
    {
        std::vector<float> values;
        juce::String preset;
    };

    // One entry of the history: both slots and which one is live (0 = A).
    struct Step
    {
        Sound current;
        Sound other;
        int slot = 0;
    };

    // The sound that is live in the parameters.
    class Live
    {
    public:
        virtual ~Live() = default;
        // Any thread.
        virtual Sound liveSound() const = 0;
        // Message thread: makes the sound live (the parameters that differ,
        // by complete gestures, and the preset's name). The history records
        // none of the gestures this makes.
        virtual void makeLive (const Sound&) = 0;
        // Message thread: a step has been applied to both slots.
        virtual void stepApplied() = 0;
    };

    explicit CompareHistory (Live& live);
    ~CompareHistory();

    // At construction of the processor: slot A live, B a copy of it.
    void start (Sound live);

    static bool sameStep (const Step& a, const Step& b);
    // The present: the live sound, the stored slot and which one is live.
    Step step() const;

    // Records the present as the newest entry, unless it is that already.
    void mark();
    // Makes a step the present.
    void apply (const Step& s);

    // A/B: makes slot A (0) or B (1) live; the live settings are stored.
    void select (int slot);
    // Stores the live settings in the other slot as well.
    void copyToOther();

    void undo();
    void redo();
    bool canUndo();
    bool canRedo();

    // The user's gestures on a tracked parameter. The end is recorded from
    // the message loop, so that several parameters moved together are one
    // step; flushGestureEnd records a waiting end at once.
    void gestureBegan();
    void gestureEnded();
    void flushGestureEnd();

    // Any thread: which slot is live, and the stored one.
    int currentSlot() const noexcept { return slot.load(); }
    Sound storedSlot() const;
    // Both at once, as saving needs them.
    struct Stored
    {
        Sound sound;
        int shown = 0;  // the slot live when read
    };
    Stored stored() const;

    // After a saved state was loaded (any thread, normally the message
    // thread): the stored slot and the slot shown come from it, and the
    // history, which no longer describes the sound, is dropped at its next use.
    void restore (Sound stored, int shown);

private:
    // Runs the gesture end's mark on the message thread, at most once per burst.
    class Later : public juce::AsyncUpdater
    {
    public:
        explicit Later (CompareHistory& h) : history (h) {}
        void handleAsyncUpdate() override;

    private:
        CompareHistory& history;
    };

    void discard();
    // Drops the history once after a load and says whether it did.
    bool discardAfterLoad();

    Live& live;

    // The stored slot and the slot shown, guarded by the lock; the slot is
    // also atomic for readers that need nothing else.
    mutable juce::CriticalSection lock;
    Sound other;
    std::atomic<int> slot { 0 };

    // Message thread only.
    std::vector<Step> history;
    int cursor = -1;
    bool gestureOpen = false;
    bool applying = false;
    std::atomic<bool> stateLoaded { false };
    Later later { *this };
};
