// The look's drawing, measured on single controls rendered to images.
#include "EditorRig.h"

#include "editor/Palette.h"

#include <cmath>

using namespace editor_test;

namespace
{
constexpr float kStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float kEnd = juce::MathConstants<float>::pi * 2.8f;

// Angle 0 points straight up and angles grow clockwise, because screen y grows downward; for
// example, a = π/2 gives (c.x + r, c.y).
juce::Point<float> onCircle (juce::Point<float> c, float r, float a)
{
    return { c.x + r * std::sin (a), c.y - r * std::cos (a) };
}

// Counts as the accent only when it is nearly opaque, so faded or anti-aliased arc edges are not
// mistaken for the arc itself.
bool isAccent (juce::Colour c)
{
    return c.getAlpha() > 200 && channelDistance (c, palette::kAccent) < 40;
}

// Light means at least partly opaque and bright enough to stand out from the dark panel, whatever
// its hue.
bool isLight (juce::Colour c)
{
    return c.getAlpha() > 80 && c.getBrightness() > 0.45f;
}

// One rotary knob with no text box, wearing the look; the destructor detaches the look before
// either member is torn down.
struct LookTest : ::testing::Test
{
    PanelLook look;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    LookTest() { slider.setLookAndFeel (&look); }
    ~LookTest() override { slider.setLookAndFeel (nullptr); }

    // The whole component, rendered at the given scale; at 2.0 the image has twice the pixels in
    // each direction.
    juce::Image draw (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    // In component coordinates; in images drawn at another scale, a pixel has to be divided by
    // that scale before it is compared with this.
    juce::Point<float> centre() const { return slider.getLocalBounds().toFloat().getCentre(); }
};
} // namespace

TEST_F (LookTest, ValueArcIsAbsentAtZeroAndDrawnFromJustAboveIt)
{
    slider.setBounds (0, 0, 90, 67);
    slider.setRange (0.0, 1.0);
    // Where the arc begins: radius 0.46 × 67 ≈ 30.8 px at kStart; a 7 × 7 pixel box around it is
    // searched for accent.
    const auto start = onCircle (centre(), 0.46f * 67.0f, kStart);
    // 0.002 must still draw nothing and 0.003 must draw, which pins the arc's threshold between
    // those two values.
    for (const auto& [value, drawn] : { std::pair { 0.0, false }, std::pair { 0.002, false }, std::pair { 0.003, true },
                                        std::pair { 1.0, true } })
    {
        slider.setValue (value, juce::dontSendNotification);
        const auto image = draw (slider);
        int accent = 0;
        for (int y = (int) start.y - 3; y <= (int) start.y + 3; ++y)
            for (int x = (int) start.x - 3; x <= (int) start.x + 3; ++x)
                accent += isAccent (image.getPixelAt (x, y)) ? 1 : 0;
        EXPECT_EQ (accent > 0, drawn) << value;
    }

    // Disabled, the arc fades to 40 % over the track.
    slider.setEnabled (false);
    // Straight left of the centre, at the arc's radius, is an angle of 1.5π, inside the sweep, so
    // the last value set (1.0) covers it with the arc.
    const auto faded = draw (slider).getPixelAt ((int) (centre().x - 0.46f * 67.0f), (int) centre().y);
    EXPECT_LE (channelDistance (faded, juce::Colour (0xff0a0b0d).interpolatedWith (palette::kAccent, 0.4f)), 4);
}

TEST_F (LookTest, ButtonsDrawGreyOrangeOrRedByStateAndOnColour)
{
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 80, 29);
    struct Case
    {
        juce::Colour onColour;
        bool on;
        juce::Colour centre;
    };
    // The middle of each vertical gradient.
    const Case cases[] {
        { palette::kAccent, false, juce::Colour (0xff2c2d31).interpolatedWith (juce::Colour (0xff131416), 0.5f) },
        { palette::kRed, false, juce::Colour (0xff2c2d31).interpolatedWith (juce::Colour (0xff131416), 0.5f) },
        { palette::kAccent, true, juce::Colour (0xffffb653).interpolatedWith (juce::Colour (0xffe58124), 0.5f) },
        { palette::kRed, true, juce::Colour (0xffe0483c).interpolatedWith (juce::Colour (0xffa8231a), 0.5f) },
    };
    for (const auto& c : cases)
    {
        button.setColour (juce::TextButton::buttonOnColourId, c.onColour);
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = draw (button);
        // (40, 14) is the middle of the 80 × 29 button, where the vertical gradient is halfway
        // between its two colours.
        EXPECT_LE (channelDistance (image.getPixelAt (40, 14), c.centre), 4) << c.on << " " << c.onColour.toString();
        // The left-edge colour depends only on the toggle state: the accent and red on-colours
        // expect the same edge.
        EXPECT_LE (channelDistance (image.getPixelAt (0, 14), juce::Colour (c.on ? 0xff6e3a0e : 0xff4b4d53)), 4);
    }
    button.setLookAndFeel (nullptr);
}

TEST_F (LookTest, ComboFontFollowsTheBoxHeight)
{
    juce::ComboBox box;
    // Three heights, from small to large, each with the font height in points that the look must
    // choose for it.
    for (const auto& [height, points] : { std::pair { 24, 12.0f }, std::pair { 40, 14.0f }, std::pair { 12, 10.0f } })
    {
        box.setSize (100, height);
        EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), points);
    }
}

// One dot per choice of a stepped knob, eleven and the - / + marks on a
// continuous one.
TEST_F (LookTest, EqualiserKnobsShowOneDotPerStep)
{
    slider.setBounds (0, 0, 76, 71);
    // The knob's 71 px height serves as the diameter for the dot ring at 0.475 d.
    const float d = 71.0f;
    // Each tuple holds a maximum, the "ts" style and the expected number of dots; style 2 steps by
    // 1, so 0..3 gives four choices and four dots.
    for (const auto& [maximum, style, dots] : { std::tuple { 3.0, 2, 4 }, std::tuple { 1.0, 2, 2 }, std::tuple { 6.0, 2, 7 },
                                                std::tuple { 5.0, 2, 6 }, std::tuple { 1.0, 1, 11 } })
    {
        slider.getProperties().set ("ts", style);
        slider.setRange (0.0, maximum, style == 2 ? 1.0 : 0.0);
        slider.setValue (0.0);
        const auto image = draw (slider);

        int runs = 0;
        // Starting from the sample at angle 0 and ending back at 2π lets a dot that straddles
        // twelve o'clock be counted once.
        bool previous = isLight (image.getPixelAt (juce::roundToInt (onCircle (centre(), 0.475f * d, 0.0f).x),
                                                   juce::roundToInt (onCircle (centre(), 0.475f * d, 0.0f).y)));
        // 2880 samples, eight per degree, so that no dot falls between two samples.
        for (int i = 1; i <= 2880; ++i)
        {
            const auto p = onCircle (centre(), 0.475f * d, juce::MathConstants<float>::twoPi * (float) i / 2880.0f);
            // Subtracting 0.5 before rounding picks the pixel that contains the point, since pixel
            // centres sit at +0.5.
            const bool light = isLight (image.getPixelAt (juce::roundToInt (p.x - 0.5f), juce::roundToInt (p.y - 0.5f)));
            runs += light && ! previous ? 1 : 0;
            previous = light;
        }
        EXPECT_EQ (runs, dots) << "range 0.." << maximum;

        // Looks at a 7 × 7 box set off from a point just outside the ring, left of the start or
        // right of the end; more than two light pixels count as a mark.
        auto marked = [&] (float angle, float dx) {
            const auto corner = onCircle (centre(), 0.47f * d, angle).translated (dx, -2.0f);
            // The middle of the box: the last dot of the scale touches its corner.
            int light = 0;
            for (int y = 3; y < 10; ++y)
                for (int x = 3; x < 10; ++x)
                    light += isLight (image.getPixelAt ((int) corner.x + x, (int) corner.y + y)) ? 1 : 0;
            return light > 2;
        };
        EXPECT_EQ (marked (kStart, -13.0f), style == 1);
        EXPECT_EQ (marked (kEnd, 1.0f), style == 1);
    }
}

// The ring's pointer mark turns about the image's pivot, at 100 % and 200 %.
TEST_F (LookTest, EqualiserRingTurnsAboutItsPivot)
{
    juce::Image ring (juce::Image::ARGB, 418, 408, true);
    {
        juce::Graphics g (ring);
        g.setColour (juce::Colours::white);
        // A white 14 px square, 150 px above (208.75, 203.5), stands in for the pointer mark, so
        // the ring's pixels locate it.
        g.fillRect (juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ 208.75f, 203.5f - 150.0f }));
    }
    look.tsRingImage = ring;
    // With no base image, only the ring's mark is drawn inside the 28 px radius.
    look.tsBaseImage = {};
    slider.setBounds (0, 0, 76, 71);
    slider.getProperties().set ("ts", 1);
    slider.setRange (0.0, 1.0);

    // The expected radius is 150 × m / 390, about 22.4 px for m ≈ 58.2.
    const float m = 0.82f * 71.0f;
    for (float scale : { 1.0f, 2.0f })
        for (double value : { 0.0, 0.3, 0.5, 1.0 })
        {
            slider.setValue (value);
            const auto image = draw (slider, scale);
            double sx = 0, sy = 0, sw = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const juce::Point<float> p ((x + 0.5f) / scale, (y + 0.5f) / scale);
                    if (p.getDistanceFrom (centre()) > 28.0f)
                        continue; // the scale's dots lie further out
                    const auto c = image.getPixelAt (x, y);
                    // Brightness times alpha, used as a weight, gives the centroid of the drawn
                    // mark.
                    const double w = c.getFloatAlpha() * c.getBrightness();
                    sx += w * p.x, sy += w * p.y, sw += w;
                }
            ASSERT_GT (sw, 0.0);
            // The value maps linearly across the sweep; 0.5 gives 2π, straight up, at (cx, cy −
            // 22.4).
            const auto expected = onCircle (centre(), 150.0f * m / 390.0f, kStart + (float) value * (kEnd - kStart));
            EXPECT_NEAR (sx / sw, expected.x, 0.35) << scale << " " << value;
            EXPECT_NEAR (sy / sw, expected.y, 0.35) << scale << " " << value;
        }
}

// Two copies per width; past 48 entries a new one clears the cache first.
TEST_F (LookTest, ImageCacheClearsWhenANewEntryWouldMakeFifty)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    std::map<std::int64_t, juce::Image> cache;
    // 24 widths × 2 layers make 48 entries.
    for (int w = 1; w <= 24; ++w)
        for (int layer = 0; layer < 2; ++layer)
            PanelLook::cached (cache, image, layer, w);
    EXPECT_EQ (cache.size(), 48u);
    EXPECT_EQ (PanelLook::cached (cache, image, 0, 25).getWidth(), 25);
    EXPECT_EQ (cache.size(), 49u);
    PanelLook::cached (cache, image, 1, 3); // present: drawn without clearing
    EXPECT_EQ (cache.size(), 49u);
    // A new key with 49 entries present clears the cache first, leaving only this one; the 40 × 40
    // source comes back 25 × 25.
    EXPECT_EQ (PanelLook::cached (cache, image, 1, 25).getHeight(), 25);
    EXPECT_EQ (cache.size(), 1u);
    // Layer 1 at width 25 is stored under the key 100025.
    EXPECT_EQ (cache.count (25 + 100000), 1u);
}

// Downscaling averages: a fine checkerboard becomes an even grey instead of
// aliasing into stripes, and a flat colour stays exactly itself.
TEST_F (LookTest, ResamplingAveragesInsteadOfAliasing)
{
    juce::Image checker (juce::Image::ARGB, 418, 408, true), flat (juce::Image::ARGB, 418, 408, true);
    for (int y = 0; y < 408; ++y)
        for (int x = 0; x < 418; ++x)
        {
            // An alternating one-pixel checkerboard, whose average per channel is 127.5.
            checker.setPixelAt (x, y, ((x + y) & 1) ? juce::Colours::white : juce::Colours::black);
            flat.setPixelAt (x, y, juce::Colour (0xff806040));
        }
    const auto small = PanelLook::resample (checker, 61, 60);
    const auto plain = PanelLook::resample (flat, 61, 60);
    ASSERT_EQ (small.getWidth(), 61);
    ASSERT_EQ (small.getHeight(), 60);
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 61; x += 5)
        {
            // Sampled every 7th row and 5th column, each pixel must sit near mid-grey; stripes
            // would sit near 0 or 255.
            EXPECT_NEAR (small.getPixelAt (x, y).getRed(), 128, 12) << x << "," << y;
            EXPECT_LE (channelDistance (plain.getPixelAt (x, y), juce::Colour (0xff806040)), 1);
        }
}
