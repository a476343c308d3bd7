#pragma once

#include <juce_graphics/juce_graphics.h>

// The skin images compiled into the plug-in, decoded once and shared through
// JUCE's image cache.
namespace skin
{
// The image of a skin resource (for example "knob_png"); an invalid image
// when the plug-in was built without it.
juce::Image image (const char* resourceName);
} // namespace skin
