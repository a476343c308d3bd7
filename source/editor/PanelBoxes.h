#pragma once

#include "editor/PanelGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace panel
{
// A design box as a JUCE rectangle in the panel's coordinates.
inline juce::Rectangle<int> rect (const Box& b)
{
    return { b.x, b.y, b.w, b.h };
}

// A design box in the coordinates of a section of the panel that holds it.
inline juce::Rectangle<int> rectIn (const Box& section, const Box& b)
{
    return rect (b).translated (-section.x, -section.y);
}

// Lets a component that covers the design box `own` draw in the panel's
// design coordinates. Its position is undone by a whole-pixel translation,
// which cancels exactly at any scale, so what it draws is computed from the
// same numbers, and rounded the same way, as if the panel drew it.
inline void drawInDesignCoordinates (juce::Graphics& g, const Box& own)
{
    g.addTransform (juce::AffineTransform::translation ((float) -own.x, (float) -own.y));
}
} // namespace panel
