/*
 * Checks the processor's undo history and its A/B compare slots through compare(). Each test makes
 * a fresh processor, moves parameters with turn() and runs the message loop with pump(). It then
 * reads canUndo, canRedo, the slot contents and the parameter values. The tests fix which changes
 * make a step (completed user gestures on tracked parameters, on the message thread), that a burst
 * of gestures is one step, that a gesture ending where it began adds none, that 64 states are
 * kept, and that slot swaps and copies are undone like any other step.
 */
#include "ProcessorDriver.h"

using namespace driver;

namespace
{
// Undoes until nothing is left and returns how many steps that took. The 1000 cap ends the loop if
// canUndo never turns false, so a broken history fails the count instead of hanging the test.
int undoSteps (RivuradEzerProcessor& p)
{
    int n = 0;
    while (p.compare().canUndo() && n < 1000)
    {
        p.compare().undo();
        ++n;
    }
    return n;
}
} // namespace

TEST (History, OneTurnIsUndoneAndRedone)
{
    RivuradEzerProcessor p;
    EXPECT_FALSE (p.compare().canUndo());
    EXPECT_FALSE (p.compare().canRedo());

    turn (p, "gain", 0.7f);
    pump();
    EXPECT_TRUE (p.compare().canUndo());
    EXPECT_FALSE (p.compare().canRedo());

    p.compare().undo();
    // The first undo lands on the default, so the state before the first turn is held as the
    // oldest entry.
    EXPECT_EQ (param (p, "gain").getValue(), param (p, "gain").getDefaultValue());
    EXPECT_FALSE (p.compare().canUndo());
    EXPECT_TRUE (p.compare().canRedo());

    p.compare().redo();
    EXPECT_EQ (param (p, "gain").getValue(), 0.7f);
    EXPECT_TRUE (p.compare().canUndo());
    EXPECT_FALSE (p.compare().canRedo());
}

TEST (History, AGestureEndIsRecordedEvenBeforeTheMessageLoopRuns)
{
    // The editor's buttons flush a pending gesture end first.
    RivuradEzerProcessor p;
    // No pump() before canUndo: the step must already exist, and undoing it must return mix to its
    // starting value of 1.
    turn (p, "mix", 0.3f);
    EXPECT_TRUE (p.compare().canUndo());
    p.compare().undo();
    EXPECT_EQ (param (p, "mix").getValue(), 1.0f);
}

TEST (History, ATurnBackToTheStartAddsNothing)
{
    RivuradEzerProcessor p;
    turn (p, "gain", 0.7f);
    pump();
    auto& gain = param (p, "gain");
    // This gesture goes 0.7, then 0.2, then back to 0.7, so it ends where it started; the test
    // expects it to add no step and only the earlier turn to remain.
    gain.beginChangeGesture();
    gain.setValueNotifyingHost (0.2f);
    gain.setValueNotifyingHost (0.7f);
    gain.endChangeGesture();
    pump();

    EXPECT_EQ (undoSteps (p), 1);
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
}

TEST (History, KeepsTheNewest64Steps)
{
    RivuradEzerProcessor p;
    // Change n sets 0.01 * n, so change 7 is 0.07 and change 70 is 0.7.
    auto valueOf = [] (int change) { return 0.01f * (float) change; };
    for (int change = 1; change <= 70; ++change)
    {
        turn (p, "reduction", valueOf (change));
        pump (5);
    }

    // 71 states (the start and 70 changes); the oldest kept is the 7th change.
    EXPECT_EQ (undoSteps (p), 63);
    // Keeping 64 of the 71 states drops the start and changes 1 to 6, so 63 undos walk from change
    // 70 down to change 7.
    EXPECT_EQ (param (p, "reduction").getValue(), valueOf (7));
    // At the oldest kept state, a further undo leaves the value where it is.
    p.compare().undo();
    EXPECT_EQ (param (p, "reduction").getValue(), valueOf (7));

    int redos = 0;
    while (p.compare().canRedo())
    {
        p.compare().redo();
        ++redos;
    }
    // Redo covers the same 63 steps back to the newest change.
    EXPECT_EQ (redos, 63);
    EXPECT_EQ (param (p, "reduction").getValue(), valueOf (70));
}

TEST (History, ABurstOfParametersMovedTogetherIsOneStep)
{
    RivuradEzerProcessor p;
    // Complete gestures one after the other, as a control surface or a
    // preset change makes them, before the message loop runs again.
    const char* ids[] = { "reduction", "gain", "tsHfGain" };
    for (auto* id : ids)
        turn (p, id, 0.9f);
    // One pump after all three gestures puts them in a single step, so one undo returns every
    // parameter to its default.
    pump();

    EXPECT_EQ (undoSteps (p), 1);
    for (auto* id : ids)
        EXPECT_EQ (param (p, id).getValue(), param (p, id).getDefaultValue()) << id;
}

TEST (History, OnlyUserGesturesOnTrackedParametersOnTheMessageThreadCount)
{
    RivuradEzerProcessor p;
    turn (p, "bypass", 1.0f);
    turn (p, "meter", 1.0f);
    turn (p, "match", 1.0f);
    pump();
    EXPECT_FALSE (p.compare().canUndo()) << "bypass, meter and match belong to the moment";

    // The same kind of turn made from a thread other than the message thread must not make a step
    // either.
    std::thread host ([&] { turn (p, "gain", 0.9f); });
    host.join();
    pump();
    EXPECT_FALSE (p.compare().canUndo()) << "automation from another thread";
}

TEST (History, ABAndBackRestoresASettingsExactly)
{
    RivuradEzerProcessor p;
    p.choosePreset (9); // "Drum Bus Glue"
    turn (p, "gain", 0.4321f);
    pump();
    const auto a = p.sound();
    const auto defaults = RivuradEzerProcessor().sound();
    // storedSlot is the slot that is not live; before any swap it holds the default settings.
    EXPECT_TRUE (sameSound (p.compare().storedSlot(), defaults)) << "B starts as the defaults";

    // Selecting slot 1 swaps the slots. The live settings become the defaults, and the stored slot
    // now holds a exactly (tolerance 0).
    p.compare().select (1);
    EXPECT_EQ (p.compare().currentSlot(), 1);
    EXPECT_TRUE (sameSound (p.sound(), defaults, 0.0f));
    EXPECT_TRUE (sameSound (p.compare().storedSlot(), a, 0.0f));
    turn (p, "mix", 0.25f);
    pump();
    const auto b = p.sound();

    // Selecting the other slot must advance presetCounter, and the preset name comes back along
    // with the values.
    const int applied = p.presetCounter.load();
    p.compare().select (0);
    EXPECT_GT (p.presetCounter.load(), applied);
    EXPECT_EQ (p.compare().currentSlot(), 0);
    EXPECT_TRUE (sameSound (p.sound(), a, 0.0f));
    EXPECT_EQ (p.sound().preset, "Drum Bus Glue");
    EXPECT_TRUE (sameSound (p.compare().storedSlot(), b, 0.0f));
    p.compare().select (0);
    EXPECT_TRUE (sameSound (p.sound(), a, 0.0f)) << "selecting the live slot changes nothing";

    // Undo walks back through the swaps: B live with its change, then B without it.
    p.compare().undo();
    EXPECT_EQ (p.compare().currentSlot(), 1);
    EXPECT_TRUE (sameSound (p.sound(), b, 0.0f));
    p.compare().undo();
    EXPECT_TRUE (sameSound (p.sound(), defaults, 0.0f));
    p.compare().undo();
    EXPECT_EQ (p.compare().currentSlot(), 0);
    EXPECT_TRUE (sameSound (p.sound(), a, 0.0f));
}

TEST (History, CopyStoresTheLiveSettingsInTheOtherSlotAndIsUndoable)
{
    // Runs once with each slot live, so copying is checked from A to B and from B to A.
    for (int live : { 0, 1 })
    {
        SCOPED_TRACE (live);
        RivuradEzerProcessor p;
        p.compare().select (live);
        p.choosePreset (3);
        turn (p, "emph", 0.5f);
        pump();
        const auto before = p.compare().storedSlot();

        p.compare().copyToOther();
        EXPECT_TRUE (sameSound (p.compare().storedSlot(), p.sound(), 0.0f));
        // The copy carries the preset name as well as the values.
        EXPECT_EQ (p.compare().storedSlot().preset, "Vocal Leveler");
        p.compare().select (1 - live);
        EXPECT_NEAR (param (p, "emph").getValue(), 0.5f, 0.0f);

        // The first undo reverses the select and the second reverses the copy, restoring the live
        // slot and the other slot's former contents.
        p.compare().undo();
        p.compare().undo();
        EXPECT_EQ (p.compare().currentSlot(), live);
        EXPECT_TRUE (sameSound (p.compare().storedSlot(), before, 0.0f));
    }
}

TEST (History, ANewChangeAfterUndoDropsTheRedoTail)
{
    RivuradEzerProcessor p;
    turn (p, "gain", 0.5f);
    pump();
    turn (p, "gain", 0.6f);
    pump();
    p.compare().undo();
    ASSERT_TRUE (p.compare().canRedo());
    // This change drops the redo tail. The history is then the start, gain 0.5 and the mix change,
    // so two undos lead back to the default gain.
    turn (p, "mix", 0.1f);
    pump();
    EXPECT_FALSE (p.compare().canRedo());
    EXPECT_EQ (undoSteps (p), 2);
    EXPECT_EQ (param (p, "gain").getValue(), param (p, "gain").getDefaultValue());
}
