/*
 * Drives the editor panel through its own controls, found by component ID, and checks the
 * processor's parameters; in the other direction it moves parameters as a host would and checks
 * that the controls follow. The fixture adds small lookups on top of EditorRig: buttons are
 * pressed by calling their click handler directly, the stereo choice is read back as an index, and
 * linked() reports whether unit 2 follows unit 1. The tests cover linking and copying between the
 * two units, the mode and meter switches, the binding of every parameter to a control, the graph
 * view stored in the project, drag lengths, and the preset menu with its undo shortcuts.
 */
#include "EditorRig.h"

#include <map>
#include <set>

using namespace editor_test;

namespace
{
struct PanelTest : EditorRig
{
    juce::Slider& slider (const juce::String& id) { return control<juce::Slider> (panel, id); }
    juce::TextButton& button (const juce::String& id) { return control<juce::TextButton> (panel, id); }
    // Runs the button's onClick at once on this thread instead of simulating a mouse press, so
    // every effect can be checked on the next line.
    void click (const juce::String& id) { button (id).onClick(); }
    // Turns the normalised value back into the choice index; on a 0 to 2 range, 0.5 gives 1.
    int stereo() { return juce::roundToInt (param (processor, "stereo").convertFrom0to1 (value ("stereo"))); }
    // True while unit 2 shows and moves unit 1's parameters; the stereo test below expects this
    // only when the stereo index is 0.
    bool linked() { return panel.unit (1).linked(); }
};
} // namespace

TEST_F (PanelTest, InStereoBothUnitsMoveTheSharedKnobsAndLeavingStereoCopiesUnitOne)
{
    // The rig starts in Stereo, so both units share one set of parameters.
    ASSERT_TRUE (linked());
    // Unit 2's knob writes the shared "reduction", and unit 1's knob follows it.
    slider ("u1.reduction").setValue (0.6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value ("reduction"), 0.6f);
    EXPECT_NEAR (slider ("u0.reduction").getValue(), 0.6, 1e-6);
    // reduction2 is expected at 0.277466, which shows the linked knob did not write it.
    EXPECT_FLOAT_EQ (value ("reduction2"), 0.277466f);
    slider ("u0.gain").setValue (0.7, juce::sendNotificationSync);
    // In Stereo, LIMIT on unit 2 sets the shared "mode" to 1 and leaves mode2 at 0.
    click ("u1.limit");
    EXPECT_EQ (value ("mode"), 1.0f);
    EXPECT_EQ (value ("mode2"), 0.0f);

    // Leaving Stereo for choice 1 copies reduction, gain and mode into their "2" parameters, so
    // unit 2 starts from what it was showing.
    click ("stereo.1");
    EXPECT_EQ (stereo(), 1);
    EXPECT_FALSE (linked());
    EXPECT_TRUE (button ("stereo.1").getToggleState());
    EXPECT_FALSE (button ("stereo.0").getToggleState());
    for (const char* id : { "reduction", "gain", "mode" })
        EXPECT_FLOAT_EQ (value (juce::String (id) + "2"), value (id)) << id;
    // u1.limit stays lit because mode2 received the copied value 1.
    EXPECT_TRUE (button ("u1.limit").getToggleState());

    // Now unit 2 moves its own parameters alone.
    slider ("u1.reduction").setValue (0.2, juce::sendNotificationSync);
    // Once unlinked, unit 2's knob writes reduction2 only, and unit 1 keeps 0.6.
    EXPECT_FLOAT_EQ (value ("reduction2"), 0.2f);
    EXPECT_FLOAT_EQ (value ("reduction"), 0.6f);
    EXPECT_NEAR (slider ("u0.reduction").getValue(), 0.6, 1e-6);
}

// Only leaving Stereo copies, and the active button does nothing.
TEST_F (PanelTest, StereoButtonsCopyOnlyWhenLeavingStereo)
{
    // A move from one stereo index to another, and whether reduction2 should end up as a copy of
    // reduction.
    struct Case
    {
        int from, to;
        bool copies;
    };
    // The rows run in order, and each one first sets its own starting index. Only the move from 0
    // to 2 copies. Clicking the button that is already active (0 to 0, 1 to 1) does nothing, and
    // entering Stereo (1 to 0) copies nothing either.
    for (const Case c : { Case { 0, 0, false }, Case { 1, 2, false }, Case { 2, 1, false }, Case { 1, 1, false },
                          Case { 0, 2, true }, Case { 1, 0, false } })
    {
        // Maps the index to its normalised value; on a 0 to 2 range, index 2 gives 1.0.
        automate (processor, "stereo", param (processor, "stereo").convertTo0to1 ((float) c.from));
        automate (processor, "reduction", 0.9f);
        automate (processor, "reduction2", 0.1f);
        click ("stereo." + juce::String (c.to));
        EXPECT_EQ (stereo(), c.to);
        EXPECT_FLOAT_EQ (value ("reduction2"), c.copies ? 0.9f : 0.1f) << c.from << " > " << c.to;
        // The units are linked exactly when the target is Stereo (index 0).
        EXPECT_EQ (linked(), c.to == 0);
    }
}

// COMPRESS / LIMIT light for the choice the processor runs, also for
// normalised values between the two choices.
TEST_F (PanelTest, ModeButtonsShowTheChoiceTheProcessorRuns)
{
    // The reference dynamic_cast throws std::bad_cast if "mode" is not a choice parameter.
    auto& mode = dynamic_cast<juce::AudioParameterChoice&> (param (processor, "mode"));
    // The values straddle 0.5 and end on 0.2, which leaves COMPRESS lit for the check after the
    // loop.
    for (float v : { 0.0f, 0.49f, 0.5f, 0.51f, 1.0f, 0.2f })
    {
        automate (processor, "mode", v);
        // The expected state is read from the raw value the processor runs, and the next line ties
        // it to the choice index. The buttons must follow that index even for in-between
        // normalised values.
        const bool limit = processor.state().getRawParameterValue ("mode")->load() >= 0.5f;
        EXPECT_EQ (limit, mode.getIndex() == 1);
        EXPECT_EQ (button ("u0.limit").getToggleState(), limit) << v;
        EXPECT_EQ (button ("u0.compress").getToggleState(), ! limit) << v;
    }
    EXPECT_TRUE (button ("u0.compress").getToggleState());
    click ("u0.limit");
    EXPECT_EQ (mode.getIndex(), 1);
    // Unit 2's LIMIT lights too because the units are still linked in Stereo.
    EXPECT_TRUE (button ("u1.limit").getToggleState()); // linked in Stereo

    // Exactly one meter button is lit at a time, and it matches the meter index. The order 2, 1, 0
    // ends on 0.
    for (int m : { 2, 1, 0 })
    {
        click ("meter." + juce::String (m));
        EXPECT_EQ (juce::roundToInt (param (processor, "meter").convertFrom0to1 (value ("meter"))), m);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (button ("meter." + juce::String (i)).getToggleState(), i == m);
    }
}

// Every parameter has a control; moving the control moves the parameter and
// the host's automation moves the control. Every knob is a ParameterKnob
// bound to the parameter its ID names, whatever section made it.
TEST_F (PanelTest, EveryControlIsAttachedToItsParameter)
{
    // Unlinks the units, so unit 2's knobs are bound to gain2 and reduction2 and every parameter
    // has its own control.
    click ("stereo.1"); // unit 2 on its own parameters
    std::set<juce::String> reached;
    const std::map<juce::String, juce::String> unitIds { { "u0.gain", "gain" }, { "u0.reduction", "reduction" },
                                                        { "u1.gain", "gain2" }, { "u1.reduction", "reduction2" } };
    // Gives the parameter ID a component should drive, or an empty string for components that are
    // not attached to a parameter. For example, "key.lsHz" becomes "lsHz" because the prefix and
    // the dot are dropped.
    auto paramOf = [&] (const juce::String& componentId) -> juce::String {
        if (auto u = unitIds.find (componentId); u != unitIds.end())
            return u->second;
        if (componentId.startsWith ("key.") || componentId.startsWith ("ts."))
            return componentId.fromFirstOccurrenceOf (".", false, false);
        if (componentId == "mix" || componentId == "bypass" || componentId == "match")
            return componentId;
        return {};
    };

    // Every slider anywhere in the panel must be a ParameterKnob. A slider whose ID paramOf does
    // not map is compared with an empty ID, so it fails here.
    for (auto* child : allInside (panel))
        if (auto* s = dynamic_cast<juce::Slider*> (child))
        {
            auto* knob = dynamic_cast<ParameterKnob*> (s);
            ASSERT_NE (knob, nullptr) << s->getComponentID();
            EXPECT_EQ (juce::String (params::idOf (knob->parameter())), paramOf (s->getComponentID())) << s->getComponentID();
        }

    for (auto* child : controlsOf (panel))
    {
        const auto id = paramOf (child->getComponentID());
        if (id.isEmpty())
            continue;
        auto& p = param (processor, id);
        SCOPED_TRACE (id.toStdString());
        if (auto* s = dynamic_cast<juce::Slider*> (child))
        {
            // Aims at 75 % of the slider's range. On a stepped slider the target is rounded and
            // snapped; on 0 to 5 with interval 1, 3.75 becomes 4.
            double target = s->getMinimum() + 0.75 * (s->getMaximum() - s->getMinimum());
            if (s->getInterval() > 0.0)
                target = s->snapValue (std::round (target), juce::Slider::notDragging);
            s->setValue (target, juce::sendNotificationSync);
            // The tolerance is 0.1 % of the slider's range.
            EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), target, 1e-3 * (s->getMaximum() - s->getMinimum()));
            // Moves the parameter through the host path and expects the slider to show the
            // matching value.
            p.setValueNotifyingHost (0.25f);
            EXPECT_NEAR (s->getValue(), p.convertFrom0to1 (0.25f), 1e-3 * (s->getMaximum() - s->getMinimum()));
        }
        else if (auto* b = dynamic_cast<juce::Button*> (child))
        {
            const bool was = b->getToggleState();
            b->setToggleState (! was, juce::sendNotificationSync);
            // Flipping the toggle must push the parameter across the 0.5 threshold.
            EXPECT_EQ (p.getValue() >= 0.5f, ! was);
            p.setValueNotifyingHost (was ? 1.0f : 0.0f);
            EXPECT_EQ (b->getToggleState(), was);
        }
        else if (auto* c = dynamic_cast<juce::ComboBox*> (child))
        {
            // Selects the last item, which assumes item IDs run from 1 to the item count, and
            // expects the top normalised value.
            c->setSelectedId (c->getNumItems(), juce::sendNotificationSync);
            EXPECT_EQ (p.getValue(), 1.0f);
            p.setValueNotifyingHost (0.0f);
            EXPECT_EQ (c->getSelectedId(), 1);
        }
        else
            ADD_FAILURE() << "unexpected control";
        // A set, so a parameter reached by several controls is still counted once in the final
        // check.
        reached.insert (id);
    }

    // The switches driven by click handlers.
    for (const char* id : { "u0.compress", "u0.limit", "u1.compress", "u1.limit", "stereo.2", "meter.1" })
        click (id);
    // Clicking COMPRESS then LIMIT on each unit leaves both modes at 1, because the units are
    // unlinked.
    EXPECT_EQ (value ("mode"), 1.0f);
    EXPECT_EQ (value ("mode2"), 1.0f);
    // Moving from 1 to 2 does not enter Stereo, so no copying happens.
    EXPECT_EQ (stereo(), 2);
    // The host moving mode2 back to 0 must relight unit 2's COMPRESS.
    automate (processor, "mode2", 0.0f);
    EXPECT_TRUE (button ("u1.compress").getToggleState());
    reached.insert ({ "mode", "mode2", "stereo", "meter" });

    // Every ranged parameter must have been reached; any parameter without a control fails with
    // its ID.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            EXPECT_EQ (reached.count (ranged->getParameterID()), 1u) << ranged->getParameterID() << " has no control";
}

TEST_F (PanelTest, GraphViewIsKeptInTheProject)
{
    // A new editor opens on view 0.
    EXPECT_EQ (panel.currentView(), 0);
    click ("history");
    EXPECT_EQ (panel.currentView(), 1);
    // The view is stored as a property of the state tree, which is why an editor built afterwards
    // (421) opens on view 1.
    EXPECT_EQ ((int) processor.state().state.getProperty ("graphView"), 1);
    // Destroys the rig's editor before the second one is built.
    editor.reset();
    RivuradEzerEditor reopened (processor);
    EXPECT_EQ (reopened.getPanel().currentView(), 1);
}

// A stepped equaliser knob sweeps its whole range over 160 pixels of drag, a
// gain knob over 250.
TEST_F (PanelTest, EqualiserKnobsSweepTheirRangeOverTheirDragLength)
{
    // The drag feeds hand-built mouse events straight to the slider's handlers, with no window
    // involved.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto drag = [&] (juce::Slider& s, float pixels) {
        const auto start = s.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // Every event carries the same time and the press position "start", so the slider measures
        // each position against the point where the drag began.
        auto event = [&] (juce::Point<float> at, bool dragged) {
            return juce::MouseEvent (source, at, left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &s, &s, now, start, now, 1, dragged);
        };
        s.mouseDown (event (start, false));
        // Eight upward steps, each an eighth of the distance; a 160-pixel drag moves 20 pixels per
        // step.
        for (int i = 1; i <= 8; ++i)
            s.mouseDrag (event (start.translated (0.0f, -pixels * (float) i / 8.0f), true));
        s.mouseUp (event (start.translated (0.0f, -pixels), true));
    };
    // At 90 % of its length a drag must stay strictly inside the range. One pixel past the length
    // must reach the maximum, which is normalised 1 for the parameter named after "ts.".
    for (const auto& [id, length] : { std::pair { "ts.tsMid", 160.0f }, std::pair { "ts.tsHfGain", 250.0f } })
    {
        auto& s = slider (id);
        s.setValue (s.getMinimum(), juce::sendNotificationSync);
        drag (s, length * 0.9f);
        EXPECT_GT (s.getValue(), s.getMinimum()) << id;
        EXPECT_LT (s.getValue(), s.getMaximum()) << id;
        s.setValue (s.getMinimum(), juce::sendNotificationSync);
        drag (s, length + 1.0f);
        EXPECT_EQ (s.getValue(), s.getMaximum()) << id;
        EXPECT_EQ (param (processor, s.getComponentID().fromFirstOccurrenceOf (".", false, false)).getValue(), 1.0f);
    }
}

// The preset row as far as the panel wires it: the menu applies a preset and
// marks it modified, and the undo shortcuts reach the history.
TEST_F (PanelTest, PresetMenuAndUndoShortcuts)
{
    auto& menu = control<juce::ComboBox> (panel, "preset");
    // Item ID 5 is expected to be this factory preset, and it selects LIMIT on unit 1.
    menu.setSelectedId (5, juce::sendNotificationSync); // "Vocal Peak Limit"
    EXPECT_EQ (menu.getText(), "Vocal Peak Limit");
    EXPECT_TRUE (button ("u0.limit").getToggleState());

    // A change after loading must add " *" to the shown name.
    slider ("u0.gain").setValue (0.9, juce::sendNotificationSync);
    // The change reaches the menu through the history's message and the
    // panel's timer: wait for it (a loaded machine holds the timer back).
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (menu.getText() != "Vocal Peak Limit *" && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (menu.getText(), "Vocal Peak Limit *");

    // A plain 'z' is not taken as a shortcut.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('z')));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    // Undo returns the gain to 0.24465, the value it had before the move to 0.9.
    EXPECT_NEAR (slider ("u0.gain").getValue(), 0.24465, 1e-5);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (slider ("u0.gain").getValue(), 0.9, 1e-5);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    // Command-Y redoes just as Command-Shift-Z does.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NEAR (slider ("u0.gain").getValue(), 0.9, 1e-5);
    // Other Command keys are left to the host.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0)));
}
