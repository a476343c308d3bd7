#pragma once

#include <juce_graphics/juce_graphics.h>

// The skin images compiled into the plug-in, decoded once and shared through
// JUCE's image cache.
namespace skin
{
// The image of a skin resource (for example "knob_png"); an invalid image
// for a name the skin does not have.
juce::Image image (const char* resourceName);
} // namespace skin
