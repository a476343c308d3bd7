// The panel's static drawing: background picture, channel headings, plate
// and logo, the DRY / WET marks and the key section's titles and graph field.
#include "editor/Panel.h"

#include "editor/Palette.h"

using namespace palette;

namespace
{
// Draws an image scaled to fit inside an area, centred, keeping its aspect.
void drawFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid())
        return;
    const float scale = std::min ((float) area.getWidth() / (float) image.getWidth(),
                                  (float) area.getHeight() / (float) image.getHeight());
    const float w = image.getWidth() * scale, h = image.getHeight() * scale;
    g.drawImageTransformed (image, juce::AffineTransform::scale (scale)
                                       .translated (area.getCentreX() - 0.5f * w, area.getCentreY() - 0.5f * h));
}

const char* const kChannelNames[3][2] { { "LEFT", "RIGHT" }, { "LEFT", "RIGHT" }, { "MID", "SIDE" } };
} // namespace

void RivuradEzerPanel::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (backgroundImage.isValid())
        g.drawImageTransformed (backgroundImage,
                                juce::AffineTransform::scale ((float) getWidth() / (float) backgroundImage.getWidth(),
                                                              (float) getHeight() / (float) backgroundImage.getHeight()));
    else
        g.fillAll (kBack);

    const bool stereo = stereoMode == 0;
    const auto* names = kChannelNames[stereoMode];
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.setColour (kText);
    g.drawText (juce::String (names[0]) + (stereo ? "  -  KNOBS FOR BOTH CHANNELS" : ""), units[0].titleArea,
                juce::Justification::centredLeft, true);
    g.setColour (stereo ? kDim : kText);
    g.drawText (juce::String (names[1]) + (stereo ? "  -  LINKED TO LEFT" : ""), units[1].titleArea,
                juce::Justification::centredLeft, true);

    drawFitted (g, plateImage, plateArea);
    drawFitted (g, logoImage, logoArea);

    g.setColour (kDim);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const juce::Rectangle<int> dryWet { panel::kDryWetArea.x, panel::kDryWetArea.y, panel::kDryWetArea.w,
                                        panel::kDryWetArea.h };
    g.drawText ("DRY", dryWet, juce::Justification::centredLeft, false);
    g.drawText ("WET", dryWet, juce::Justification::centredRight, false);

    paintKey (g);
}

void RivuradEzerPanel::paintKey (juce::Graphics& g)
{
    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    for (const auto& col : cols)
        g.drawText (col.title, col.titleBounds, juce::Justification::centred, false);

    g.setColour (kGraph);
    g.fillRoundedRectangle (graphArea.toFloat(), 4.0f);
}
