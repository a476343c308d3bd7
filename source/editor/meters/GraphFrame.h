#pragma once

#include <juce_graphics/juce_graphics.h>

// What the key section's two views share: each covers the graph with an
// overhang (panel::kGraphView) and draws in the panel's design coordinates.
namespace graph
{
// Starts a view's drawing: moves to the panel's design coordinates and fills
// the graph's rounded dark background. Returns the graph's area.
juce::Rectangle<float> begin (juce::Graphics&);
} // namespace graph
