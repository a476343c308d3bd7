// The panel's backdrop: the background picture, the plate and the maker's
// logo, and the DRY / WET marks under the MIX knob. The sections draw
// themselves over it.
#include "editor/Panel.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"

using namespace palette;

namespace
{
// The largest area of an image's aspect that fits inside an area, centred.
juce::Rectangle<float> fitted (const juce::Image& image, juce::Rectangle<int> area)
{
    const float scale = std::min ((float) area.getWidth() / (float) image.getWidth(),
                                  (float) area.getHeight() / (float) image.getHeight());
    return juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
        .withCentre (area.toFloat().getCentre());
}
} // namespace

// The pictures are drawn from copies made once for each size in physical
// pixels: at 100 % and 200 % the background is then copied pixel for pixel
// instead of resampled from its full size on every repaint.
void RivuradEzerPanel::drawPicture (juce::Graphics& g, const juce::Image& image, int layer, juce::Rectangle<float> area)
{
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::roundToInt (area.getWidth() * physical), height = juce::roundToInt (area.getHeight() * physical);
    const std::int64_t key = width + (std::int64_t) layer * 100000;
    if (pictureCache.count (key) == 0)
    {
        // The background covers the whole panel: kept opaque, it is copied
        // rather than blended.
        if (pictureCache.size() > PanelLook::kCacheLimit)
            pictureCache.clear();
        auto copy = PanelLook::resample (image, width, height);
        pictureCache[key] = layer == 0 ? copy.convertedToFormat (juce::Image::RGB) : copy;
    }
    const auto& copy = pictureCache[key];
    g.drawImageTransformed (copy, juce::AffineTransform::scale (area.getWidth() / (float) copy.getWidth(),
                                                                area.getHeight() / (float) copy.getHeight())
                                      .translated (area.getX(), area.getY()));
}

void RivuradEzerPanel::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (backgroundImage.isValid())
        drawPicture (g, backgroundImage, 0, getLocalBounds().toFloat());
    else
        g.fillAll (kBack);

    if (plateImage.isValid())
        drawPicture (g, plateImage, 1, fitted (plateImage, panel::rect (panel::kPlateArea)));
    if (logoImage.isValid())
        drawPicture (g, logoImage, 2, fitted (logoImage, panel::rect (panel::kLogoArea)));

    g.setColour (kDim);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const auto dryWet = panel::rect (panel::kDryWetArea);
    g.drawText ("DRY", dryWet, juce::Justification::centredLeft, false);
    g.drawText ("WET", dryWet, juce::Justification::centredRight, false);
}
