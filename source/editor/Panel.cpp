#include "editor/Panel.h"

#include "editor/Palette.h"
#include "editor/Skin.h"

using namespace palette;

namespace
{
juce::Rectangle<int> rect (const panel::Box& b)
{
    return { b.x, b.y, b.w, b.h };
}

juce::RangedAudioParameter& lookUp (RivuradEzerProcessor& p, const juce::String& id)
{
    auto* parameter = p.state().getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

// Sets a parameter to a normalised value as one complete gesture, unless it
// is there already.
void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-6f)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

RivuradEzerPanel::RivuradEzerPanel (RivuradEzerProcessor& p, std::function<void (int)> scale)
    : processor (p),
      onScale (std::move (scale)),
      stereoAttachment (lookUp (p, "stereo"), [this] (float v) { stereoChanged (v); }),
      meterAttachment (lookUp (p, "meter"), [this] (float v) { meterChanged (v); })
{
    backgroundImage = skin::image ("bg_tessel_png");
    plateImage = skin::image ("plate_png");
    logoImage = skin::image ("vanto_logo_png");
    plateArea = rect (panel::kPlateArea);
    logoArea = rect (panel::kLogoArea);
    keyPanelArea = rect (panel::kKeyPanel);
    graphArea = rect (panel::kGraphArea);

    setupUnit (0);
    setupUnit (1);

    styleKnob (mixKnob);
    mixLabel.setText ("MIX", juce::dontSendNotification);
    styleLabel (mixLabel);
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (mixLabel);
    mixKnob.setComponentID ("mix");
    mixAttachment = std::make_unique<SliderAttachment> (processor.state(), "mix", mixKnob);

    juce::TextButton* stereoButtons[] { &stereoButton, &dualButton, &midSideButton };
    juce::TextButton* meterButtons[] { &grButton, &plus4Button, &plus10Button };
    for (int i = 0; i < 3; ++i)
    {
        styleButton (*stereoButtons[i]);
        stereoButtons[i]->setComponentID ("stereo." + juce::String (i));
        stereoButtons[i]->onClick = [this, i] { chooseStereoMode (i); };
        styleButton (*meterButtons[i]);
        meterButtons[i]->setComponentID ("meter." + juce::String (i));
        meterButtons[i]->onClick = [this, i] { meterAttachment.setValueAsCompleteGesture ((float) i); };
        addAndMakeVisible (*stereoButtons[i]);
        addAndMakeVisible (*meterButtons[i]);
    }
    styleButton (bypassButton);
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassButton.setComponentID ("bypass");
    bypassAttachment = std::make_unique<ButtonAttachment> (processor.state(), "bypass", bypassButton);
    titleButton.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleButton);

    stereoAttachment.sendInitialUpdate();
    meterAttachment.sendInitialUpdate();

    setupKey();
    setupPro();
    setView ((int) processor.state().state.getProperty ("graphView", 0) == 1 ? 1 : 0);
    lastPresetCounter = processor.presetCounter.load();
    lastStateCounter = processor.stateCounter.load();
    readPreset();
    updatePro();
    setupTessel();

    setLookAndFeel (&look);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setSize (panel::kDesignWidth, panel::kDesignHeight);
    // Only what the history ring gets from now on is copied: a reopened
    // editor starts with an empty history.
    auto& feed = processor.meters();
    feed.keyRingOn.store (true, std::memory_order_relaxed);
    feed.grRingOn.store (true, std::memory_order_relaxed);
    historyReadPos = feed.grRingCount.load (std::memory_order_acquire);

    lastTickSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    startTimer (16);
    resized();
}

RivuradEzerPanel::~RivuradEzerPanel()
{
    stopTimer();
    setLookAndFeel (nullptr);
    auto& feed = processor.meters();
    feed.keyRingOn.store (false, std::memory_order_relaxed);
    feed.grRingOn.store (false, std::memory_order_relaxed);
}

juce::RangedAudioParameter& RivuradEzerPanel::param (const juce::String& id) const
{
    return lookUp (processor, id);
}

void RivuradEzerPanel::styleKnob (juce::Slider& s)
{
    // A knob is drawn from several images, arcs and text; kept as an image of
    // itself, it is drawn again only when it changes, not on every repaint
    // of the panel around it.
    s.setBufferedToImage (true);
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
    s.setColour (juce::Slider::rotarySliderFillColourId, kAccent);
    s.setColour (juce::Slider::rotarySliderOutlineColourId, kBack);
    s.setColour (juce::Slider::thumbColourId, kText);
    s.setColour (juce::Slider::textBoxTextColourId, kText);
    s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

void RivuradEzerPanel::styleButton (juce::Button& b)
{
    b.setColour (juce::TextButton::buttonColourId, kBack);
    b.setColour (juce::TextButton::buttonOnColourId, kAccent);
    b.setColour (juce::TextButton::textColourOffId, kDim);
    b.setColour (juce::TextButton::textColourOnId, kBack);
}

void RivuradEzerPanel::styleCombo (juce::ComboBox& c)
{
    c.setColour (juce::ComboBox::backgroundColourId, kBack);
    c.setColour (juce::ComboBox::textColourId, kText);
    c.setColour (juce::ComboBox::outlineColourId, kPanel);
}

//==============================================================================
// Channel units and the stereo and meter modes.

void RivuradEzerPanel::setupUnit (int u)
{
    auto& unit = units[(size_t) u];
    const juce::String prefix = "u" + juce::String (u) + ".";
    styleKnob (unit.gainKnob);
    styleKnob (unit.reductionKnob);
    addAndMakeVisible (unit.gainKnob);
    addAndMakeVisible (unit.reductionKnob);
    unit.gainLabel.setText ("GAIN", juce::dontSendNotification);
    unit.reductionLabel.setText ("REDUCTION", juce::dontSendNotification);
    styleLabel (unit.gainLabel);
    styleLabel (unit.reductionLabel);
    addAndMakeVisible (unit.gainLabel);
    addAndMakeVisible (unit.reductionLabel);
    styleButton (unit.compressButton);
    styleButton (unit.limitButton);
    addAndMakeVisible (unit.compressButton);
    addAndMakeVisible (unit.limitButton);

    unit.gainKnob.setComponentID (prefix + "gain");
    unit.reductionKnob.setComponentID (prefix + "reduction");
    unit.compressButton.setComponentID (prefix + "compress");
    unit.limitButton.setComponentID (prefix + "limit");

    unit.compressButton.onClick = [&unit] { unit.modeAttachment->setValueAsCompleteGesture (0.0f); };
    unit.limitButton.onClick = [&unit] { unit.modeAttachment->setValueAsCompleteGesture (1.0f); };
    attachUnit (u, false);
}

void RivuradEzerPanel::attachUnit (int u, bool linked)
{
    auto& unit = units[(size_t) u];
    const juce::String suffix = linked || u == 0 ? "" : "2";
    unit.gainAttachment.reset();
    unit.reductionAttachment.reset();
    unit.modeAttachment.reset();
    unit.gainAttachment = std::make_unique<SliderAttachment> (processor.state(), "gain" + suffix, unit.gainKnob);
    unit.reductionAttachment = std::make_unique<SliderAttachment> (processor.state(), "reduction" + suffix, unit.reductionKnob);
    unit.modeAttachment = std::make_unique<juce::ParameterAttachment> (param ("mode" + suffix), [&unit] (float v) {
        unit.compressButton.setToggleState (v < 0.5f, juce::dontSendNotification);
        unit.limitButton.setToggleState (v >= 0.5f, juce::dontSendNotification);
    });
    unit.modeAttachment->sendInitialUpdate();
}

void RivuradEzerPanel::chooseStereoMode (int index)
{
    const int current = juce::roundToInt (param ("stereo").convertFrom0to1 (param ("stereo").getValue()));
    if (index == current)
        return;
    // Leaving Stereo, the second channel starts from the settings both
    // channels shared.
    if (current == 0)
        for (const char* id : { "reduction", "gain", "mode" })
            setAsGesture (param (juce::String (id) + "2"), param (id).getValue());
    stereoAttachment.setValueAsCompleteGesture ((float) index);
}

void RivuradEzerPanel::stereoChanged (float value)
{
    stereoMode = juce::jlimit (0, 2, juce::roundToInt (value));
    stereoButton.setToggleState (juce::roundToInt (value) < 1, juce::dontSendNotification);
    dualButton.setToggleState (juce::roundToInt (value) == 1, juce::dontSendNotification);
    midSideButton.setToggleState (juce::roundToInt (value) == 2, juce::dontSendNotification);
    if (unitsLinked != (stereoMode == 0))
    {
        unitsLinked = stereoMode == 0;
        attachUnit (1, unitsLinked);
    }
    repaint();
}

void RivuradEzerPanel::meterChanged (float value)
{
    meterMode = juce::jlimit (0, 2, juce::roundToInt (value));
    grButton.setToggleState (juce::roundToInt (value) < 1, juce::dontSendNotification);
    plus4Button.setToggleState (juce::roundToInt (value) == 1, juce::dontSendNotification);
    plus10Button.setToggleState (juce::roundToInt (value) == 2, juce::dontSendNotification);
    repaint();
}

//==============================================================================

void RivuradEzerPanel::resized()
{
    titleButton.setBounds (rect (panel::kTitleBar));
    stereoButton.setBounds (rect (panel::kStereoButton));
    dualButton.setBounds (rect (panel::kDualButton));
    midSideButton.setBounds (rect (panel::kMidSideButton));
    grButton.setBounds (rect (panel::kGrButton));
    plus4Button.setBounds (rect (panel::kPlus4Button));
    plus10Button.setBounds (rect (panel::kPlus10Button));
    bypassButton.setBounds (rect (panel::kBypassButton));

    presetBox.setBounds (rect (panel::kPresetMenu));
    aButton.setBounds (rect (panel::kAButton));
    bButton.setBounds (rect (panel::kBButton));
    copyButton.setBounds (rect (panel::kCopyButton));
    undoButton.setBounds (rect (panel::kUndoButton));
    redoButton.setBounds (rect (panel::kRedoButton));
    sizeBox.setBounds (rect (panel::kSizeMenu));
    matchButton.setBounds (rect (panel::kMatchButton));

    for (size_t u = 0; u < 2; ++u)
    {
        const auto& g = panel::kUnits[u];
        auto& unit = units[u];
        unit.titleArea = rect (g.title);
        unit.vuArea = rect (g.vu);
        unit.gainLabel.setBounds (rect (g.gainLabel));
        unit.gainKnob.setBounds (rect (g.gainKnob));
        unit.reductionLabel.setBounds (rect (g.reductionLabel));
        unit.reductionKnob.setBounds (rect (g.reductionKnob));
        unit.compressButton.setBounds (rect (g.compress));
        unit.limitButton.setBounds (rect (g.limit));
    }
    mixLabel.setBounds (rect (panel::kMixLabel));
    mixKnob.setBounds (rect (panel::kMixKnob));

    spectrumButton.setBounds (rect (panel::kSpectrumButton));
    historyButton.setBounds (rect (panel::kHistoryButton));
    layoutKey();
    layoutTessel();
}

void RivuradEzerPanel::setView (int view)
{
    graphView = view;
    spectrumButton.setToggleState (view == 0, juce::dontSendNotification);
    historyButton.setToggleState (view == 1, juce::dontSendNotification);
    if ((int) processor.state().state.getProperty ("graphView", 0) != view)
        processor.setStateProperty ("graphView", view);
    repaint (keyPanelArea);
}

void RivuradEzerPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (logoArea.contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::NormalCursor);
}

void RivuradEzerPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() && logoArea.contains (e.getPosition()))
        juce::URL (kMakerSite).launchInDefaultBrowser();
}

//==============================================================================

void RivuradEzerPanel::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

// Needles every tick (only the two meters repaint), the slow duties every
// sixth tick, the spectrum and graph every second tick.
void RivuradEzerPanel::tick (double nowSeconds)
{
    const double dt = juce::jlimit (0.0, 0.1, nowSeconds - lastTickSeconds);
    lastTickSeconds = nowSeconds;
    stepNeedles (dt);
    for (const auto& unit : units)
        repaint (unit.vuArea.getIntersection (getLocalBounds()));
    copyHistory();
    if (tickCounter % 6 == 0)
    {
        slowDuties();
        watchSideChain (nowSeconds);
    }
    const bool odd = (tickCounter & 1) != 0;
    ++tickCounter;
    if (odd)
    {
        if (graphView != 1)
            analyseSpectrum();
        repaint (graphArea);
    }
}

void RivuradEzerPanel::slowDuties()
{
    if (const int c = processor.stateCounter.load(); c != lastStateCounter)
    {
        lastStateCounter = c;
        readPreset();
        setView ((int) processor.state().state.getProperty ("graphView", 0) == 1 ? 1 : 0);
    }
    if (const int c = processor.presetCounter.load(); c != lastPresetCounter)
    {
        lastPresetCounter = c;
        readPreset();
    }
    updatePro();
}
