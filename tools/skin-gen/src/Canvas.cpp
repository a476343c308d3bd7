/*
 * Turns path outlines into float coverage masks, softens them with a Gaussian blur, composites
 * them onto a Canvas and writes the result as a PNG. A mask is a row-major float array of width ×
 * height, the same layout as the canvas pixels. rasterise makes one, blurred softens it and
 * fillMask composites it through a colour at an offset. toImage is the single step that quantises
 * to 8 bits, and writePng saves its output.
 */
#include "Canvas.h"
#include "Noise.h"

#include <algorithm>

namespace skingen
{

void Canvas::fillMask (const std::vector<float>& mask, const Rgba& c, int dx, int dy)
{
    for (int y = 0; y < h; ++y)
    {
        // Destination pixel (x, y) reads the mask at (x − dx, y − dy), so dy = 5 moves a shadow 5
        // pixels down; pixels whose source falls outside the mask are left alone.
        const int sy = y - dy;
        if (sy < 0 || sy >= h)
            continue;
        for (int x = 0; x < w; ++x)
        {
            const int sx = x - dx;
            if (sx < 0 || sx >= w)
                continue;
            const float m = mask[size_t (sy) * size_t (w) + size_t (sx)];
            // Zero coverage leaves the pixel untouched rather than compositing a transparent
            // colour.
            if (m > 0.0f)
                at (x, y) = (c * m).over (at (x, y));
        }
    }
}

juce::Image Canvas::toImage() const
{
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData data (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Rgba& c = at (x, y);
            const auto a8 = (uint8_t) std::clamp ((int) std::lround (c.a * 255.0f), 0, 255);
            // Triangular dither of one step, the same for the three channels
            // so that the grain stays neutral in colour.
            const float d = hashUnit (uint32_t (x), uint32_t (y), 7u) + hashUnit (uint32_t (x), uint32_t (y), 11u) - 1.0f;
            auto q = [&] (float v)
            {
                const int i = (int) std::floor (v * 255.0f + 0.5f + d * 0.5f);
                // Channels are already premultiplied, so each is clamped to the 8-bit alpha to
                // keep the pixel a valid premultiplied value even after dither pushes it up.
                return (uint8_t) std::clamp (i, 0, (int) a8);
            };
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            p->setARGB (a8, q (c.r), q (c.g), q (c.b));
        }
    return out;
}

std::vector<float> rasterise (const juce::Path& path, int width, int height)
{
    juce::Image img (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }
    std::vector<float> mask (size_t (width) * size_t (height));
    juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[size_t (y) * size_t (width) + size_t (x)] = float (*data.getPixelPointer (x, y)) / 255.0f;
    return mask;
}

std::vector<float> blurred (const std::vector<float>& mask, int width, int height, float sigma)
{
    // The kernel spans 3 sigma each way, at least one pixel; sigma 5 gives r = 15 and 31 taps,
    // normalised to sum 1.
    const int r = std::max (1, (int) std::ceil (sigma * 3.0f));
    std::vector<float> kernel (size_t (2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += kernel[size_t (i + r)] = std::exp (-0.5f * float (i * i) / (sigma * sigma));
    for (auto& k : kernel)
        k /= sum;

    std::vector<float> tmp (mask.size()), out (mask.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float acc = 0;
            for (int i = -r; i <= r; ++i)
            {
                // Edge pixels are repeated past the border, so coverage touching an edge does not
                // fade there.
                const int sx = std::clamp (x + i, 0, width - 1);
                acc += kernel[size_t (i + r)] * mask[size_t (y) * size_t (width) + size_t (sx)];
            }
            tmp[size_t (y) * size_t (width) + size_t (x)] = acc;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float acc = 0;
            for (int i = -r; i <= r; ++i)
            {
                const int sy = std::clamp (y + i, 0, height - 1);
                acc += kernel[size_t (i + r)] * tmp[size_t (sy) * size_t (width) + size_t (x)];
            }
            out[size_t (y) * size_t (width) + size_t (x)] = acc;
        }
    return out;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old one is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

} // namespace skingen
