#include "Bevel.h"
#include "Images.h"
#include "Lettering.h"
#include "Noise.h"

#include "editor/SkinImages.h"

// The name plate and the maker's logo.
namespace skingen
{
namespace
{
constexpr int kSamples = 4;

const Rgba kCream = Rgba::hex (0xece5d2);
const Rgba kAmber = Rgba::hex (0xe0a030);

// Fits a path into a width, centred on (cx, cy).
juce::Path fitted (const juce::Path& p, float width, float cx, float cy)
{
    return centredOn (p, cx, cy, width / p.getBounds().getWidth());
}

void shadowOf (Canvas& c, const std::vector<float>& mask, float sigma, int dy, float opacity)
{
    const auto soft = blurred (mask, c.width(), c.height(), sigma);
    c.fillMask (soft, Rgba::hex (0x000000, opacity), 0, dy);
}

// Ink printed on metal or enamel, with a slightly brighter top edge.
void printInk (Canvas& c, const juce::Path& path, const Rgba& ink)
{
    const auto mask = rasterise (path, c.width(), c.height());
    c.fillMask (mask, Rgba::hex (0x000000, 0.45f), 0, 1);
    c.fillMask (mask, ink);
}
} // namespace

// The name plate: black enamel in a brushed-aluminium bezel with four rivets,
// the product name large, the product line below an amber rule.
Canvas makePlate()
{
    const auto& spec = skin::kImages[skin::plateImage];
    Canvas c (spec.width, spec.height);
    const RoundedBox outer { 12, 5, 288, 249, 16 };   // room for the shadow all round
    const RoundedBox enamel = outer.grown (-13);

    // Drop shadow of the whole plate.
    juce::Path outline;
    outline.addRoundedRectangle (float (outer.l), float (outer.t), float (outer.r - outer.l), float (outer.b - outer.t),
                                 float (outer.radius));
    shadowOf (c, rasterise (outline, c.width(), c.height()), 5.0f, 5, 0.6f);

    c.paint (kSamples, [&] (double x, double y)
    {
        const double d = outer.distance (x, y);
        const double alpha = coverage (d);
        if (alpha <= 0)
            return Rgba();
        const double de = enamel.distance (x, y);
        // Bezel: horizontally brushed aluminium, chamfered on both edges.
        double metal = 0.60 + 0.08 * (1.0 - y / c.height()) + 0.05 * brushed (x, y, 60.0, 41u);
        const double outerChamfer = smoothstep (-3.5, -0.5, d);
        metal += outerChamfer * 0.22 * outer.facingUp (x, y);
        const double innerChamfer = smoothstep (3.0, 0.5, de) * (de > -0.5 ? 1.0 : 0.0);
        metal -= innerChamfer * 0.22 * enamel.facingUp (x, y);
        Rgba bezel = Rgba::opaque (float (metal), float (metal * 0.995), float (metal * 0.985));
        // Enamel: deep black, a faint gloss towards the top.
        const double gloss = 0.035 * smoothstep (enamel.b, enamel.t, y) + 0.01 * fractalNoise (x / 40, y / 40, 43u, 3);
        const float e = float (0.055 + gloss);
        Rgba face = Rgba::opaque (e, e * 1.01f, e * 1.05f);
        const Rgba col = mix (bezel, face, float (coverage (de)));
        return col * float (alpha);
    });

    // Rivets in the bezel's corners.
    const double inset = 0.5 * (enamel.l - outer.l) + outer.l;
    const double rivetX[2] = { inset + 1, spec.width - inset - 1 };
    const double rivetY[2] = { outer.t + 6.5, outer.b - 6.5 };
    for (double rx : rivetX)
        for (double ry : rivetY)
            c.paint (kSamples, [&] (double x, double y)
            {
                const double dx = x - rx, dy = y - ry, d = std::sqrt (dx * dx + dy * dy);
                const double a = coverage (d - 4.2);
                if (a <= 0)
                    return Rgba();
                const double up = d > 1e-6 ? -dy / d : 0.0;
                const float v = float (0.70 + 0.25 * up * smoothstep (1.0, 4.2, d) - 0.25 * smoothstep (3.2, 4.2, d));
                return Rgba::opaque (v, v, v) * float (a);
            }, int (rx) - 6, int (ry) - 6, int (rx) + 7, int (ry) + 7);

    const float cx = float (0.5 * (enamel.l + enamel.r));
    printInk (c, fitted (textPath ("KESTRA", Face::bold, 80.0f, 0.06f), 206.0f, cx, 72.0f), kCream);
    juce::Path rule;
    rule.addRectangle (cx - 70.0f, 113.5f, 140.0f, 3.0f);
    printInk (c, rule, kAmber);
    const Rgba lineInk = Rgba::hex (0xcfc7b2);
    printInk (c, fitted (textPath ("OPTICAL", Face::bold, 40.0f, 0.16f), 150.0f, cx, 151.0f), lineInk);
    printInk (c, fitted (textPath ("COMPRESSOR", Face::bold, 40.0f, 0.10f), 196.0f, cx, 193.0f), lineInk);
    return c;
}

// The maker's logo: a round mark with a wave through it and the geometric
// wordmark VANTO, light on transparent, with a soft shadow.
Canvas makeLogo()
{
    const auto& spec = skin::kImages[skin::logoImage];
    Canvas c (spec.width, spec.height);
    const float top = 72.0f, bottom = 184.0f, capHeight = bottom - top, stroke = 26.0f;

    juce::Path marks;
    // The round mark.
    const float mx = 98.0f, my = 0.5f * (top + bottom), mr = 66.0f;
    juce::Path ring;
    ring.addEllipse (mx - mr, my - mr, 2 * mr, 2 * mr);
    juce::PathStrokeType (18.0f).createStrokedPath (marks, ring);
    juce::Path wave;
    for (int i = 0; i <= 64; ++i)
    {
        const float t = float (i) / 64.0f;
        const float x = mx - 0.62f * mr + t * 1.24f * mr;
        const float y = my - 0.30f * mr * std::sin (t * 2.0f * float (kPi));
        i == 0 ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
    }
    juce::Path waveStroke;
    juce::PathStrokeType (16.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (waveStroke, wave);
    marks.addPath (waveStroke);

    // The wordmark, drawn from strokes: V, a bar-less A, N, T, O.
    juce::Path letters;
    const float w = 0.80f * capHeight, gap = 24.0f;
    float x = 213.0f;
    auto strokeLine = [&] (std::initializer_list<juce::Point<float>> pts)
    {
        juce::Path p;
        bool first = true;
        for (auto pt : pts)
        {
            first ? p.startNewSubPath (pt) : p.lineTo (pt);
            first = false;
        }
        juce::Path s;
        juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
            .createStrokedPath (s, p);
        letters.addPath (s);
    };
    const float h2 = 0.5f * stroke;
    strokeLine ({ { x + h2, top }, { x + 0.5f * w, bottom }, { x + w - h2, top } });                 // V
    x += w + gap - 8.0f;
    strokeLine ({ { x + h2, bottom }, { x + 0.5f * w, top }, { x + w - h2, bottom } });              // A
    x += w + gap - 8.0f;
    strokeLine ({ { x + h2, bottom }, { x + h2, top }, { x + 0.86f * w - h2, bottom }, { x + 0.86f * w - h2, top } }); // N
    x += 0.86f * w + gap;
    strokeLine ({ { x, top + h2 }, { x + 0.84f * w, top + h2 } });                                  // T
    strokeLine ({ { x + 0.42f * w, top + h2 }, { x + 0.42f * w, bottom } });
    x += 0.84f * w + gap;
    juce::Path o;
    o.addEllipse (x + h2, top + h2, capHeight - stroke, capHeight - stroke);                      // O
    juce::Path os;
    juce::PathStrokeType (stroke).createStrokedPath (os, o);
    letters.addPath (os);

    auto letterMask = rasterise (letters, c.width(), c.height());
    // The strokes' mitred points are cut flat at the cap and base lines.
    for (int yy = 0; yy < c.height(); ++yy)
    {
        const float keep = float (clamp01 (std::min (yy + 0.5 - top + 0.5, bottom + 0.5 - (yy + 0.5))));
        for (int xx = 0; xx < c.width(); ++xx)
            letterMask[size_t (yy) * size_t (c.width()) + size_t (xx)] *= keep;
    }
    auto mask = rasterise (marks, c.width(), c.height());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = std::min (1.0f, mask[i] + letterMask[i]);

    c.fillMask (blurred (mask, c.width(), c.height(), 6.0f), Rgba::hex (0x000000, 0.55f), 0, 6);
    // Light ink, a little brighter at the top, the mark in amber.
    Canvas ink (c.width(), c.height());
    ink.paint (1, [&] (double, double y)
    {
        const float k = float (1.03 - 0.10 * smoothstep (top, bottom, y));
        return kCream.lit (k);
    });
    const auto markMask = rasterise (marks, c.width(), c.height());
    for (int yy = 0; yy < c.height(); ++yy)
        for (int xx = 0; xx < c.width(); ++xx)
        {
            const size_t i = size_t (yy) * size_t (c.width()) + size_t (xx);
            const Rgba col = markMask[i] > 0.0f && letterMask[i] <= 0.0f ? kAmber : ink.at (xx, yy);
            c.blend (xx, yy, col * mask[i]);
        }
    return c;
}

} // namespace skingen
