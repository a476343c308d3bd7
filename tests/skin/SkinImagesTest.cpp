// The images' geometry as the editor relies on it: where the knobs turn,
// where the pointer points, that the meter windows sit behind the meters.

#include "SkinImageFixture.h"
#include "editor/PanelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool any (juce::Colour, int, int) { return true; }

bool isPointer (juce::Colour p)
{
    return p.getFloatAlpha() > 0.5f && p.getFloatRed() > 0.8f && p.getFloatGreen() > 0.8f && p.getFloatBlue() > 0.8f;
}

double luminance (juce::Colour p)
{
    return 0.2126 * p.getFloatRed() + 0.7152 * p.getFloatGreen() + 0.0722 * p.getFloatBlue();
}
} // namespace

TEST (SkinImages, KnobRingTurnsAboutTheImageCentre)
{
    const auto img = skinImage (skin::knobImage);
    ASSERT_TRUE (img.isValid());
    const auto c = alphaCentroid (img, any);
    EXPECT_NEAR (c.x, skin::kKnobPivotX, 0.02);
    EXPECT_NEAR (c.y, skin::kKnobPivotY, 0.02);

    // Half a turn about the centre maps the ring onto itself.
    int worst = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
        {
            const auto a = img.getPixelAt (x, y).getPixelARGB();
            const auto b = img.getPixelAt (img.getWidth() - 1 - x, img.getHeight() - 1 - y).getPixelARGB();
            worst = std::max ({ worst, std::abs (int (a.getAlpha()) - int (b.getAlpha())),
                                std::abs (int (a.getRed()) - int (b.getRed())) });
        }
    EXPECT_LE (worst, 4);   // the dither, which is not symmetric

    // Stretched to a square, the outline is round: its width and height
    // through the centre are in the image's proportions.
    auto extent = [&] (bool across)
    {
        double sum = 0;
        const int n = across ? img.getWidth() : img.getHeight();
        for (int i = 0; i < n; ++i)
            sum += (across ? img.getPixelAt (i, img.getHeight() / 2) : img.getPixelAt (img.getWidth() / 2, i)).getFloatAlpha();
        return sum / n;
    };
    EXPECT_NEAR (extent (true), extent (false), 0.01);
}

TEST (SkinImages, CapIsCentredAndLitFromAbove)
{
    const auto img = skinImage (skin::capImage);
    ASSERT_TRUE (img.isValid());
    const auto c = alphaCentroid (img, any);
    EXPECT_NEAR (c.x, 128.0, 0.02);
    EXPECT_NEAR (c.y, 128.0, 0.02);
    EXPECT_EQ (img.getPixelAt (128, 128).getAlpha(), 255);
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0);
    // The rim's chamfer catches the light at the top and is in shade below.
    EXPECT_GT (luminance (img.getPixelAt (128, 6)), luminance (img.getPixelAt (128, 249)) + 0.2);
}

TEST (SkinImages, EqualiserKnobBaseIsTheBodyAroundThePivot)
{
    const auto img = skinImage (skin::tsBaseImage);
    ASSERT_TRUE (img.isValid());
    const auto c = alphaCentroid (img, any);
    EXPECT_NEAR (c.x, skin::kTsPivotX, 0.02);
    EXPECT_NEAR (c.y, skin::kTsPivotY, 0.02);
    // Its area is that of the body's circle.
    const double radius = 0.5 * skin::kTsBodyDiameter;
    EXPECT_NEAR (c.weight / (juce::MathConstants<double>::pi * radius * radius), 1.0, 0.002);
}

TEST (SkinImages, EqualiserKnobRingHasItsPointerAboveThePivot)
{
    const auto img = skinImage (skin::tsRingImage);
    ASSERT_TRUE (img.isValid());
    // Beyond the grip the pointer stands alone: it is centred on the pivot.
    const double radius = 0.5 * skin::kTsBodyDiameter;
    const auto pointer = alphaCentroid (img, [&] (juce::Colour, int, int y) { return y + 0.5 < skin::kTsPivotY - 0.83 * radius; });
    ASSERT_GT (pointer.weight, 200.0);
    EXPECT_NEAR (pointer.x, skin::kTsPivotX, 0.02);

    // Every pointer pixel lies on the 12 o'clock radius, above the pivot.
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (isPointer (img.getPixelAt (x, y)))
            {
                ASSERT_LT (y + 0.5, skin::kTsPivotY - 0.4 * radius) << x << ", " << y;
                ASSERT_LT (std::abs (x + 0.5 - skin::kTsPivotX), 10.0) << x << ", " << y;
            }

    // Without its pointer the ring is centred on the pivot.
    const auto ring = alphaCentroid (img, [] (juce::Colour p, int x, int) {
        return ! isPointer (p) && std::abs (x + 0.5 - skin::kTsPivotX) > 12.0;
    });
    EXPECT_NEAR (ring.x, skin::kTsPivotX, 0.05);
    EXPECT_NEAR (ring.y, skin::kTsPivotY, 0.05);
}

TEST (SkinImages, BackgroundHasCreamWindowsExactlyBehindTheMeters)
{
    const auto img = skinImage (skin::backgroundImage);
    ASSERT_TRUE (img.isValid());
    const double sx = double (img.getWidth()) / panel::kDesignWidth, sy = double (img.getHeight()) / panel::kDesignHeight;

    for (const auto& unit : panel::kUnits)
    {
        const auto& vu = unit.vu;
        // Every pixel of the meter area, but for the rounded corners, is cream.
        int notCream = 0, inside = 0;
        for (int y = int (std::ceil (vu.y * sy)); y < int (std::floor (vu.bottom() * sy)); ++y)
            for (int x = int (std::ceil (vu.x * sx)); x < int (std::floor (vu.right() * sx)); ++x)
            {
                const bool corner = (x < vu.x * sx + 5 || x > vu.right() * sx - 6) && (y < vu.y * sy + 5 || y > vu.bottom() * sy - 6);
                if (corner)
                    continue;
                const auto p = img.getPixelAt (x, y);
                ++inside;
                if (! (luminance (p) > 0.4 && p.getRed() > p.getBlue() + 15))
                    ++notCream;
            }
        EXPECT_GT (inside, 50000);
        EXPECT_EQ (notCream, 0);

        // One design pixel outside, all round, the bezel is dark.
        for (int i = 0; i <= 100; ++i)
        {
            const double t = i / 100.0;
            const int xs[] = { int ((vu.x + t * vu.w) * sx), int ((vu.x + t * vu.w) * sx), int ((vu.x - 1.5) * sx), int ((vu.right() + 1.5) * sx) };
            const int ys[] = { int ((vu.y - 1.5) * sy), int ((vu.bottom() + 1.5) * sy), int ((vu.y + t * vu.h) * sy), int ((vu.y + t * vu.h) * sy) };
            for (int k = 0; k < 4; ++k)
                EXPECT_LT (luminance (img.getPixelAt (xs[k], ys[k])), 0.2) << xs[k] << ", " << ys[k];
        }
    }

    // The picture is opaque.
    for (int y = 0; y < img.getHeight(); y += 7)
        for (int x = 0; x < img.getWidth(); x += 7)
            ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 255);
}

TEST (SkinImages, PlateAndLogoAreCentredInTheirImages)
{
    // The panel fits each into its area and centres the image, so the
    // artwork has to be centred in it.
    for (int index : { int (skin::plateImage), int (skin::logoImage) })
    {
        const auto img = skinImage (index);
        ASSERT_TRUE (img.isValid());
        int left = img.getWidth(), right = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() > 128)
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }
        EXPECT_NEAR (0.5 * (left + right), 0.5 * img.getWidth(), 3.0) << skin::kImages[index].fileName;
    }
}

TEST (SkinImages, BackgroundFramesStandOnTheirDesignBounds)
{
    // Each section plate is lighter than the panel around it: just inside
    // its design bounds the face, just outside the darker panel or shadow.
    const auto img = skinImage (skin::backgroundImage);
    ASSERT_TRUE (img.isValid());
    const double sx = double (img.getWidth()) / panel::kDesignWidth, sy = double (img.getHeight()) / panel::kDesignHeight;
    auto lum = [&] (double designX, double designY) {
        return luminance (img.getPixelAt (int (designX * sx), int (designY * sy)));
    };
    const panel::Box frames[] = { panel::kHeaderFrame, panel::kUnits[0].frame, panel::kCentreFrame,
                                  panel::kUnits[1].frame, panel::kKeyPanel, panel::kStripFrame };
    for (const auto& f : frames)
    {
        // Probes a third of the way along each side, clear of the corners and
        // of anything drawn on the plate.
        const double mx = f.x + f.w / 3.0, my = f.y + f.h / 3.0;
        const double in = 2.0, out = 1.0;
        const double steps[4] = { lum (f.x + in, my) - lum (f.x - out, my), lum (f.right() - in, my) - lum (f.right() + out, my),
                                  lum (mx, f.y + in) - lum (mx, f.y - out), lum (mx, f.bottom() - in) - lum (mx, f.bottom() + out) };
        for (double step : steps)
            EXPECT_GT (step, 0.02) << f.x << ", " << f.y << ", " << f.w << ", " << f.h;
    }
}
