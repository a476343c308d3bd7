#pragma once

#include "OcSkin.h"
#include "editor/SkinImages.h"

#include <juce_graphics/juce_graphics.h>

// Decodes a skin image from the compiled resources.
inline juce::Image skinImage (int index)
{
    int size = 0;
    const char* data = OcSkin::getNamedResource (skin::kImages[index].resourceName, size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, size_t (size));
}

// Alpha-weighted centre of the pixels that pass a test, in image coordinates
// (pixel centres at + 0.5).
struct Centroid
{
    double x = 0, y = 0, weight = 0;
};

template <typename Select>
Centroid alphaCentroid (const juce::Image& img, Select&& select)
{
    Centroid c;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
        {
            const auto p = img.getPixelAt (x, y);
            if (! select (p, x, y))
                continue;
            const double a = p.getFloatAlpha();
            c.x += a * (x + 0.5);
            c.y += a * (y + 0.5);
            c.weight += a;
        }
    if (c.weight > 0)
    {
        c.x /= c.weight;
        c.y /= c.weight;
    }
    return c;
}
