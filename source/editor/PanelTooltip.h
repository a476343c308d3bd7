#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's tooltips. The window is a child of the panel, so a tip scales
// with it and needs no window of the desktop's. A tip belongs to the control
// under the pointer or, for a part of a control (a knob's text box), to the
// nearest control around it that has one. Message thread only.
class PanelTooltip : public juce::TooltipWindow
{
public:
    explicit PanelTooltip (juce::Component& panel);

    juce::String getTipFor (juce::Component&) override;

    // How long the pointer rests on a control before its tip shows.
    static constexpr int kDelayMs = 600;
};
