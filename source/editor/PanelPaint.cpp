// The panel's static drawing: background picture, channel headings, plate
// and logo, the meters, the DRY / WET marks; the key section draws itself.
#include "editor/Panel.h"

#include "editor/Palette.h"

using namespace palette;

namespace
{
// The largest area of an image's aspect that fits inside an area, centred.
juce::Rectangle<float> fitted (const juce::Image& image, juce::Rectangle<int> area)
{
    const float scale = std::min ((float) area.getWidth() / (float) image.getWidth(),
                                  (float) area.getHeight() / (float) image.getHeight());
    return juce::Rectangle<float> (image.getWidth() * scale, image.getHeight() * scale)
        .withCentre (area.toFloat().getCentre());
}

const char* const kChannelNames[3][2] { { "LEFT", "RIGHT" }, { "LEFT", "RIGHT" }, { "MID", "SIDE" } };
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

    const bool stereo = stereoMode == 0;
    const auto* names = kChannelNames[stereoMode];
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.setColour (kText);
    g.drawText (juce::String (names[0]) + (stereo ? "  -  KNOBS FOR BOTH CHANNELS" : ""), units[0].titleArea,
                juce::Justification::centredLeft, true);
    paintVu (g, units[0], 0);
    g.setColour (stereo ? kDim : kText);
    g.drawText (juce::String (names[1]) + (stereo ? "  -  LINKED TO LEFT" : ""), units[1].titleArea,
                juce::Justification::centredLeft, true);
    paintVu (g, units[1], 1);

    if (plateImage.isValid())
        drawPicture (g, plateImage, 1, fitted (plateImage, plateArea));
    if (logoImage.isValid())
        drawPicture (g, logoImage, 2, fitted (logoImage, logoArea));

    g.setColour (kDim);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const juce::Rectangle<int> dryWet { panel::kDryWetArea.x, panel::kDryWetArea.y, panel::kDryWetArea.w,
                                        panel::kDryWetArea.h };
    g.drawText ("DRY", dryWet, juce::Justification::centredLeft, false);
    g.drawText ("WET", dryWet, juce::Justification::centredRight, false);

    paintKey (g);
}
