#include "editor/PanelTooltip.h"

PanelTooltip::PanelTooltip (juce::Component& panel) : juce::TooltipWindow (&panel, kDelayMs)
{
    // The look draws a rounded box: the panel shows in its corners.
    setOpaque (false);
}

// No tip while a button is held (a drag) or a dialog is up.
juce::String PanelTooltip::getTipFor (juce::Component& c)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || c.isCurrentlyBlockedByAnotherModalComponent())
        return {};
    for (auto* under = &c; under != nullptr && under != getParentComponent(); under = under->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;
    return {};
}
