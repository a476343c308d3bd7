// The knobs and switches under a user's hand: double-click, fine drag, wheel,
// typed values, tooltips, the right-click menu and the keyboard, each heard by
// the host as one gesture and kept by the undo history as one step.
#include "Hand.h"

#include "editor/Palette.h"
#include "editor/controls/ParameterMenu.h"

using namespace editor_test;

namespace
{
// One knob of every kind, with the parameter it moves. The second unit's GAIN
// moves the first channel's gain in Stereo.
struct KnobCase
{
    const char* control;
    const char* parameter;
};
constexpr KnobCase kKnobs[] = {
    { "u0.reduction", "reduction" }, { "u1.gain", "gain" },         { "mix", "mix" },
    { "key.bellHz", "bellHz" },      { "key.extDb", "extDb" },      { "ts.tsHfGain", "tsHfGain" },
    { "ts.tsMid", "tsMid" },
};

struct GestureTest : EditorRig
{
    Hand hand;
    HostEar host { processor };

    ParameterKnob& knob (const char* id) { return control<ParameterKnob> (panel, id); }
    float plain (const char* id) { return param (processor, id).convertFrom0to1 (value (id)); }
    void setPlain (const char* id, float v) { automate (processor, id, param (processor, id).convertTo0to1 (v)); }

    // Lets the message loop run, as it does between a user's gestures: the
    // history marks the end of a gesture from there.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }

    // The gesture just made is one step of the undo history: undo returns to
    // the value before it, redo to the value after it. (Undo and redo reach
    // the host as gestures of their own, which are not counted.)
    void expectOneUndoStep (const char* id, float before, float after)
    {
        processor.compare().undo();
        EXPECT_NEAR (value (id), before, 1e-6f) << id << ": undo";
        processor.compare().redo();
        EXPECT_NEAR (value (id), after, 1e-6f) << id << ": redo";
        settle();
        host.take();
    }
};
} // namespace

TEST_F (GestureTest, DoubleClickReturnsEveryKnobKindToItsDefaultAsOneGesture)
{
    for (const auto& c : kKnobs)
    {
        SCOPED_TRACE (c.control);
        auto& p = param (processor, c.parameter);
        automate (processor, c.parameter, p.getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        const float before = value (c.parameter);
        settle();
        host.take();

        hand.doubleClick (knob (c.control));
        EXPECT_EQ (value (c.parameter), p.getDefaultValue());
        EXPECT_EQ (host.take(), "begin " + std::string (c.parameter) + ", end " + c.parameter);
        expectOneUndoStep (c.parameter, before, p.getDefaultValue());

        // At the default, a double-click changes nothing and tells the host nothing.
        hand.doubleClick (knob (c.control));
        EXPECT_EQ (host.take(), "");
    }
}

TEST_F (GestureTest, ShiftDragMovesATenthAsFarAndAClickMovesNothing)
{
    for (const auto& c : kKnobs)
    {
        SCOPED_TRACE (c.control);
        auto& k = knob (c.control);
        const bool stepped = k.getInterval() > 0.0;
        // A stepped knob needs a longer drag to show a tenth of it in whole settings.
        const float pixels = stepped ? 80.0f : 40.0f;
        const float start = stepped ? 0.0f : 0.2f;
        auto startAt = [&] {
            automate (processor, c.parameter, start);
            settle();
        };

        startAt();
        hand.drag (k, 0.0f, -pixels);
        const double plainMove = k.valueToProportionOfLength (k.getValue()) - start;
        EXPECT_GT (plainMove, 0.1);

        startAt();
        host.take();
        hand.drag (k, 0.0f, -pixels * 10.0f, true);
        EXPECT_NEAR (k.valueToProportionOfLength (k.getValue()) - start, plainMove, 1e-4) << "ten times as far with Shift";
        EXPECT_EQ (host.take(), "begin " + std::string (c.parameter) + ", end " + c.parameter);
        expectOneUndoStep (c.parameter, start, value (c.parameter));

        // Shift pressed halfway: the second half moves a tenth as far, without a jump.
        startAt();
        hand.drag (k, pixels * 0.5f, -pixels * 0.5f, true, true);
        if (! stepped)
            EXPECT_NEAR (k.valueToProportionOfLength (k.getValue()) - start, plainMove * 0.55, 1e-4);

        // Right is up, as up is; a press without moving changes nothing.
        startAt();
        hand.drag (k, pixels, 0.0f);
        EXPECT_NEAR (k.valueToProportionOfLength (k.getValue()) - start, plainMove, 1e-4);
        host.take();
        hand.click (k);
        EXPECT_EQ (host.take(), "");
    }
}

TEST_F (GestureTest, DragFollowsThePointerBackFromTheEndOfTheRange)
{
    auto& k = knob ("u0.reduction");
    automate (processor, "reduction", 0.9f);
    // 50 pixels up runs into the top 25 pixels early; 50 down comes back
    // from the top rather than from where the pointer went past it.
    const auto start = k.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const auto now = juce::Time::getCurrentTime();
    k.mouseDown (Hand::event (k, start, left, start, 1, false, now));
    k.mouseDrag (Hand::event (k, start.translated (0.0f, -50.0f), left, start, 1, true, now));
    EXPECT_EQ (value ("reduction"), 1.0f);
    k.mouseDrag (Hand::event (k, start.translated (0.0f, 0.0f), left, start, 1, true, now));
    EXPECT_NEAR (value ("reduction"), 0.8f, 1e-6f);
    k.mouseUp (Hand::event (k, start, left, start, 1, true, now));
}

TEST_F (GestureTest, WheelStepsAndABurstOfNotchesIsOneGesture)
{
    struct Case
    {
        const char* control;
        const char* parameter;
        float start;
        int notches;
        bool shift, smooth;
        float moved; // along the travel; a stepped knob's settings for it
    };
    const Case cases[] = {
        { "u0.reduction", "reduction", 0.3f, 3, false, false, 0.03f },
        { "u0.reduction", "reduction", 0.3f, -2, false, false, -0.02f },
        { "mix", "mix", 0.5f, 4, true, false, 0.004f },
        { "key.bellHz", "bellHz", 0.5f, 1, false, false, 0.01f },
        { "ts.tsLfGain", "tsLfGain", 0.5f, -5, true, false, -0.005f },
        { "u0.gain", "gain", 0.5f, 4, false, true, 0.04f }, // eight half notches of a smooth wheel
        { "ts.tsMid", "tsMid", 0.0f, 2, false, false, 2.0f },
        { "ts.tsMid", "tsMid", 0.0f, 2, true, false, 2.0f },
        { "ts.tsHf", "tsHf", 1.0f, 3, false, false, 0.0f }, // stays at the top
        { "u0.reduction", "reduction", 0.995f, 3, false, false, 0.005f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " " + juce::String (c.notches));
        auto& k = knob (c.control);
        automate (processor, c.parameter, c.start);
        const float before = value (c.parameter);
        const double startPos = k.valueToProportionOfLength (k.getValue());
        settle();
        host.take();

        const int events = c.smooth ? std::abs (c.notches) * 2 : std::abs (c.notches);
        const float delta = (c.notches > 0 ? 1.0f : -1.0f) * Hand::kNotch * (c.smooth ? 0.5f : 1.0f);
        for (int i = 0; i < events; ++i)
            hand.wheel (k, delta, c.shift, c.smooth);

        if (k.getInterval() > 0.0)
            EXPECT_NEAR (k.getValue() - std::round (k.getMinimum() + c.start * (k.getMaximum() - k.getMinimum())), c.moved, 1e-9);
        else
            EXPECT_NEAR (k.valueToProportionOfLength (k.getValue()) - startPos, c.moved, 1e-6);

        if (c.moved == 0.0f)
        {
            EXPECT_EQ (host.take(), "");
            continue;
        }
        // The burst is open until the wheel rests.
        EXPECT_EQ (host.take(), "begin " + std::string (c.parameter));
        EXPECT_TRUE (k.gestureOpen());
        k.endGesture();
        EXPECT_EQ (host.take(), "end " + std::string (c.parameter));
        expectOneUndoStep (c.parameter, before, value (c.parameter));
    }
}

TEST_F (GestureTest, AWheelBurstEndsAfterAPauseOrWhenThePointerLeaves)
{
    auto& k = knob ("key.lsDb");
    hand.wheel (k, Hand::kNotch);
    hand.wheel (k, Hand::kNotch);
    EXPECT_EQ (host.take(), "begin lsDb");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ParameterKnob::kBurstPauseMs + 250);
    EXPECT_EQ (host.take(), "end lsDb");

    hand.wheel (k, -Hand::kNotch);
    k.mouseExit (Hand::event (k, {}, {}, {}, 0, false, juce::Time::getCurrentTime()));
    EXPECT_EQ (host.take(), "begin lsDb, end lsDb");
}

// Typed text is read in each parameter's own units and texts; what names no
// value of the parameter changes nothing and the box shows the value again.
TEST_F (GestureTest, TypedValuesInEveryUnitAndInvalidText)
{
    struct Case
    {
        const char* control;
        const char* parameter;
        const char* text;
        float plain; // NaN: invalid, the value stays
    };
    const float invalid = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "u0.reduction", "reduction", "45", 0.45f },    { "u0.gain", "gain", "60 %", 0.6f },
        { "mix", "mix", "30 %", 0.3f },                   { "key.scHz", "scHz", "Off", 0.0f },
        { "key.scHz", "scHz", "120 Hz", 120.0f },         { "key.bellHz", "bellHz", "2.5 kHz", 2500.0f },
        { "key.lpHz", "lpHz", "12k", 12000.0f },          { "key.extDb", "extDb", "-3 dB", -3.0f },
        { "key.emph", "emph", "+4.5", 4.5f },             { "key.bellQ", "bellQ", "Q 2", 2.0f },
        { "ts.tsHfGain", "tsHfGain", "7", 0.7f },         { "ts.tsHf", "tsHf", "12 kHz", 2.0f },
        { "ts.tsMid", "tsMid", "1.6k", 3.0f },            { "ts.tsLp", "tsLp", "off", 5.0f },
        { "u0.reduction", "reduction", "150", 1.0f },     { "key.hsHz", "hsHz", "20 kHz", 16000.0f },
        { "u0.reduction", "reduction", "lots", invalid }, { "key.bellHz", "bellHz", "3 dB", invalid },
        { "key.extDb", "extDb", "", invalid },            { "ts.tsHf", "tsHf", "11 kHz", invalid },
        { "ts.tsMid", "tsMid", "Limit", invalid },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " '" + c.text + "'");
        auto& k = knob (c.control);
        // From a value none of the texts names.
        automate (processor, c.parameter, k.getInterval() > 0.0 ? 0.1f : 0.5f);
        const float before = value (c.parameter);
        const auto shownBefore = k.getTextFromValue (k.getValue());
        settle();
        host.take();

        k.showTextBox();
        auto* box = dynamic_cast<juce::Label*> (k.getChildComponent (0));
        ASSERT_NE (box, nullptr);
        ASSERT_NE (box->getCurrentTextEditor(), nullptr);
        box->getCurrentTextEditor()->setText (c.text);
        box->hideEditor (false);

        if (std::isnan (c.plain))
        {
            EXPECT_EQ (value (c.parameter), before);
            EXPECT_EQ (host.take(), "");
            EXPECT_EQ (box->getText(), shownBefore);
            continue;
        }
        EXPECT_NEAR (plain (c.parameter), c.plain, 1e-4f * std::max (1.0f, c.plain));
        EXPECT_EQ (box->getText(), param (processor, c.parameter).getCurrentValueAsText());
        EXPECT_EQ (host.take(), "begin " + std::string (c.parameter) + ", end " + c.parameter);
        expectOneUndoStep (c.parameter, before, value (c.parameter));
    }
}

// Hovering shows the parameter's name and value, following the value; over
// a knob's text box the knob's own tip shows.
TEST_F (GestureTest, TooltipNamesTheParameterAndItsValue)
{
    struct Case
    {
        const char* control;
        const char* tip;
    };
    setPlain ("bellHz", 2500.0f);
    const Case cases[] = {
        { "u0.reduction", "Reduction: 27.7" },       { "mix", "Mix: 100 %" },
        { "key.bellHz", "Key Bell Freq: 2.50 kHz" }, { "ts.tsMid", "Tessel Mid: Off" },
        { "key.lsOn", "Key Low Shelf: Off" },        { "key.scSlope", "Key High-Pass Slope: 6 dB" },
        { "u0.limit", "Mode: Compress" },            { "stereo.1", "Stereo Mode: Stereo" },
        { "bypass", "Bypass: Off" },
    };
    auto* tooltips = [&]() -> PanelTooltip* {
        for (auto* c : allInside (panel))
            if (auto* t = dynamic_cast<PanelTooltip*> (c))
                return t;
        return nullptr;
    }();
    ASSERT_NE (tooltips, nullptr);
    for (const auto& c : cases)
    {
        auto& under = control<juce::Component> (panel, c.control);
        EXPECT_EQ (tooltips->getTipFor (under), juce::String (c.tip)) << c.control;
    }

    auto& k = knob ("u0.reduction");
    setPlain ("reduction", 0.6f);
    EXPECT_EQ (tooltips->getTipFor (*k.getChildComponent (0)), "Reduction: 60.0");
    EXPECT_EQ (tooltips->getTipFor (panel), "") << "the panel's background has no tip";

    // Shown, it sits inside the panel in the look's box.
    const auto at = boundsInPanel (panel, k).getCentre();
    tooltips->displayTip (panel.localPointToGlobal (at), tooltips->getTipFor (k));
    ASSERT_TRUE (tooltips->isVisible());
    const auto box = tooltips->getBounds();
    EXPECT_TRUE (panel.getLocalBounds().contains (box));
    EXPECT_GT (box.getWidth(), 100);
    const auto image = render (panel, 1.0f);
    EXPECT_LE (channelDistance (image.getPixelAt (box.getX() + 3, box.getCentreY()), palette::kGraph), 12);
    tooltips->hideTip();
}

// Without a host menu a right-click offers "Reset to default"; a host's own
// items follow it. Resetting is one gesture.
TEST_F (GestureTest, RightClickMenuResetsAndCarriesTheHostsItems)
{
    auto& k = knob ("key.bellDb");
    auto& p = param (processor, "bellDb");
    auto texts = [] (const juce::PopupMenu& m) {
        juce::StringArray shown;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            shown.add (it.getItem().isSeparator ? "-" : it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return shown.joinIntoString ("|");
    };
    EXPECT_EQ (texts (parameterMenu (k, p)), "Reset to default (off)");

    setPlain ("bellDb", 6.0f);
    host.take();
    auto menu = parameterMenu (k, p);
    EXPECT_EQ (texts (menu), "Reset to default");
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    const float before = value ("bellDb");
    settle();
    it.getItem().action();
    EXPECT_EQ (value ("bellDb"), p.getDefaultValue());
    EXPECT_EQ (host.take(), "begin bellDb, end bellDb");
    expectOneUndoStep ("bellDb", before, p.getDefaultValue());

    struct HostMenu : juce::HostProvidedContextMenu
    {
        juce::PopupMenu getEquivalentPopupMenu() const override
        {
            juce::PopupMenu m;
            m.addItem ("Show Automation", [] {});
            m.addItem ("MIDI Learn", [] {});
            return m;
        }
        void showNativeMenu (juce::Point<int>) const override {}
    };
    struct Host : juce::AudioProcessorEditorHostContext
    {
        const juce::AudioProcessorParameter* asked = nullptr;
        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* q) const override
        {
            const_cast<Host*> (this)->asked = q;
            return std::make_unique<HostMenu>();
        }
    } hostContext;
    editor->setHostContext (&hostContext);
    EXPECT_EQ (texts (parameterMenu (k, p)), "Reset to default (off)|-|Show Automation|MIDI Learn");
    EXPECT_EQ (hostContext.asked, &p);

    // A right-click on a knob or a switch neither moves it nor tells the
    // host anything (the menu itself opens only on a display: the
    // Standalone's test on a virtual display shows it).
    auto& lsOn = control<ParameterToggle> (panel, "key.lsOn");
    host.take();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    for (auto* c : std::initializer_list<juce::Component*> { &lsOn, &k, &control<juce::Component> (panel, "u0.limit"),
                                                            &control<juce::Component> (panel, "key.lpSlope") })
        hand.click (*c, right);
    EXPECT_FALSE (lsOn.getToggleState());
    EXPECT_EQ (value ("bellDb"), p.getDefaultValue());
    EXPECT_EQ (value ("mode"), 0.0f);
    EXPECT_EQ (host.take(), "");
    editor->setHostContext (nullptr);
}

TEST_F (GestureTest, ArrowKeysMoveTheFocusedKnobAndTabGoesInReadingOrder)
{
    // Reading order, section by section; UNDO and REDO are left out while
    // there is nothing to undo or redo.
    auto focusIds = [&] {
        juce::StringArray order;
        for (auto* c : panel.focusOrder())
            order.add (c->getComponentID());
        return order.joinIntoString (" ");
    };
    EXPECT_EQ (focusIds(),
               "stereo.0 stereo.1 stereo.2 meter.0 meter.1 meter.2 bypass "
               "preset a b copy size match "
               "u0.gain u0.reduction u0.compress u0.limit mix u1.gain u1.reduction u1.compress u1.limit "
               "spectrum history key.scHz key.scSlope key.lsOn key.lsHz key.lsDb key.bellOn key.bellHz key.bellDb "
               "key.bellQ key.hsOn key.hsHz key.hsDb key.lpOn key.lpHz key.lpSlope key.emph key.extKey key.extDb "
               "key.listen "
               "ts.tsHf ts.tsHfGain ts.tsMid ts.tsMidGain ts.tsLf ts.tsLfGain ts.tsHp ts.tsLp ts.tsOn ts.tsEqIn "
               "ts.tsFiltIn ts.tsHiQ ts.tsPhase");

    // Tab from the panel itself starts at the first control and rings it;
    // Shift-Tab from the first goes round to the last.
    panel.grabKeyboardFocus();
    const juce::KeyPress tab (juce::KeyPress::tabKey), shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (panel.keyPressed (tab));
    EXPECT_EQ (panel.focusRinged(), panel.focusOrder().front());
    EXPECT_TRUE (panel.keyPressed (shiftTab));
    EXPECT_EQ (panel.focusRinged(), panel.focusOrder().back());

    auto& k = knob ("key.lsDb");
    const juce::KeyPress up (juce::KeyPress::upKey), left (juce::KeyPress::leftKey);
    const juce::KeyPress shiftDown (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0);
    const float start = value ("lsDb");
    host.take();
    EXPECT_TRUE (k.keyPressed (up));
    EXPECT_TRUE (k.keyPressed (up));
    EXPECT_TRUE (k.keyPressed (left));
    EXPECT_TRUE (k.keyPressed (shiftDown));
    EXPECT_NEAR (value ("lsDb") - start, 0.01f - 0.001f, 1e-6f);
    k.endGesture();
    EXPECT_EQ (host.take(), "begin lsDb, end lsDb");
    expectOneUndoStep ("lsDb", start, value ("lsDb"));

    // Return opens the knob's text box for a typed value.
    EXPECT_TRUE (k.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    auto* box = dynamic_cast<juce::Label*> (k.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_NE (box->getCurrentTextEditor(), nullptr);
    box->hideEditor (true);

    // The shortcuts pass by a focused knob to the panel.
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE (k.keyPressed (undoKey));
    EXPECT_TRUE (panel.keyPressed (undoKey));
    EXPECT_EQ (value ("lsDb"), start);
}
