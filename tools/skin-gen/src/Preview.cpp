/*
 * Draws a rough picture of the whole editor panel from the seven skin images, for checking the
 * skin by eye. panelPreview() makes an RGB image of the design size times the scale and draws in
 * design coordinates under one scale transform. It stretches the background over the panel first,
 * so everything painted after it sits on top. Then it places buttons, labels, VU scales, main
 * knobs, the plate, the logo and the equaliser knobs at the boxes given by the panel geometry.
 * Each helper takes a panel::Box in design pixels and draws straight into the shared Graphics.
 */
#include "Preview.h"

#include "editor/PanelGeometry.h"
#include "editor/SkinImages.h"

#include <cmath>

namespace skingen
{
namespace
{
// Knob angles follow JUCE's arc convention, clockwise from 12 o'clock. The travel runs from 1.2 pi
// (216 degrees) to 2.8 pi, which is 0.8 pi past a full turn. That gives a 288 degree sweep centred
// on the top, with the gap at the bottom.
constexpr float kStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kEnd = 2.8f * juce::MathConstants<float>::pi;

juce::Rectangle<float> rect (const panel::Box& b)
{
    return { float (b.x), float (b.y), float (b.w), float (b.h) };
}

// Draws a main knob at value (0 to 1) in this order: the dark track, the coloured value arc, a
// soft offset shadow, the ring rotated to the value angle, the fixed cap, and the pointer with its
// own shadow. Each layer covers the one before it.
void mainKnob (juce::Graphics& g, const juce::Image* images, const panel::Box& bounds, float value)
{
    const auto area = rect (panel::rotaryArea (bounds, panel::kKnobTextBoxHeight));
    const float cx = area.getCentreX(), cy = area.getCentreY(), D = std::min (area.getWidth(), area.getHeight());
    // For example, value 0.5 gives 2 pi, which points straight up.
    const float a = kStart + value * (kEnd - kStart);
    const float thick = std::max (0.055f * D, 2.0f);
    juce::PathStrokeType stroke (thick, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (cx, cy, 0.46f * D, 0.46f * D, 0, kStart, kEnd, true);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.strokePath (track, stroke);
    juce::Path arc;
    arc.addCentredArc (cx, cy, 0.46f * D, 0.46f * D, 0, kStart, a, true);
    g.setColour (juce::Colour (0xffe0a030));
    g.strokePath (arc, stroke);
    // K is the knob's diameter, 0.8 of the rotary area. The shadow disc is the same size, shifted
    // slightly right and further down to suggest light from above.
    const float K = 0.8f * D;
    g.setColour (juce::Colour (0x8c000000));
    g.fillEllipse (cx + 0.02f * K - K / 2, cy + 0.06f * K - K / 2, K, K);
    const auto& knob = images[skin::knobImage];
    // Scaling each axis separately stretches the ring image to a K by K square. It is then moved
    // so that its centre is at the origin, turned by a about that centre, and placed at (cx, cy).
    g.drawImageTransformed (knob, juce::AffineTransform::scale (K / knob.getWidth(), K / knob.getHeight())
                                      .translated (-K / 2, -K / 2)
                                      .rotated (a)
                                      .translated (cx, cy));
    const auto& cap = images[skin::capImage];
    const float C = 0.68f * K;
    // The cap is drawn at 0.68 of the ring's size and is never rotated, so its top-lit shading
    // stays put.
    g.drawImageTransformed (cap, juce::AffineTransform::scale (C / cap.getWidth(), C / cap.getHeight())
                                     .translated (cx - C / 2, cy - C / 2));
    // The pointer runs along angle a from 0.14 K to 0.47 K out from the centre. It uses sin for x
    // and minus cos for y, which matches the 12 o'clock convention of the arcs.
    const float s = std::sin (a), c = std::cos (a);
    const juce::Line<float> line (cx + 0.14f * K * s, cy - 0.14f * K * c, cx + 0.47f * K * s, cy - 0.47f * K * c);
    const float w = std::max (0.05f * K, 1.6f);
    g.setColour (juce::Colour (0x99000000));
    // The shadow copy is shifted 0.8 pixel down and drawn 1.4 pixels wider, so it shows as a dark
    // edge under the light line.
    g.drawLine ({ line.getStart().translated (0.0f, 0.8f), line.getEnd().translated (0.0f, 0.8f) }, w + 1.4f);
    g.setColour (juce::Colour (0xfff6f1e4));
    g.drawLine (line, w);
}

// Draws an equaliser knob: scale dots around it, a drop shadow under the body, then the fixed base
// and the ring turned to the value. The two images share one pivot, so both layers stay
// concentric.
void tsKnob (juce::Graphics& g, const juce::Image* images, const panel::Box& bounds, float value, int dots)
{
    const auto area = rect (panel::rotaryArea (bounds, panel::kStripKnobTextBoxHeight));
    const float cx = area.getCentreX(), cy = area.getCentreY(), D = std::min (area.getWidth(), area.getHeight());
    const float a = kStart + value * (kEnd - kStart);
    g.setColour (juce::Colour (0xccd8d4c8));
    for (int i = 0; i < dots; ++i)
    {
        // The dots are spaced evenly over the same sweep as the knob. With dots = 5, they fall at
        // the start, the end and three quarters of the way between.
        const float t = kStart + (kEnd - kStart) * float (i) / float (dots - 1);
        const float d = std::max (0.04f * D, 1.8f);
        g.fillEllipse (cx + 0.475f * D * std::sin (t) - d / 2, cy - 0.475f * D * std::cos (t) - d / 2, d, d);
    }
    const float M = 0.82f * D;
    juce::Path body;
    body.addEllipse (cx - M / 2, cy - M / 2, M, M);
    // The blur radius and offset scale with the knob size but have floors, so small knobs still
    // get a visible shadow.
    juce::DropShadow (juce::Colour (0xb2000000), juce::roundToInt (std::max (0.41f * D * 0.22f, 4.0f)),
                      { juce::roundToInt (0.41f * D * 0.04f), juce::roundToInt (std::max (0.41f * D * 0.12f, 2.0f)) })
        .drawForPath (g, body);
    // The images are drawn at the skin's own body diameter, so k maps that diameter onto the body
    // size M.
    const float k = M / float (skin::kTsBodyDiameter);
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto& img = images[layer == 0 ? skin::tsBaseImage : skin::tsRingImage];
        // Moving the pivot to the origin first makes both scaling and rotation happen about the
        // pivot, which then lands at (cx, cy).
        g.drawImageTransformed (img, juce::AffineTransform::translation (float (-skin::kTsPivotX), float (-skin::kTsPivotY))
                                         .scaled (k)
                                         .rotated (layer == 0 ? 0.0f : a)
                                         .translated (cx, cy));
    }
}

void button (juce::Graphics& g, const panel::Box& b, const juce::String& text, bool on)
{
    // Inset by half a pixel so that the one-pixel outline falls on whole pixels.
    const auto r = rect (b).reduced (0.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xffffb653 : 0xff2c2d31), 0, r.getY(),
                                             juce::Colour (on ? 0xffe58124 : 0xff131416), 0, r.getBottom(), false));
    g.fillRoundedRectangle (r, std::min (0.25f * r.getHeight(), 5.0f));
    g.setColour (juce::Colour (on ? 0xff6e3a0e : 0xff4b4d53));
    g.drawRoundedRectangle (r, std::min (0.25f * r.getHeight(), 5.0f), 1.0f);
    g.setColour (juce::Colour (on ? 0xff1d1206 : 0xffd9d5cc));
    // The font size follows the button height but is held between 9.5 and 12.5. Text is inset 3
    // pixels on each side and kept to one line.
    g.setFont (juce::Font (juce::jlimit (9.5f, 12.5f, 0.46f * b.h), juce::Font::bold));
    g.drawFittedText (text, rect (b).toNearestInt().reduced (3, 0), juce::Justification::centred, 1);
}

void label (juce::Graphics& g, const panel::Box& b, const juce::String& text, juce::Colour c, float size)
{
    g.setColour (c);
    g.setFont (juce::Font (size, juce::Font::bold));
    g.drawText (text, rect (b), juce::Justification::centred);
}

void meter (juce::Graphics& g, const panel::Box& b, float needle)
{
    // The clip is reduced to the meter box only for this call. The saved state restores it on
    // return.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (rect (b).toNearestInt());
    // The scale's pivot sits below the box, 1.32 of its height down from the top, with a radius
    // just over the height. The clip therefore shows only the upper part of each arc.
    const float cx = float (b.centreX()), cy = b.y + 1.32f * b.h, R = 1.02f * b.h;
    const juce::Colour ink (0xff26231d), red (0xffb3261e);
    juce::Path scale;
    scale.addCentredArc (cx, cy, R, R, 0, -0.73861736f, 0.3578528f, true);
    g.setColour (ink);
    g.strokePath (scale, juce::PathStrokeType (1.6f));
    juce::Path zone;
    zone.addCentredArc (cx, cy, R + 3, R + 3, 0, 0.3578528f, 0.86044735f, true);
    g.setColour (red);
    g.strokePath (zone, juce::PathStrokeType (5.0f));
    for (int db : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        // Maps a dB mark to an angle: 10^((dB − 3) / 20) is scaled to ±0.8604 radians about 12
        // o'clock. At +3 dB the factor is 1, giving +0.8604, the end of the red zone. At 0 dB it
        // is about 0.708, giving 0.3579, where the black scale meets the red one.
        const float a = float (std::pow (10.0, (db - 3) / 20.0) * 1.720894694328308 - 0.860447347164154);
        g.setColour (db > 0 ? red : ink);
        g.drawLine (cx + R * std::sin (a), cy - R * std::cos (a), cx + (R + 9) * std::sin (a), cy - (R + 9) * std::cos (a), 1.4f);
        g.setFont (juce::Font (10.5f, juce::Font::bold));
        // Only −20 and +3 carry a sign; every other mark shows its magnitude.
        const juce::String t = db == -20 ? "-20" : db == 3 ? "+3" : juce::String (std::abs (db));
        g.drawText (t, juce::Rectangle<float> (28, 12).withCentre ({ cx + (R + 19) * std::sin (a), cy - (R + 19) * std::cos (a) }),
                    juce::Justification::centred);
    }
    g.setColour (ink.withAlpha (0.75f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("GAIN REDUCTION", juce::Rectangle<float> (float (b.x), float (b.bottom() - 37), float (b.w), 14.0f), juce::Justification::centred);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("VU", juce::Rectangle<float> (cx - 30, float (b.bottom() - 57), 60, 18), juce::Justification::centred);
    // The needle uses the same mapping as the marks, with needle 0 at the left end and 1 at the
    // right end.
    const float a = needle * 1.720894694328308f - 0.860447347164154f;
    g.setColour (ink);
    g.drawLine (cx + 0.42f * R * std::sin (a), cy - 0.42f * R * std::cos (a), cx + (R + 6) * std::sin (a), cy - (R + 6) * std::cos (a), 1.8f);
}

void fitted (juce::Graphics& g, const juce::Image& img, const panel::Box& area)
{
    // Scales the image to fit the area while keeping its proportions, then centres it. For
    // example, a 200 by 100 image in a 100 by 100 box gets k = 0.5 and is drawn 100 by 50, 25
    // pixels down from the top.
    const float k = std::min (float (area.w) / img.getWidth(), float (area.h) / img.getHeight());
    const float w = img.getWidth() * k, h = img.getHeight() * k;
    g.drawImageTransformed (img, juce::AffineTransform::scale (k).translated (float (area.centreX()) - w / 2,
                                                                              float (area.centreY()) - h / 2));
}
} // namespace

juce::Image panelPreview (const juce::Image* images, int percent)
{
    const float s = float (percent) / 100.0f;
    // The output size is rounded from the design size times the scale. Everything below draws in
    // design coordinates, and the added transform maps them onto this image.
    juce::Image out (juce::Image::RGB, juce::roundToInt (panel::kDesignWidth * s), juce::roundToInt (panel::kDesignHeight * s), true);
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (s));
    const auto& bg = images[skin::backgroundImage];
    // The background is stretched to the exact design size, whatever its own pixel size is.
    g.drawImageTransformed (bg, juce::AffineTransform::scale (float (panel::kDesignWidth) / bg.getWidth(),
                                                              float (panel::kDesignHeight) / bg.getHeight()));
    const juce::Colour text (0xffd8d4c8), dim (0xff6c7078);

    button (g, panel::kTitleBar, "KESTRA  OPTICAL COMPRESSOR", false);
    button (g, panel::kStereoButton, "STEREO", true);
    button (g, panel::kDualButton, "DUAL L/R", false);
    button (g, panel::kMidSideButton, "MID/SIDE", false);
    button (g, panel::kGrButton, "GR", true);
    button (g, panel::kPlus4Button, "+4", false);
    button (g, panel::kPlus10Button, "+10", false);
    button (g, panel::kBypassButton, "BYPASS", false);
    button (g, panel::kPresetMenu, "Factory default", false);
    button (g, panel::kAButton, "A", true);
    button (g, panel::kBButton, "B", false);
    button (g, panel::kCopyButton, "A > B", false);
    button (g, panel::kUndoButton, "UNDO", false);
    button (g, panel::kRedoButton, "REDO", false);
    button (g, panel::kSizeMenu, "100 %", false);
    button (g, panel::kMatchButton, "MATCH", false);

    for (int u = 0; u < 2; ++u)
    {
        const auto& unit = panel::kUnits[u];
        g.setColour (u == 0 ? text : dim);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (u == 0 ? "LEFT  -  KNOBS FOR BOTH CHANNELS" : "RIGHT  -  LINKED TO LEFT", rect (unit.title),
                    juce::Justification::centredLeft);
        // 0.7079 puts the left meter's needle on the 0 dB mark, where the red zone starts.
        meter (g, unit.vu, u == 0 ? 0.7079f : 0.45f);
        label (g, unit.gainLabel, "GAIN", text, 13.0f);
        label (g, unit.reductionLabel, "REDUCTION", text, 13.0f);
        mainKnob (g, images, unit.gainKnob, 0.5f);
        mainKnob (g, images, unit.reductionKnob, 0.3f);
        button (g, unit.compress, "COMPRESS", true);
        button (g, unit.limit, "LIMIT", false);
    }
    fitted (g, images[skin::plateImage], panel::kPlateArea);
    fitted (g, images[skin::logoImage], panel::kLogoArea);
    label (g, panel::kMixLabel, "MIX", text, 13.0f);
    mainKnob (g, images, panel::kMixKnob, 1.0f);
    g.setColour (dim);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("DRY", rect (panel::kDryWetArea), juce::Justification::centredLeft);
    g.drawText ("WET", rect (panel::kDryWetArea), juce::Justification::centredRight);

    button (g, panel::kSpectrumButton, "SPECTRUM", true);
    button (g, panel::kHistoryButton, "GR HISTORY", false);
    g.setColour (juce::Colour (0xff15171a));
    g.fillRoundedRectangle (rect (panel::kGraphArea), 4.0f);
    for (const auto& col : panel::kKeyColumns)
    {
        label (g, panel::keyTitleBounds (col), col.title, text.withAlpha (0.8f), 10.5f);
        for (int i = 0; i < col.count; ++i)
        {
            const auto b = panel::keyControlBounds (col, i);
            if (col.kind[i] == panel::KeyItem::knob)
            {
                label (g, panel::keyKnobLabelBounds (b), "FREQ", dim, 10.5f);
                // The box height is changed by the difference between the key-knob and main-knob
                // text-box heights, because mainKnob passes the main-knob height to rotaryArea.
                mainKnob (g, images, { b.x, b.y, b.w, b.h - panel::kKeyKnobTextBoxHeight + panel::kKnobTextBoxHeight }, 0.4f);
            }
            else
                button (g, b, col.kind[i] == panel::KeyItem::onButton ? "ON" : col.kind[i] == panel::KeyItem::combo ? "12 dB" : "LISTEN", i == 0);
        }
    }

    const char* captions[] = { "HIGH FREQ", "HIGH", "MID FREQ", "MID", "LOW FREQ", "LOW", "HIGH PASS", "LOW PASS" };
    const int dots[] = { 5, 11, 7, 11, 5, 11, 6, 6 };
    // Knob i is shown at value 0.1 × (i + 2), so the row steps from 0.2 upwards. captions and dots
    // are indexed by the same i.
    for (int i = 0; i < panel::kStripKnobCount; ++i)
    {
        label (g, panel::kStripKnobs[i].label, captions[i], text, 11.5f);
        tsKnob (g, images, panel::kStripKnobs[i].slider, 0.1f * float (i + 2), dots[i]);
    }
    const char* texts[] = { "ON", "EQ IN", "FILTER IN", "HI-Q", "PHASE" };
    // Only the first two strip buttons are drawn switched on.
    for (int i = 0; i < panel::kStripButtonCount; ++i)
        button (g, panel::kStripButtons[i], texts[i], i < 2);
    return out;
}

} // namespace skingen
