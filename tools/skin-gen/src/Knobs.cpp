#include "Images.h"
#include "Noise.h"
#include "Shapes.h"

#include "editor/SkinImages.h"

// The knob images. The parts that turn with the value (the main knob ring
// and the equaliser knob ring) are shaded without a light direction, so that
// turning them moves no highlight; the caps and the equaliser knob's skirt
// stay put and are lit from above like the panel.
namespace skingen
{
namespace
{
constexpr int kSamples = 5;   // n x n samples per pixel

// Spun aluminium as seen from above: concentric tool marks, a soft sheen
// that fans out from the centre towards the light, and a chamfered rim.
// rho is the radius relative to the cap's rim, theta the angle clockwise
// from 12 o'clock; ringSeed varies the tool marks between parts.
Rgba spunMetal (double rho, double theta, double grooveScale, uint32_t ringSeed)
{
    const double marks = 0.55 * valueNoise (rho * grooveScale, 0.5, ringSeed)
                         + 0.30 * valueNoise (rho * grooveScale * 3.1, 7.5, ringSeed + 1)
                         + 0.15 * valueNoise (rho * grooveScale * 0.23, 3.5, ringSeed + 2);
    // The sheen of a spun surface: a bright streak through the centre towards
    // the light (a little left of the top) and its twin opposite, a weaker
    // pair across them, all fading in from the centre.
    auto lobe = [] (double a, double width)
    {
        const double d = std::remainder (a, kPi);
        return std::exp (-0.5 * d * d / (width * width));
    };
    const double light = theta + 0.45;
    const double fade = smoothstep (0.0, 0.7, rho);
    const double sheen = fade * (0.30 * lobe (light, 0.30) + 0.07 * lobe (light + 0.5 * kPi, 0.45));
    // Slightly domed: brighter towards the top, a soft glow in the middle.
    const double dome = 0.07 * std::cos (theta) * rho + 0.06 * (1.0 - rho * rho);
    double v = 0.46 + dome + sheen + 0.07 * marks * (0.6 + 0.4 * fade);
    // Chamfer at the rim: lit at the top, in shade at the bottom.
    const double bevel = smoothstep (0.90, 0.975, rho);
    v = v * (1.0 - bevel) + bevel * (0.52 + 0.36 * std::cos (theta));
    v *= 1.0 - 0.6 * smoothstep (0.975, 1.0, rho);           // dark lip where it meets the ring
    const float f = float (std::clamp (v, 0.0, 1.0));
    return Rgba::opaque (f * 0.985f, f * 0.99f, f);            // a touch cool, like aluminium
}

// Knurled grip: brightness profile of n ridges around the circle, 1 on a
// ridge top and low in a groove, with a flat land between.
double knurl (double theta, int n)
{
    const double t = triangle (theta / (2.0 * kPi) * n);
    return smoothstep (0.12, 0.88, t);
}

Rgba withAlpha (const Rgba& opaque, double alpha)
{
    return opaque * float (clamp01 (alpha));
}
} // namespace

// Main knob ring: a dark grip ring with fine knurls around its edge. It is
// drawn on an ellipse of the image's proportions (256 x 253) about the image
// centre, as the editor stretches the image to a square before turning it.
Canvas makeKnobRing()
{
    const auto& spec = skin::kImages[skin::knobImage];
    Canvas c (spec.width, spec.height);
    const double cx = skin::kKnobPivotX, cy = skin::kKnobPivotY;
    const double px = 1.0 / cx;                     // one pixel in normalised radius
    c.paint (kSamples, [&] (double x, double y)
    {
        const double u = (x - cx) / cx, v = (y - cy) / cy;
        const double rho = std::sqrt (u * u + v * v);
        const double theta = std::atan2 (u, -v);
        const int teeth = 44;
        const double k = knurl (theta, teeth);
        const double edge = 0.962 + 0.018 * k;                  // the knurls show in the outline
        const double alpha = coverage ((rho - edge) / px);
        if (alpha <= 0)
            return Rgba();

        // Top face: dark satin, a soft cone from the cap outwards, with a
        // narrow polished edge before the knurled band.
        double face = 0.15 + 0.04 * smoothstep (0.66, 0.83, rho);
        face += 0.012 * valueNoise (rho * 260.0, 1.5, 3u);       // turned finish
        face += 0.12 * std::exp (-std::pow ((rho - 0.838) / 0.008, 2.0));
        // A groove where the face meets the knurled band.
        face *= 1.0 - 0.55 * std::exp (-std::pow ((rho - 0.856) / 0.008, 2.0));
        // The knurled band falls away towards the outside.
        const double band = smoothstep (0.858, 0.87, rho);
        const double fall = 1.0 - 0.5 * smoothstep (0.89, 0.98, rho);
        const double grip = (0.09 + 0.22 * k) * fall;
        double value = face * (1 - band) + grip * band;
        // Shade near the cap, which stands above the ring.
        value *= 1.0 - 0.5 * std::exp (-std::pow ((rho - 0.66) / 0.05, 2.0)) * (rho > 0.66 ? 1.0 : 0.0);
        const float f = float (value);
        return withAlpha (Rgba::opaque (f * 0.96f, f * 0.98f, f * 1.04f), alpha);
    });
    return c;
}

// Main knob cap: spun aluminium, never turned, lit from above.
Canvas makeKnobCap()
{
    const auto& spec = skin::kImages[skin::capImage];
    Canvas c (spec.width, spec.height);
    const double cx = 0.5 * spec.width, cy = 0.5 * spec.height;
    const double rim = 0.5 * spec.width - 3.0;
    c.paint (kSamples, [&] (double x, double y)
    {
        const double dx = x - cx, dy = y - cy;
        const double d = std::sqrt (dx * dx + dy * dy);
        const double alpha = coverage (d - rim);
        if (alpha <= 0)
            return Rgba();
        return withAlpha (spunMetal (d / rim, std::atan2 (dx, -dy), 140.0, 21u), alpha);
    });
    return c;
}

// Equaliser knob skirt and centre, never turned: a dark anodised skirt with
// a bright chamfer, and a spun-aluminium centre cap.
Canvas makeTsBase()
{
    const auto& spec = skin::kImages[skin::tsBaseImage];
    Canvas c (spec.width, spec.height);
    const double R = 0.5 * skin::kTsBodyDiameter;
    c.paint (kSamples, [&] (double x, double y)
    {
        const double dx = x - skin::kTsPivotX, dy = y - skin::kTsPivotY;
        const double d = std::sqrt (dx * dx + dy * dy);
        const double rho = d / R;
        const double alpha = coverage (d - R);
        if (alpha <= 0)
            return Rgba();
        const double theta = std::atan2 (dx, -dy);
        const double up = std::cos (theta);        // 1 at the top, -1 at the bottom

        if (rho < 0.47)
        {
            const double capAlpha = coverage (d - 0.46 * R);
            Rgba cap = spunMetal (rho / 0.46, theta, 150.0, 33u);
            // The cap sits in a shallow well: a dark ring around it.
            const double well = 0.09 + 0.02 * up;
            return mix (Rgba::opaque (float (well), float (well), float (well * 1.05)), cap, float (capAlpha));
        }
        // Skirt: a shallow cone, lit from above, with turned tool marks.
        double v = 0.17 + 0.05 * up * smoothstep (0.5, 0.95, rho);
        v += 0.015 * valueNoise (rho * 420.0, 2.5, 5u);
        // Shade under the ring and a crisp chamfer at the rim.
        v *= 1.0 - 0.35 * std::exp (-std::pow ((rho - 0.80) / 0.035, 2.0));
        const double chamfer = smoothstep (0.955, 0.975, rho);
        v = v * (1 - chamfer) + chamfer * (0.20 + 0.22 * up);
        v *= 1.0 - 0.5 * smoothstep (0.99, 1.0, rho);
        const float f = float (v);
        return withAlpha (Rgba::opaque (f * 0.95f, f * 0.98f, f * 1.05f), alpha);
    });
    return c;
}

// Equaliser knob ring: black knurled grip with a white pointer at 12 o'clock.
Canvas makeTsRing()
{
    const auto& spec = skin::kImages[skin::tsRingImage];
    Canvas c (spec.width, spec.height);
    const double R = 0.5 * skin::kTsBodyDiameter;
    const double inner = 0.49 * R;
    const double pointerHalfWidth = 6.5;
    const double pointerTop = 0.90 * R, pointerBottom = 0.555 * R;
    c.paint (kSamples, [&] (double x, double y)
    {
        const double dx = x - skin::kTsPivotX, dy = y - skin::kTsPivotY;
        const double d = std::sqrt (dx * dx + dy * dy);
        const double rho = d / R;
        const double theta = std::atan2 (dx, -dy);
        const double k = knurl (theta, 40);
        const double outer = (0.788 + 0.009 * k) * R;
        const double ringAlpha = coverage (d - outer) * coverage (inner - d);

        Rgba out;
        if (ringAlpha > 0)
        {
            // Rounded top face inside, knurled band outside.
            const double face = 0.10 + 0.05 * std::sin (kPi * clamp01 ((rho - 0.49) / 0.15));
            const double band = smoothstep (0.635, 0.65, rho);
            const double grip = (0.06 + 0.15 * k) * (1.0 - 0.5 * smoothstep (0.68, 0.80, rho));
            double v = face * (1 - band) + grip * band;
            v *= 1.0 - 0.5 * std::exp (-std::pow ((rho - 0.642) / 0.008, 2.0));
            const float f = float (v);
            out = withAlpha (Rgba::opaque (f * 0.96f, f * 0.98f, f * 1.04f), ringAlpha);
        }
        // The pointer: a white bar with rounded ends along the 12 o'clock radius.
        const double along = std::clamp (-dy, pointerBottom, pointerTop);
        const double pd = std::sqrt (dx * dx + (-dy - along) * (-dy - along)) - pointerHalfWidth;
        const double pointerAlpha = coverage (pd);
        if (pointerAlpha > 0)
        {
            const float shade = float (0.93 + 0.05 * smoothstep (pointerBottom, pointerTop, -dy));
            out = withAlpha (Rgba::opaque (0.965f * shade, 0.955f * shade, 0.925f * shade), pointerAlpha).over (out);
        }
        return out;
    });
    return c;
}

} // namespace skingen
