#pragma once

#include "editor/PanelLook.h"
#include "editor/PanelTooltip.h"
#include "editor/controls/ParameterKnob.h"
#include "editor/sections/ChannelUnit.h"
#include "editor/sections/EqualiserStrip.h"
#include "editor/sections/KeySection.h"
#include "editor/sections/ModeRow.h"
#include "editor/sections/PresetRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

class RivuradEzerProcessor;

// The whole user interface, laid out in fixed design coordinates of
// 944 x 840 (the editor window scales it). The panel is a layout of sections
// that own their controls, state and drawing: the mode row, the preset and
// compare row, two channel units, the MIX knob, the key section and the
// equaliser strip. It draws the backdrop they sit on (the background picture,
// the plate and the maker's logo, which opens the maker's site), installs the
// look that draws every control, and runs the one timer that moves the
// meters, the history and the graph and refreshes what follows the
// processor.
//
// The keyboard: Tab and Shift-Tab move the focus through the controls in
// reading order (the rows at the top, the first channel unit, MIX, the
// second unit, the key section column by column, the equaliser strip), with
// a ring around the control they reach; the focused knob moves with the
// arrow keys; the panel's shortcuts work whichever control has the focus.
// Hovering over a control shows its parameter's name and value. Message
// thread only.
class RivuradEzerPanel : public juce::Component,
                         private juce::Timer,
                         private juce::FocusChangeListener
{
public:
    using Look = PanelLook;

    RivuradEzerPanel (RivuradEzerProcessor&, std::function<void (int)> onScale);
    ~RivuradEzerPanel() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Switches the graph between the key spectrum (0) and the gain-reduction
    // history (1); the choice is kept in the project.
    void setView (int view);
    int currentView() const noexcept { return keySection.view(); }

    // One timer tick at a given time in seconds. The timer passes the
    // high-resolution clock; tests pass their own clock.
    void tick (double nowSeconds);

    // The size menu, for the editor window.
    juce::ComboBox& sizeMenu() noexcept { return presetRow.sizeMenu(); }

    // The sections, for tests and tools.
    const ChannelUnit& unit (int u) const noexcept { return u > 0 ? unit2 : unit1; }
    const KeySection& key() const noexcept { return keySection; }
    // Where the key section's graph is, in the panel's coordinates.
    juce::Rectangle<int> graphBounds() const noexcept;

    // The controls Tab visits, in order.
    std::vector<juce::Component*> focusOrder();
    // Moves the keyboard focus to the next (or previous) control, round from
    // the last to the first, and rings it.
    void moveFocus (bool forwards);
    // The control ringed as the keyboard's, if any.
    juce::Component* focusRinged() const noexcept { return focusRing.getComponent(); }

    // The maker's site, opened from the logo.
    static constexpr const char* kMakerSite = "https://vanto.audio";

private:
    void stereoChanged (int mode);
    void meterChanged (int mode);
    void slowDuties();
    void timerCallback() override;
    void globalFocusChanged (juce::Component*) override;
    void setFocusRing (juce::Component*);
    void drawPicture (juce::Graphics&, const juce::Image&, int layer, juce::Rectangle<float> area);

    RivuradEzerProcessor& processor;
    Look look;
    juce::Image backgroundImage, plateImage, logoImage;
    // Copies of the background (layer 0), plate (1) and logo (2) at the sizes drawn.
    std::map<std::int64_t, juce::Image> pictureCache;

    PresetRow presetRow;
    ChannelUnit unit1, unit2;
    CaptionedKnob mix;
    KeySection keySection;
    EqualiserStrip strip;
    // Last: its first report of the modes reaches every section above.
    ModeRow modeRow;

    double lastTickSeconds = 0.0;
    int tickCounter = 0;
    int lastPresetCounter = 0, lastStateCounter = 0;
    // The control Tab moved the focus to, while it keeps it.
    juce::Component::SafePointer<juce::Component> focusRing;
    // Last, over every other child.
    PanelTooltip tooltip { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerPanel)
};
