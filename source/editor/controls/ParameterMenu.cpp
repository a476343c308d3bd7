#include "editor/controls/ParameterMenu.h"

juce::String describeParameter (const juce::RangedAudioParameter& p)
{
    return p.getName (64) + ": " + p.getCurrentValueAsText();
}

void resetToDefault (juce::RangedAudioParameter& p)
{
    const float target = p.getDefaultValue();
    if (p.getValue() == target)
        return;
    p.beginChangeGesture();
    p.setValueNotifyingHost (target);
    p.endChangeGesture();
}

juce::PopupMenu parameterMenu (juce::Component& control, juce::RangedAudioParameter& p)
{
    juce::PopupMenu menu;
    // The parameter is found again when the item is chosen: the menu may
    // outlive the control (a host closing the window while it is open).
    auto* parameterPointer = &p;
    juce::Component::SafePointer<juce::Component> safeControl (&control);
    menu.addItem ("Reset to default", p.getValue() != p.getDefaultValue(), false, [parameterPointer, safeControl] {
        if (safeControl != nullptr)
            resetToDefault (*parameterPointer);
    });

    if (auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext())
            if (const auto hostMenu = host->getContextMenuForParameter (&p))
                if (const auto items = hostMenu->getEquivalentPopupMenu(); items.getNumItems() > 0)
                {
                    menu.addSeparator();
                    for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                        menu.addItem (it.getItem());
                }
    return menu;
}

void showParameterMenu (juce::Component& control, juce::RangedAudioParameter& p)
{
    auto menu = parameterMenu (control, p);
    menu.setLookAndFeel (&control.getLookAndFeel());
    // A menu is placed on a display; without one (a test, a tool drawing
    // off screen) there is nowhere to open it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control).withMousePosition());
}
