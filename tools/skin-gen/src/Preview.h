#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skingen
{
// The panel as the editor roughly shows it at a scale in percent: the
// background with the knobs, plate, logo, buttons and meter scales placed at
// their design bounds. For looking at the skin, not a reference rendering.
juce::Image panelPreview (const juce::Image* images, int percent);
} // namespace skingen
