#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>

// The panel's look: main knobs drawn from the skin's ring and cap, the
// equaliser's knobs with skirt, knurled ring and scale dots, and the buttons
// and combo boxes drawn in code, the tooltips and the keyboard's focus ring.
// The look sets no colours of the panel's controls: the panel gives each
// control its colours. The menus that open from the panel take the palette's
// colours from the look.
//
// A slider's component property "ts" picks the knob style: 0 main knob,
// 1 continuous equaliser knob, 2 stepped equaliser knob. "tsScale" (1.0 by
// default) sizes an equaliser knob within its bounds.
class PanelLook : public juce::LookAndFeel_V4
{
public:
    PanelLook();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> pointer,
                                           juce::Rectangle<int> area) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The ring around the control that has the keyboard focus, in the
    // coordinates of the component drawing it.
    static void drawFocusRing (juce::Graphics&, juce::Rectangle<float> controlBounds);

    // The tooltip's font.
    static juce::Font tooltipFont();

    void drawTsKnob (juce::Graphics&, float x, float y, float width, float height, float sliderPos,
                     float startAngle, float endAngle, juce::Slider&);

    // The rotation centre of the equaliser knob images, in their pixels, and
    // the diameter of the knob body within them.
    static constexpr float kTsPivotX = 208.75f;
    static constexpr float kTsPivotY = 203.5f;
    static constexpr float kTsBodyPixels = 390.0f;

    // Pre-scaled copies are dropped wholesale once a cache holds more than
    // this many, so that a window resized through many scales stays small.
    static constexpr std::size_t kCacheLimit = 48;

    juce::Image knobImage, capImage, tsBaseImage, tsRingImage;

    // Pre-scaled copies of the equaliser knob images, by width + layer * 100000
    // (layer 0 the base, 1 the ring).
    std::map<std::int64_t, juce::Image> tsImageCache;
    // The same for the main knob's ring (layer 0) and cap (layer 1); the
    // ring's copy is square at the knob's size.
    std::map<std::int64_t, juce::Image> knobImageCache;
    // The equaliser knob body's drop shadow, by image size and body size.
    std::map<std::int64_t, juce::Image> tsShadowCache;

    // The copy of `image` that a cache holds for a target width of `width`
    // pixels (and height `height`, or the image's aspect when 0).
    static const juce::Image& cached (std::map<std::int64_t, juce::Image>& cache, const juce::Image& image,
                                      int layer, int width, int height = 0);

    // Downscales by averaging every source pixel the target pixel covers, so
    // that fine knurling does not alias; upscales with JUCE's resampler.
    static juce::Image resample (const juce::Image& source, int width, int height);
};
