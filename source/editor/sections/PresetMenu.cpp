/*
 * Gives the preset combo box a hook that runs just before its popup opens, and arrow keys that
 * step only onto enabled preset items.
 */
#include "editor/sections/PresetMenu.h"

void PresetMenu::showPopup()
{
    if (onOpen)
        onOpen();
    juce::ComboBox::showPopup();
}

bool PresetMenu::keyPressed (const juce::KeyPress& key)
{
    const bool up = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    const bool down = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;
    if (! up && ! down)
        return juce::ComboBox::keyPressed (key);

    // The next enabled preset in the direction, from the one shown.
    const int count = getNumItems();
    const int step = up ? -1 : 1;
    for (int i = getSelectedItemIndex() + step; i >= 0 && i < count; i += step)
    {
        const int id = getItemId (i);
        // An item qualifies only with an ID above zero, below kFirstCommandId and enabled, so
        // disabled notes and commands are passed over. At either end nothing changes, yet the key
        // is still reported as handled.
        if (id > 0 && id < kFirstCommandId && isItemEnabled (id))
        {
            setSelectedItemIndex (i);
            break;
        }
    }
    return true;
}
