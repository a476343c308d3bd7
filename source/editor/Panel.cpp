#include "editor/Panel.h"

#include "editor/PanelBoxes.h"
#include "editor/Skin.h"
#include "plugin/PluginProcessor.h"

namespace
{
// The state tree's property that keeps the graph view in the project.
const juce::Identifier kGraphView { "graphView" };

int savedView (RivuradEzerProcessor& p)
{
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

    setView (savedView (processor));
    lastPresetCounter = processor.presetCounter.load();
    lastStateCounter = processor.stateCounter.load();
    presetRow.showPreset();
    presetRow.update();

    setLookAndFeel (&look);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setSize (panel::kDesignWidth, panel::kDesignHeight);
    lastTickSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    startTimer (16);
    resized();
}

RivuradEzerPanel::~RivuradEzerPanel()
{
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
    if (! e.mods.isPopupMenu() && panel::rect (panel::kLogoArea).contains (e.getPosition()))
        juce::URL (kMakerSite).launchInDefaultBrowser();
}

bool RivuradEzerPanel::keyPressed (const juce::KeyPress& key)
{
    return presetRow.handleShortcut (key);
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
    const double dt = juce::jlimit (0.0, 0.1, nowSeconds - lastTickSeconds);
    lastTickSeconds = nowSeconds;
    unit1.meter().step (dt);
    unit2.meter().step (dt);
    keySection.copyHistory();
    if (tickCounter % 6 == 0)
    {
        slowDuties();
        keySection.watchSideChain (nowSeconds);
    }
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
    presetRow.update();
}
