#include "editor/Skin.h"

#if __has_include("OcSkin.h")
    #include "OcSkin.h"
    #define KESTRA_HAS_SKIN 1
#else
    #define KESTRA_HAS_SKIN 0
#endif

namespace skin
{
juce::Image image (const char* resourceName)
{
#if KESTRA_HAS_SKIN
    int size = 0;
    if (const char* data = OcSkin::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
#else
    juce::ignoreUnused (resourceName);
#endif
    return {};
}
} // namespace skin
