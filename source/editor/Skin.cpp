/*
 * Finds a compiled-in skin resource by name and decodes it through JUCE's image cache, returning
 * an invalid image when the name is unknown.
 */
#include "editor/Skin.h"

#include "OcSkin.h"

namespace skin
{
juce::Image image (const char* resourceName)
{
    int size = 0;
    if (const char* data = OcSkin::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
} // namespace skin
