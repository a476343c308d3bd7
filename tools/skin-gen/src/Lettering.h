#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces of the skin's lettering, loaded from font files rather than
// from whatever the system would pick, so the pictures come out the same on
// every machine that has these files.
namespace skingen
{

enum class Face { bold, condensedBold, book };

juce::Typeface::Ptr typeface (Face face);

// The outline of a line of text in the given face, cap height and extra
// letter spacing (in multiples of the font height), with its left end of the
// baseline at (0, 0).
juce::Path textPath (const juce::String& text, Face face, float height, float tracking = 0.0f);

// A path moved (and scaled by k) so that its bounds are centred on (cx, cy).
juce::Path centredOn (juce::Path path, float cx, float cy, float k = 1.0f);

} // namespace skingen
