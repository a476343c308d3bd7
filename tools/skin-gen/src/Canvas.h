#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// A floating-point RGBA picture with premultiplied alpha. The skin images are
// composed here in full precision and quantised once, with dither, when they
// are written, so that slow gradients on dark metal show no bands.
namespace skingen
{

struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;

    static Rgba opaque (float r, float g, float b) { return { r, g, b, 1.0f }; }
    static Rgba hex (uint32_t rgb, float alpha = 1.0f)
    {
        return { alpha * float ((rgb >> 16) & 0xff) / 255.0f, alpha * float ((rgb >> 8) & 0xff) / 255.0f,
                 alpha * float (rgb & 0xff) / 255.0f, alpha };
    }
    Rgba operator* (float k) const { return { r * k, g * k, b * k, a * k }; }
    Rgba operator+ (const Rgba& o) const { return { r + o.r, g + o.g, b + o.b, a + o.a }; }
    // Source over destination.
    Rgba over (const Rgba& dst) const
    {
        const float k = 1.0f - a;
        return { r + dst.r * k, g + dst.g * k, b + dst.b * k, a + dst.a * k };
    }
    // The same colour with its brightness scaled (alpha kept).
    Rgba lit (float k) const { return { r * k, g * k, b * k, a }; }
};

inline Rgba mix (const Rgba& x, const Rgba& y, float t)
{
    return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
}

class Canvas
{
public:
    Canvas (int width, int height) : w (width), h (height), px (size_t (width) * size_t (height)) {}

    int width() const { return w; }
    int height() const { return h; }

    Rgba& at (int x, int y) { return px[size_t (y) * size_t (w) + size_t (x)]; }
    const Rgba& at (int x, int y) const { return px[size_t (y) * size_t (w) + size_t (x)]; }

    void blend (int x, int y, const Rgba& c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            at (x, y) = c.over (at (x, y));
    }

    // Composites shade(x, y) over every pixel of the rectangle [x0, x1) x
    // [y0, y1) (clipped to the picture), the colour averaged over n x n
    // points of the pixel (n = 1: its centre).
    template <typename Shade>
    void paint (int n, Shade&& shade, int x0, int y0, int x1, int y1)
    {
        x0 = std::max (x0, 0); y0 = std::max (y0, 0);
        x1 = std::min (x1, w); y1 = std::min (y1, h);
        const float step = 1.0f / float (n);
        const float weight = 1.0f / float (n * n);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                Rgba sum;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        sum = sum + shade (double (x) + (i + 0.5) * step, double (y) + (j + 0.5) * step);
                blend (x, y, sum * weight);
            }
    }

    // The same over the whole picture.
    template <typename Shade>
    void paint (int n, Shade&& shade)
    {
        paint (n, std::forward<Shade> (shade), 0, 0, w, h);
    }

    // Composites a colour through a coverage mask of the same size.
    void fillMask (const std::vector<float>& mask, const Rgba& c, int dx = 0, int dy = 0);

    // The picture as an 8-bit JUCE image, quantised with a fixed dither.
    juce::Image toImage() const;

private:
    int w, h;
    std::vector<Rgba> px;
};

// Coverage of a path rasterised by JUCE (anti-aliased), one float per pixel.
std::vector<float> rasterise (const juce::Path& path, int width, int height);

// Gaussian blur of a mask (separable, deterministic), radius = sigma in pixels.
std::vector<float> blurred (const std::vector<float>& mask, int width, int height, float sigma);

bool writePng (const juce::Image& image, const juce::File& file);

} // namespace skingen
