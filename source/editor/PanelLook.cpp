/*
 * Draws the panel's controls for JUCE: main knobs from skin images, equaliser knobs with scale
 * dots and a blurred drop shadow, and code-drawn buttons, combo boxes, tooltips and a focus ring.
 * Knob images are resampled to the physical pixel size they will be shown at. The copies are kept
 * in maps keyed by width and layer, so repaints at one size reuse them. `resample` averages every
 * covered source pixel when shrinking, and `cached` looks a copy up or makes it, emptying a map
 * once it grows past `kCacheLimit`. `drawRotarySlider` hands sliders whose "ts" property is 1 or
 * more to `drawTsKnob`.
 */
#include "editor/PanelLook.h"

#include "editor/Palette.h"
#include "editor/Skin.h"

#include <cmath>
#include <vector>

using namespace palette;

namespace
{
const juce::Colour kTrack { 0xff0a0b0d };
const juce::Colour kPointer { 0xfff6f1e4 };
const juce::Colour kButtonOffTop { 0xff2c2d31 }, kButtonOffBottom { 0xff131416 };
const juce::Colour kButtonOnTop { 0xffffb653 }, kButtonOnBottom { 0xffe58124 };
const juce::Colour kButtonRedTop { 0xffe0483c }, kButtonRedBottom { 0xffa8231a };
const juce::Colour kButtonOutlineOff { 0xff4b4d53 }, kButtonOutlineOn { 0xff6e3a0e };
const juce::Colour kButtonTextOff { 0xffd9d5cc }, kButtonTextOn { 0xff1d1206 };
const juce::Colour kComboTop { 0xff222326 }, kComboBottom { 0xff111214 };
const juce::Colour kComboOutline { 0xff4b4d53 }, kComboArrow { 0xffc8c4bb };

// Angles run clockwise from straight up, in radians, the same as JUCE's arcs: angle 0 gives (cx,
// cy - radius) and π/2 gives (cx + radius, cy).
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// Strokes the arc between two angles, in the same convention as onCircle, with rounded ends.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

// Device pixels per logical unit for the current context, e.g. 2 at 200 %. Cached images are sized
// with it so they map one to one onto screen pixels.
float physicalScale (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

// Weights of the source pixels that each target pixel covers along one axis.
struct Taps
{
    // For target pixel t, first[t] is the first source pixel it touches and count[t] how many it
    // touches. weights holds each target's weights back to back in target order, so readers walk
    // it with a running index.
    std::vector<int> first, count;
    std::vector<float> weights;
};

// Target pixel t spans [t·step, (t+1)·step) in source pixels, and each touched source pixel is
// weighted by its overlap divided by step, so one target's weights sum to 1. For example, source 5
// and target 2 give step 2.5: target 0 takes pixels 0, 1, 2 at 0.4, 0.4, 0.2, and target 1 takes
// pixels 2, 3, 4 at 0.2, 0.4, 0.4.
Taps coverage (int sourceSize, int targetSize)
{
    Taps taps;
    const double step = (double) sourceSize / targetSize;
    for (int t = 0; t < targetSize; ++t)
    {
        const double a = t * step, b = (t + 1) * step;
        // Capping at sourceSize keeps rounding error in b from reaching past the last source
        // pixel.
        const int s0 = (int) std::floor (a), s1 = std::min (sourceSize, (int) std::ceil (b));
        taps.first.push_back (s0);
        taps.count.push_back (s1 - s0);
        for (int s = s0; s < s1; ++s)
            taps.weights.push_back ((float) ((std::min (b, s + 1.0) - std::max (a, (double) s)) / step));
    }
    return taps;
}
} // namespace

// The four skin images load once here; the caches fill lazily on the first draws.
PanelLook::PanelLook()
    : knobImage (skin::image ("knob_png")),
      capImage (skin::image ("cap_png")),
      tsBaseImage (skin::image ("ts_knob_base_png")),
      tsRingImage (skin::image ("ts_knob_ring_png"))
{
    // The menus that open from the panel (presets, sizes, a control's menu)
    // are windows of their own, drawn in the panel's colours.
    setColour (juce::PopupMenu::backgroundColourId, kBack);
    setColour (juce::PopupMenu::textColourId, kText);
    setColour (juce::PopupMenu::headerTextColourId, kAccent);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kAccent);
    // A highlighted menu item uses the dark on-button text over the accent background.
    setColour (juce::PopupMenu::highlightedTextColourId, kButtonTextOn);
}

juce::Image PanelLook::resample (const juce::Image& source, int width, int height)
{
    const int sw = source.getWidth(), sh = source.getHeight();
    // If either axis grows or stays the same, JUCE's resampler does the whole image; the box
    // filter below needs both axes to shrink.
    if (width >= sw || height >= sh)
        return source.rescaled (width, height, juce::Graphics::highResamplingQuality);

    // Premultiplied pixels average correctly, so each axis is a plain
    // weighted sum: first along rows into floats, then down the columns.
    const auto input = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (input, juce::Image::BitmapData::readOnly);
    const Taps across = coverage (sw, width), down = coverage (sh, height);

    // The intermediate image has sh rows by width columns, with four floats per pixel in the order
    // alpha, red, green, blue.
    std::vector<float> rows ((size_t) sh * (size_t) width * 4);
    for (int y = 0; y < sh; ++y)
    {
        // Every source row uses the same horizontal weights, so the weight index restarts at 0 for
        // each row.
        size_t w = 0;
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};
            for (int k = 0; k < across.count[(size_t) x]; ++k)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (across.first[(size_t) x] + k, y));
                const float weight = across.weights[w++];
                sum[0] += weight * p->getAlpha();
                sum[1] += weight * p->getRed();
                sum[2] += weight * p->getGreen();
                sum[3] += weight * p->getBlue();
            }
            std::copy (sum, sum + 4, rows.begin() + ((ptrdiff_t) y * width + x) * 4);
        }
    }

    juce::Image output (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData out (output, juce::Image::BitmapData::writeOnly);
    // Every column of one target row shares that row's vertical weights, so w is rewound to
    // firstWeight per column. After the last column it points just past this row's weights, which
    // is where the next row's begin.
    size_t w = 0;
    for (int y = 0; y < height; ++y)
    {
        const size_t firstWeight = w;
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};
            w = firstWeight;
            for (int k = 0; k < down.count[(size_t) y]; ++k)
            {
                const float* p = rows.data() + ((ptrdiff_t) (down.first[(size_t) y] + k) * width + x) * 4;
                const float weight = down.weights[w++];
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * p[c];
            }
            // Rounds a channel sum and clamps it to 0..255.
            auto channel = [&] (int c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum[c])); };
            const auto alpha = channel (0);
            // Rounding must not leave a colour above its alpha in premultiplied form.
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))
                ->setARGB (alpha, std::min (alpha, channel (1)), std::min (alpha, channel (2)), std::min (alpha, channel (3)));
        }
    }
    return output;
}

// The key puts the layer above the width, e.g. width 120 on layer 1 gives 100120, so widths below
// 100000 cannot collide across layers. Height is not in the key, so one layer's copy at a given
// width has one fixed height.
const juce::Image& PanelLook::cached (std::map<std::int64_t, juce::Image>& cache, const juce::Image& image,
                                      int layer, int width, int height)
{
    // A zero or negative width still yields a 1-pixel copy.
    width = std::max (width, 1);
    const std::int64_t key = width + (std::int64_t) layer * 100000;
    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    // Clearing drops every copy, so a reference returned earlier is good only until the next call
    // on the same map. The draw code here uses each reference before asking for another.
    if (cache.size() > kCacheLimit)
        cache.clear();
    if (height <= 0)
        height = juce::roundToInt ((double) image.getHeight() * width / image.getWidth());
    return cache.emplace (key, resample (image, width, std::max (height, 1))).first->second;
}

void PanelLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float startAngle, float endAngle, juce::Slider& slider)
{
    // "ts" 1 or 2 takes the equaliser style; 0 or an absent property draws the main knob.
    if ((int) slider.getProperties().getWithDefault ("ts", 0) >= 1)
    {
        drawTsKnob (g, (float) x, (float) y, (float) width, (float) height, sliderPos, startAngle, endAngle, slider);
        return;
    }

    const float cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    const float p = juce::jlimit (0.0f, 1.0f, sliderPos);
    const float angle = startAngle + p * (endAngle - startAngle);
    const float d = (float) std::min (width, height);
    // For a 100-pixel side the arc has radius 46 and thickness 5.5, so its outer edge at 48.75
    // stays inside the bounds.
    const float radius = 0.46f * d, thickness = std::max (0.055f * d, 2.0f);

    g.setColour (kTrack);
    strokeArc (g, cx, cy, radius, startAngle, endAngle, thickness);
    // Rounded end caps would draw even a zero-length value arc as a dot, so the arc starts only
    // above 0.002.
    if (sliderPos > 0.002f)
    {
        g.setColour (kAccent.withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.4f));
        strokeArc (g, cx, cy, radius, startAngle, angle, thickness);
    }

    // k is the knob body's diameter; its shadow disc sits slightly right of and below the centre.
    const float k = 0.8f * d;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.fillEllipse (juce::Rectangle<float> (k, k).withCentre ({ cx + 0.02f * k, cy + 0.06f * k }));

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float scale = physicalScale (g);
    if (knobImage.isValid())
    {
        // The copy is made at the knob's size in device pixels, and the transform scales it back
        // by k / side.
        const int side = juce::roundToInt (k * scale);
        const auto& ring = cached (knobImageCache, knobImage, 0, side, side);
        // The image is centred on the origin, scaled to k logical units, turned to the value angle
        // and moved to the knob centre. The cap below skips the rotation.
        g.drawImageTransformed (ring, juce::AffineTransform::translation (-0.5f * (float) ring.getWidth(), -0.5f * (float) ring.getHeight())
                                          .scaled (k / (float) ring.getWidth(), k / (float) ring.getHeight())
                                          .rotated (angle)
                                          .translated (cx, cy));
    }
    if (capImage.isValid())
    {
        const float c = 0.68f * k;
        const int side = juce::roundToInt (c * scale);
        const auto& cap = cached (knobImageCache, capImage, 1, side, side);
        g.drawImageTransformed (cap, juce::AffineTransform::translation (-0.5f * (float) cap.getWidth(), -0.5f * (float) cap.getHeight())
                                         .scaled (c / (float) cap.getWidth(), c / (float) cap.getHeight())
                                         .translated (cx, cy));
    }

    // The pointer runs from 14 % to 47 % of k out along the value angle. A darker, wider copy 0.8
    // px lower is drawn first as its shadow.
    const auto inner = onCircle (cx, cy, 0.14f * k, angle), outer = onCircle (cx, cy, 0.47f * k, angle);
    const float pointer = std::max (0.05f * k, 1.6f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawLine ({ inner.translated (0.0f, 0.8f), outer.translated (0.0f, 0.8f) }, pointer + 1.4f);
    g.setColour (kPointer);
    g.drawLine ({ inner, outer }, pointer);
}

void PanelLook::drawTsKnob (juce::Graphics& g, float x, float y, float width, float height, float sliderPos,
                            float startAngle, float endAngle, juce::Slider& slider)
{
    const bool stepped = (int) slider.getProperties().getWithDefault ("ts", 0) == 2;
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    const float p = juce::jlimit (0.0f, 1.0f, sliderPos);
    const float angle = startAngle + p * (endAngle - startAngle);
    // "tsScale" shrinks or grows the knob within its bounds.
    const float d = std::min (width, height) * (float) (double) slider.getProperties().getWithDefault ("tsScale", 1.0);

    // A stepped knob gets one dot per integer step of its range, e.g. 0..4 gives 5. At least 2
    // keeps the dots - 1 divisor below from being zero; a continuous knob gets 11.
    const int dots = stepped ? std::max (2, juce::roundToInt (slider.getMaximum() - slider.getMinimum()) + 1) : 11;
    const auto markColour = kText.withAlpha ((juce::uint8) 0xcc);
    g.setColour (markColour);
    const float dot = std::max (0.04f * d, 1.8f);
    for (int i = 0; i < dots; ++i)
    {
        const float a = startAngle + (endAngle - startAngle) * (float) i / (float) (dots - 1);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (onCircle (cx, cy, 0.475f * d, a)));
    }

    if (! stepped)
    {
        g.setFont (juce::Font (std::max (0.13f * d, 9.0f), juce::Font::bold));
        // The "-" and "+" sit in 12-pixel boxes just left of the scale's start and right of its
        // end.
        const auto minus = onCircle (cx, cy, 0.47f * d, startAngle).translated (-13.0f, -2.0f);
        const auto plus = onCircle (cx, cy, 0.47f * d, endAngle).translated (1.0f, -2.0f);
        g.drawText ("-", juce::Rectangle<float> (minus.x, minus.y, 12.0f, 12.0f), juce::Justification::centred, false);
        g.drawText ("+", juce::Rectangle<float> (plus.x, plus.y, 12.0f, 12.0f), juce::Justification::centred, false);
    }

    const float m = 0.82f * d;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Maps image pixels to logical units, so the kTsBodyPixels-wide body becomes m wide.
    const float scale = m / kTsBodyPixels;
    const float physical = physicalScale (g);

    // The body's drop shadow is the same for every knob of a size, so it is
    // blurred once into an image that just holds it, and copied on each repaint.
    const int blur = juce::roundToInt (std::max (0.41f * d * 0.22f, 4.0f));
    // Blur and offset grow with the knob, with floors of 4 and 2 px.
    const juce::Point<int> offset { juce::roundToInt (0.41f * d * 0.04f), juce::roundToInt (std::max (0.41f * d * 0.12f, 2.0f)) };
    // The shadow's extent relative to the knob centre: the body box moved by the offset and grown
    // by blur + 1 so the blur is not cut off.
    const auto area = juce::Rectangle<float> (m, m).withCentre ({}).translated ((float) offset.x, (float) offset.y)
                          .expanded ((float) blur + 1.0f);
    const int pw = std::max (1, juce::roundToInt (area.getWidth() * physical));
    const int ph = std::max (1, juce::roundToInt (area.getHeight() * physical));
    // The device width sits below the body size in hundredths: m = 50 and pw = 140 give 5000 ·
    // 100000 + 140.
    const std::int64_t shadowKey = pw + (std::int64_t) juce::roundToInt (m * 100.0f) * 100000;
    auto shadow = tsShadowCache.find (shadowKey);
    if (shadow == tsShadowCache.end())
    {
        if (tsShadowCache.size() > kCacheLimit)
            tsShadowCache.clear();
        // The image starts clear, so only the shadow's own pixels are set.
        juce::Image image (juce::Image::ARGB, pw, ph, true);
        juce::Graphics sg (image);
        // Maps `area` onto the image's pixels, so the body draws at its place in it.
        sg.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY())
                             .scaled ((float) pw / area.getWidth(), (float) ph / area.getHeight()));
        juce::Path body;
        body.addEllipse (juce::Rectangle<float> (m, m).withCentre ({}));
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0xb2), blur, offset).drawForPath (sg, body);
        shadow = tsShadowCache.emplace (shadowKey, image).first;
    }
    // Scales the image back to logical units and places it at the knob centre, shifted by the
    // area's origin.
    g.drawImageTransformed (shadow->second,
                            juce::AffineTransform::scale (area.getWidth() / (float) pw, area.getHeight() / (float) ph)
                                .translated (cx + area.getX(), cy + area.getY()));

    auto drawLayer = [&] (const juce::Image& image, int layer, float rotation)
    {
        if (! image.isValid())
            return;
        // The target width is the image width × scale × physical; the height follows the aspect.
        const auto& copy = cached (tsImageCache, image, layer, juce::roundToInt (scale * (float) image.getWidth() * physical));
        // t is copy pixels per original pixel, so the pivot is multiplied by t. Then scale / t
        // brings the copy to logical size: a 400-pixel image at scale 0.2 and physical 2 gives a
        // 160-pixel copy, t 0.4 and a factor of 0.5, so 80 units.
        const float t = (float) copy.getWidth() / (float) image.getWidth();
        g.drawImageTransformed (copy, juce::AffineTransform::translation (-kTsPivotX * t, -kTsPivotY * t)
                                          .scaled (scale / t)
                                          .rotated (rotation)
                                          .translated (cx, cy));
    };
    // The base stays still and is drawn first; the ring turns with the value on top of it.
    drawLayer (tsBaseImage, 0, 0.0f);
    drawLayer (tsRingImage, 1, angle);
}

void PanelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool highlighted, bool down)
{
    // One pixel less and a half-pixel origin put the 1-pixel outline on pixel centres.
    const float w = (float) std::max (button.getWidth() - 1, 0), h = (float) std::max (button.getHeight() - 1, 0);
    const float r = std::min (0.25f * h, 5.0f);
    const juce::Rectangle<float> box (0.5f, 0.5f, w, h);
    const bool on = button.getToggleState();
    // The passed colour is ignored: a button whose on colour is kRed gets the red gradient, and
    // every other button the accent.
    const bool red = button.findColour (juce::TextButton::buttonOnColourId) == kRed;

    const auto top = on ? (red ? kButtonRedTop : kButtonOnTop) : kButtonOffTop;
    const auto bottom = on ? (red ? kButtonRedBottom : kButtonOnBottom) : kButtonOffBottom;
    g.setGradientFill ({ top, 0.5f, 0.5f, bottom, 0.5f, h + 0.5f, false });
    g.fillRoundedRectangle (box, r);

    if (on)
    {
        // The glow lies mostly outside the button, where it cannot paint; the
        // part inside keeps to the rounded corners instead of squaring them.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path corners;
        // The clip is the button's full bounds with rounded corners.
        corners.addRoundedRectangle (0.0f, 0.0f, w + 1.0f, h + 1.0f, r + 0.5f);
        g.reduceClipRegion (corners);
        g.setColour ((red ? kRed : kAccent).withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (box.expanded (1.0f), r + 1.0f, 2.0f);
    }
    g.setColour (on ? kButtonOutlineOn : kButtonOutlineOff);
    g.drawRoundedRectangle (box, r, 1.0f);

    // A one-pixel highlight runs along the top between the corners, only if the button is wider
    // than two radii.
    const float left = r + 0.5f, right = w + 0.5f - r;
    if (right > left)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0x59 : 0x12)));
        g.fillRect (juce::Rectangle<float> (left, 1.0f, right - left, 1.0f));
    }

    if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
        g.fillRoundedRectangle (box, r);
    }
    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x26));
        g.fillRoundedRectangle (box, r);
    }
}

void PanelLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int w = button.getWidth(), h = button.getHeight();
    // Text is 46 % of the height within 9.5–12.5 points, e.g. 24 px gives 11.04.
    g.setFont (juce::Font (juce::jlimit (9.5f, 12.5f, 0.46f * (float) h), juce::Font::bold));
    g.setColour (button.getToggleState() ? kButtonTextOn : kButtonTextOff);
    // 3 px is kept free on each side, and the text is fitted on one line.
    g.drawFittedText (button.getButtonText(), 3, 0, w - 6, h, juce::Justification::centred, 1);
}

void PanelLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0));
    const float r = std::min (0.25f * (float) (height - 1), 5.0f);
    g.setGradientFill ({ kComboTop, 0.0f, 0.0f, kComboBottom, 0.0f, (float) height, false });
    g.fillRoundedRectangle (box, r);
    g.setColour (kComboOutline);
    g.drawRoundedRectangle (box, r, 1.0f);

    // The chevron's half-width c scales with the height, and it is centred half a height plus 2 px
    // from the right edge: height 24 gives c 3.36 and ax = width − 14.
    const float c = std::max (0.14f * (float) height, 3.0f), mid = (float) height * 0.5f, ax = (float) width - mid - 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (ax - c, mid - c * 0.5f);
    arrow.lineTo (ax, mid + c * 0.5f);
    arrow.lineTo (ax + c, mid - c * 0.5f);
    g.setColour (kComboArrow);
    g.strokePath (arrow, { 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

juce::Font PanelLook::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jlimit (10.0f, 14.0f, 0.5f * (float) box.getHeight()), juce::Font::plain);
}

void PanelLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label stops before a height-wide square on the right, where the arrow sits.
    label.setBounds (6, 1, box.getWidth() - box.getHeight() - 8, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font PanelLook::tooltipFont()
{
    return juce::Font (12.5f, juce::Font::plain);
}

// Below and right of the pointer, or above and left of it in the far half of
// the area, always within it.
juce::Rectangle<int> PanelLook::getTooltipBounds (const juce::String& text, juce::Point<int> pointer,
                                                  juce::Rectangle<int> area)
{
    // The extra 16 matches the 8-pixel text insets in drawTooltip; the height is fixed at 22.
    const int w = juce::roundToInt (tooltipFont().getStringWidthFloat (text)) + 16, h = 22;
    // When the pointer is right of the centre, the tip goes to its left; otherwise it goes 14 px
    // to its right.
    const int x = pointer.x > area.getCentreX() ? pointer.x - w - 8 : pointer.x + 14;
    const int y = pointer.y > area.getCentreY() ? pointer.y - h - 6 : pointer.y + 18;
    // A tip that would overflow the area is moved back inside it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (area);
}

void PanelLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (kGraph.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (kButtonOutlineOff);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (kText);
    g.setFont (tooltipFont());
    // The 8-pixel insets on each side match the width added in getTooltipBounds.
    g.drawText (text, 8, 0, width - 16, height, juce::Justification::centredLeft, false);
}

void PanelLook::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> controlBounds)
{
    g.setColour (kAccent.withAlpha ((juce::uint8) 0xd0));
    // The ring lies 2.5 px outside the control's bounds, with rounded corners.
    g.drawRoundedRectangle (controlBounds.expanded (2.5f), 5.0f, 1.5f);
}
