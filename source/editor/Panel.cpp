/*
 * Builds the editor's sections around the processor, places them from the panel's design boxes and
 * drives them all from one 16 ms timer. Each tick steps the two meters and copies the history;
 * every sixth tick checks the processor's preset and state counters and the side chain; every
 * second tick refreshes the graph. The graph view is kept as a property of the processor's state
 * tree and restored whenever the state counter moves. Tab focus runs through the keyboard focus
 * traverser, and a focus ring follows only the focus that Tab moved, with a desktop focus listener
 * clearing it otherwise.
 */
#include "editor/Panel.h"

#include <algorithm>

#include "editor/PanelBoxes.h"
#include "editor/Skin.h"
#include "plugin/PluginProcessor.h"

namespace
{
// The state tree's property that keeps the graph view in the project.
const juce::Identifier kGraphView { "graphView" };

int savedView (RivuradEzerProcessor& p)
{
    // Any stored value other than 1, including a missing property (read as 0), gives the spectrum
    // view.
    return (int) p.state().state.getProperty (kGraphView, 0) == 1 ? 1 : 0;
}
} // namespace

RivuradEzerPanel::RivuradEzerPanel (RivuradEzerProcessor& p, std::function<void (int)> onScale)
    : processor (p),
      presetRow (p, std::move (onScale)),
      unit1 (0, p.state(), p.meters()),
      unit2 (1, p.state(), p.meters()),
      mix (ParameterKnob::Kind::unit, p.state(), params::mix, "MIX"),
      keySection (MeterSource { p.meters(), [&p] { return p.getSampleRate(); } },
                  [&p] { return params::keyParams (p.values()); }, p.state(), [this] (int view) { setView (view); }),
      strip (p.state()),
      modeRow (p.state(), [this] (int mode) { stereoChanged (mode); }, [this] (int mode) { meterChanged (mode); })
{
    backgroundImage = skin::image ("bg_tessel_png");
    plateImage = skin::image ("plate_png");
    logoImage = skin::image ("vanto_logo_png");

    mix.knob.setComponentID (params::idOf (params::mix));
    for (auto* c : std::initializer_list<juce::Component*> { &modeRow, &presetRow, &unit1, &unit2, &mix.knob, &mix.caption,
                                                           &keySection, &strip })
        addAndMakeVisible (*c);
    // Tab's reading order, section by section: MIX sits between the units.
    int order = 0;
    // Focus order numbers start at 1 and follow this list, which differs from the child order only
    // in placing MIX between the units.
    for (auto* c : std::initializer_list<juce::Component*> { &modeRow, &presetRow, &unit1, &mix.knob, &unit2, &keySection, &strip })
        c->setExplicitFocusOrder (++order);

    setView (savedView (processor));
    // Reading the counters now means the first slow tick sees no change and does not show the
    // preset again.
    lastPresetCounter = processor.presetCounter.load();
    lastStateCounter = processor.stateCounter.load();
    presetRow.showPreset();
    presetRow.update();

    setLookAndFeel (&look);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setSize (panel::kDesignWidth, panel::kDesignHeight);
    // Starting the clock here keeps the first tick's dt small, not the whole time since the
    // counter's origin.
    lastTickSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    startTimer (16);
    resized();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

RivuradEzerPanel::~RivuradEzerPanel()
{
    // The listener is removed and the timer stopped before any member goes away. Clearing the look
    // and feel first is needed because `look` is a member that is destroyed with the panel.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
}

void RivuradEzerPanel::resized()
{
    modeRow.setBounds (panel::rect (panel::kModeRow));
    presetRow.setBounds (panel::rect (panel::kPresetRow));
    unit1.setBounds (panel::rect (panel::kUnits[0].frame));
    unit2.setBounds (panel::rect (panel::kUnits[1].frame));
    mix.caption.setBounds (panel::rect (panel::kMixLabel));
    mix.knob.setBounds (panel::rect (panel::kMixKnob));
    keySection.setBounds (panel::rect (panel::kKeyPanel));
    strip.setBounds (panel::rect (panel::kStripFrame));
}

juce::Rectangle<int> RivuradEzerPanel::graphBounds() const noexcept
{
    return panel::rect (panel::kGraphArea);
}

void RivuradEzerPanel::stereoChanged (int mode)
{
    unit1.setStereoMode (mode);
    unit2.setStereoMode (mode);
    keySection.setStereoMode (mode);
}

void RivuradEzerPanel::meterChanged (int mode)
{
    unit1.meter().setMeterMode (mode);
    unit2.meter().setMeterMode (mode);
}

void RivuradEzerPanel::setView (int view)
{
    keySection.showView (view);
    // The property is written only when it differs, so restoring the view from the state does not
    // write the same value back.
    if ((int) processor.state().state.getProperty (kGraphView, 0) != view)
        processor.setStateProperty (kGraphView, view);
}

void RivuradEzerPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (panel::rect (panel::kLogoArea).contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                                               : juce::MouseCursor::NormalCursor);
}

void RivuradEzerPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only a plain click on the logo opens the site; a popup-menu click on it does nothing.
    if (! e.mods.isPopupMenu() && panel::rect (panel::kLogoArea).contains (e.getPosition()))
        juce::URL (kMakerSite).launchInDefaultBrowser();
}

bool RivuradEzerPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Tab with Command or Alt is left to the preset row's shortcuts, like every other key.
    if (key.isKeyCode (juce::KeyPress::tabKey) && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        moveFocus (! mods.isShiftDown());
        return true;
    }
    return presetRow.handleShortcut (key);
}

std::vector<juce::Component*> RivuradEzerPanel::focusOrder()
{
    return createKeyboardFocusTraverser()->getAllComponents (this);
}

void RivuradEzerPanel::moveFocus (bool forwards)
{
    const auto order = focusOrder();
    if (order.empty())
        return;
    const auto at = std::find (order.begin(), order.end(), getCurrentlyFocusedComponent());
    const auto n = (std::ptrdiff_t) order.size();
    // A focus outside the order starts at the first control going forwards or the last going
    // backwards.
    std::ptrdiff_t next = forwards ? 0 : n - 1;
    if (at != order.end())
        next = ((at - order.begin()) + (forwards ? 1 : n - 1)) % n;
    auto* target = order[(size_t) next];
    target->grabKeyboardFocus();
    // The ring goes on the same control that was just focused, which is the one case where
    // globalFocusChanged keeps it.
    setFocusRing (target);
}

// Any other way the focus moves (a click, a text box) takes the ring away.
void RivuradEzerPanel::globalFocusChanged (juce::Component* focused)
{
    if (focused != focusRing.getComponent())
        setFocusRing (nullptr);
}

void RivuradEzerPanel::setFocusRing (juce::Component* c)
{
    auto areaOf = [this] (juce::Component* ringed) {
        // The area is the control's bounds in panel coordinates, grown by 5 px on every side.
        return getLocalArea (ringed, ringed->getLocalBounds()).expanded (5);
    };
    // The old ring's area is repainted so it is erased before the new one is drawn.
    if (auto* old = focusRing.getComponent())
        repaint (areaOf (old));
    focusRing = c;
    if (c != nullptr)
        repaint (areaOf (c));
}

void RivuradEzerPanel::paintOverChildren (juce::Graphics& g)
{
    // The SafePointer gives null once the ringed component is deleted, so a stale ring draws
    // nothing.
    if (auto* ringed = focusRing.getComponent())
        PanelLook::drawFocusRing (g, getLocalArea (ringed, ringed->getLocalBounds()).toFloat());
}

//==============================================================================

void RivuradEzerPanel::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

// The needles every tick (only the two meters repaint), the slow duties
// every sixth tick, the graph every second tick.
void RivuradEzerPanel::tick (double nowSeconds)
{
    // dt is clamped to 0–0.1 s, so a stalled timer or a clock that goes back cannot make the
    // needles jump. A 0.5 s gap steps them by 0.1 s.
    const double dt = juce::jlimit (0.0, 0.1, nowSeconds - lastTickSeconds);
    lastTickSeconds = nowSeconds;
    unit1.meter().step (dt);
    unit2.meter().step (dt);
    keySection.copyHistory();
    // Tick 0 is a slow tick, so preset, view and side-chain state are checked at once. At 16 ms
    // per tick, these checks run roughly every 96 ms.
    if (tickCounter % 6 == 0)
    {
        slowDuties();
        keySection.watchSideChain (nowSeconds);
    }
    // Parity is taken before the increment, so the graph refreshes on ticks 1, 3, 5 and so on,
    // never on the first tick.
    const bool odd = (tickCounter & 1) != 0;
    ++tickCounter;
    if (odd)
        keySection.refreshGraph();
}

// A state load or an A/B switch changes the sound under the preset menu; a
// state load also brings the project's graph view.
void RivuradEzerPanel::slowDuties()
{
    if (const int c = processor.stateCounter.load(); c != lastStateCounter)
    {
        lastStateCounter = c;
        presetRow.showPreset();
        setView (savedView (processor));
    }
    if (const int c = processor.presetCounter.load(); c != lastPresetCounter)
    {
        lastPresetCounter = c;
        presetRow.showPreset();
    }
    // The preset row is updated on every slow tick, whether or not either counter changed.
    presetRow.update();
}
