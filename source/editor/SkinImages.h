#pragma once

// The skin's seven images: resource names, file names and pixel sizes, and
// the points about which the editor places and turns the knob images.
// Plain C++ with no JUCE types: the skin generator and its tests include it.

namespace skin
{

struct ImageSpec
{
    const char* resourceName;
    const char* fileName;
    int width;
    int height;
};

enum ImageIndex
{
    knobImage,
    capImage,
    plateImage,
    logoImage,
    backgroundImage,
    tsBaseImage,
    tsRingImage,
    imageCount
};

// In this order the images make up the OcSkin resource namespace.
constexpr ImageSpec kImages[imageCount] = {
    { "knob_png", "knob.png", 256, 253 },
    { "cap_png", "cap.png", 256, 256 },
    { "plate_png", "plate.png", 300, 271 },
    { "vanto_logo_png", "vanto_logo.png", 760, 256 },
    { "bg_tessel_png", "bg_tessel.png", 2000, 1779 },
    { "ts_knob_base_png", "ts_knob_base.png", 418, 408 },
    { "ts_knob_ring_png", "ts_knob_ring.png", 418, 408 },
};

// The main knob ring turns about its image centre; the editor scales the
// image to a square, so its artwork is drawn on an ellipse with the image's
// proportions, which becomes a circle on screen.
constexpr double kKnobPivotX = 0.5 * 256;
constexpr double kKnobPivotY = 0.5 * 253;

// The equaliser knob's base and ring share this pivot pixel; the knob body
// is kTsBodyDiameter image pixels across, which the editor scales to the
// body diameter it draws.
constexpr double kTsPivotX = 208.75;
constexpr double kTsPivotY = 203.5;
constexpr double kTsBodyDiameter = 390.0;

} // namespace skin
