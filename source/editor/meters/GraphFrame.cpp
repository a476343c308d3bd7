/*
 * The first step of both key-section views: switch to design coordinates, then paint the graph's
 * rounded background.
 */
#include "editor/meters/GraphFrame.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"

namespace graph
{
juce::Rectangle<float> begin (juce::Graphics& g)
{
    panel::drawInDesignCoordinates (g, panel::kGraphView);
    const auto area = panel::rect (panel::kGraphArea).toFloat();
    g.setColour (palette::kGraph);
    g.fillRoundedRectangle (area, 4.0f);
    return area;
}
} // namespace graph
