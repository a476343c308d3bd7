#include "Bevel.h"
#include "Images.h"
#include "Lettering.h"
#include "Noise.h"

#include "editor/PanelGeometry.h"
#include "editor/SkinImages.h"

// The panel background: a graphite panel carrying raised section plates for
// the header, the two channel units, the centre column and the key section,
// two backlit cream meter windows in recessed bezels, the key section's
// caption, graph bezel and column dividers, and the equaliser strip as a
// module of its own with its brand mark. Every position comes from the
// panel's design geometry, scaled to the picture.
namespace skingen
{
namespace
{
const auto& kSpec = skin::kImages[skin::backgroundImage];
const double kSx = double (kSpec.width) / panel::kDesignWidth;
const double kSy = double (kSpec.height) / panel::kDesignHeight;

double X (double x) { return x * kSx; }
double Y (double y) { return y * kSy; }

RoundedBox imageBox (const panel::Box& b, double radius)
{
    return { X (b.x), Y (b.y), X (b.right()), Y (b.bottom()), radius * kSx };
}

// Painted only within the box's bounds grown by a margin (image pixels).
template <typename Shade>
void paintAround (Canvas& c, const RoundedBox& box, double margin, int samples, Shade&& shade)
{
    c.paint (samples, shade, int (std::floor (box.l - margin)), int (std::floor (box.t - margin)),
             int (std::ceil (box.r + margin)) + 1, int (std::ceil (box.b + margin)) + 1);
}

const Rgba kLegend = Rgba::hex (0x8d919a);      // printed legends on graphite
const Rgba kCaption = Rgba::hex (0xd8d4c8);     // printed captions, as the panel's own text

// The bare panel: graphite with a faint horizontal grain, lit from above.
void paintPanel (Canvas& c)
{
    c.paint (1, [&] (double x, double y)
    {
        const double t = y / c.height();
        double v = 0.118 - 0.030 * t;
        v += 0.0045 * brushed (x, y, 90.0, 1u) + 0.003 * valueNoise (x * 0.7, y * 0.7, 2u);
        const double ex = std::min (x, c.width() - x) / c.width(), ey = std::min (y, c.height() - y) / c.height();
        v *= 1.0 - 0.10 * (1.0 - smoothstep (0.0, 0.06, std::min (ex, ey)));
        const float f = float (v);
        return Rgba::opaque (f * 0.93f, f * 0.99f, f * 1.08f);
    });
}

// A soft shadow under a raised shape, from its distance field.
void paintShadow (Canvas& c, const RoundedBox& box, double offsetY, double softness, float opacity)
{
    paintAround (c, box, softness + offsetY + 2, 1, [&] (double x, double y)
    {
        const double d = box.distance (x, y - offsetY);
        const double a = 1.0 - smoothstep (-softness * 0.5, softness, d);
        return Rgba::hex (0x000000, float (opacity * a));
    });
}

// A raised section plate: a satin face a little lighter than the panel,
// a chamfer lit from above and a dark edge all round.
void paintPlate (Canvas& c, const RoundedBox& box, uint32_t tint, double lightness)
{
    paintShadow (c, box, Y (2.0), X (6.0), 0.55f);
    const Rgba base = Rgba::hex (tint);
    const double chamfer = X (1.6);
    paintAround (c, box, 2, 1, [&] (double x, double y)
    {
        const double d = box.distance (x, y);
        const double a = coverage (d);
        if (a <= 0)
            return Rgba();
        const double t = (y - box.t) / (box.b - box.t);
        double v = lightness * (1.06 - 0.12 * t);
        v += 0.012 * brushed (x, y, 70.0, 5u) + 0.006 * valueNoise (x * 0.5, y * 0.5, 6u);
        const double edge = smoothstep (-chamfer, 0.0, d);
        v += edge * 0.55 * box.facingUp (x, y) * lightness;
        v *= 1.0 - 0.45 * smoothstep (-1.2, 0.0, d);            // the dark lip of the edge
        return base.lit (float (v)) * float (a);
    });
}

// A thin line engraved into the surface, along x or along y: a dark cut
// with a lit lip on its lower or right side.
void paintGroove (Canvas& c, double designX0, double designY0, double designX1, double designY1)
{
    const double w = std::max (X (0.55), 1.0), lipWidth = X (0.55);
    const bool across = designY0 == designY1;
    const double x0 = X (designX0), y0 = Y (designY0), x1 = X (designX1), y1 = Y (designY1);
    const RoundedBox cut = across ? RoundedBox { x0, y0 - w, x1, y1 + w, w } : RoundedBox { x0 - w, y0, x1 + w, y1, w };
    const RoundedBox lip = across ? RoundedBox { x0, y0 + w, x1, y1 + w + lipWidth, lipWidth }
                                  : RoundedBox { x0 + w, y0, x1 + w + lipWidth, y1, lipWidth };
    const float lipAlpha = across ? 0.055f : 0.04f;
    paintAround (c, lip, 2, 1, [&] (double x, double y)
    {
        return Rgba::hex (0xffffff, float (lipAlpha * coverage (lip.distance (x, y))));
    });
    paintAround (c, cut, 2, 1, [&] (double x, double y)
    {
        return Rgba::hex (0x000000, float (0.55 * coverage (cut.distance (x, y))));
    });
}

void paintHorizontalGroove (Canvas& c, double designY, double designX0, double designX1)
{
    paintGroove (c, designX0, designY, designX1, designY);
}

void paintVerticalGroove (Canvas& c, double designX, double designY0, double designY1)
{
    paintGroove (c, designX, designY0, designX, designY1);
}

// A cream meter window behind a VU meter: a recessed dark bezel and a
// backlit face that fills the meter area exactly.
void paintMeterWindow (Canvas& c, const panel::Box& area)
{
    const RoundedBox face = imageBox (area, 2.0);
    const RoundedBox bezel = imageBox (area.expanded (7), 8.0);
    paintShadow (c, bezel, Y (1.0), X (3.0), 0.5f);
    // Bezel: black satin; its rim catches the light at the top, the walls of
    // the opening are in shade at the top and lit at the bottom.
    paintAround (c, bezel, 2, 1, [&] (double x, double y)
    {
        const double d = bezel.distance (x, y);
        const double a = coverage (d);
        if (a <= 0)
            return Rgba();
        const double df = face.distance (x, y);
        double v = 0.075 + 0.02 * (1.0 - (y - bezel.t) / (bezel.b - bezel.t));
        v += smoothstep (-X (1.5), 0.0, d) * 0.16 * bezel.facingUp (x, y);
        const double wall = smoothstep (X (3.0), 0.0, df);
        v += wall * (-0.10 * face.facingUp (x, y) - 0.02);
        v *= 1.0 - 0.4 * smoothstep (-1.2, 0.0, d);
        const float f = float (std::max (v, 0.0));
        return Rgba::opaque (f, f * 1.01f, f * 1.04f) * float (a);
    });
    // Face: warm cream paper lit from behind and below, in the shade of the
    // bezel along its top edge.
    const double cx = 0.5 * (face.l + face.r), w = face.r - face.l, h = face.b - face.t;
    paintAround (c, face, 2, 1, [&] (double x, double y)
    {
        const double a = coverage (face.distance (x, y));
        if (a <= 0)
            return Rgba();
        const double u = (x - cx) / (0.5 * w), v = (y - face.t) / h;
        double glow = 1.0 - 0.085 * u * u - 0.05 * (1.0 - v) * (1.0 - v);
        glow += 0.006 * fractalNoise (x / 6.0, y / 6.0, 9u, 3);
        const double top = y - face.t, side = std::min (x - face.l, face.r - x), bottom = face.b - y;
        glow *= 1.0 - 0.30 * std::exp (-top / Y (3.5)) - 0.16 * std::exp (-side / X (2.5)) - 0.08 * std::exp (-bottom / Y (2.0));
        const Rgba paper = Rgba::hex (0xf1e6c6);
        return paper.lit (float (glow)) * float (a);
    });
}

// A round screw head with a cross slot, sunk in a countersink.
void paintScrew (Canvas& c, double designX, double designY, double slotAngle)
{
    const double cx = X (designX), cy = Y (designY), r = X (4.6);
    c.paint (4, [&] (double x, double y)
    {
        const double dx = x - cx, dy = y - cy, d = std::sqrt (dx * dx + dy * dy);
        const double sink = coverage (d - r - X (1.2));
        if (sink <= 0)
            return Rgba();
        const double up = d > 1e-6 ? -dy / d : 0.0;
        Rgba col = Rgba::hex (0x000000, float (0.55 * sink));
        const double head = coverage (d - r);
        if (head > 0)
        {
            double v = 0.50 + 0.20 * up * smoothstep (0.2 * r, r, d) + 0.10 * (1.0 - d / r);
            v *= 1.0 - 0.35 * smoothstep (0.82 * r, r, d);
            // The cross slot, turned by the screw's angle.
            const double ca = std::cos (slotAngle), sa = std::sin (slotAngle);
            const double px = dx * ca + dy * sa, py = -dx * sa + dy * ca;
            const double slotW = 0.16 * r, slotL = 0.72 * r;
            const double s1 = std::max (std::abs (px) - slotL, std::abs (py) - slotW);
            const double s2 = std::max (std::abs (py) - slotL, std::abs (px) - slotW);
            const double slot = coverage (std::min (s1, s2));
            v = v * (1.0 - slot) + 0.10 * slot;
            const float f = float (v);
            col = Rgba::opaque (f, f, f * 1.02f) * float (head) + col * float (1.0 - head);
        }
        return col;
    }, int (cx - r - 6), int (cy - r - 6), int (cx + r + 7), int (cy + r + 7));
}

// Legends are printed: flat ink with a hint of shadow beneath.
void printText (Canvas& c, const juce::String& text, Face face, double designHeight, double tracking,
                double designX, double designY, const Rgba& ink, juce::Justification just = juce::Justification::centred)
{
    auto path = textPath (text, face, float (Y (designHeight)), float (tracking));
    const auto b = path.getBounds();
    double x = X (designX) - b.getCentreX();
    if (just.testFlags (juce::Justification::left))
        x = X (designX) - b.getX();
    else if (just.testFlags (juce::Justification::right))
        x = X (designX) - b.getRight();
    path.applyTransform (juce::AffineTransform::translation (float (x), float (Y (designY) - b.getCentreY())));
    const auto mask = rasterise (path, c.width(), c.height());
    c.fillMask (mask, Rgba::hex (0x000000, 0.5f), 0, 2);
    c.fillMask (mask, ink);
}

void paintHeader (Canvas& c)
{
    paintPlate (c, imageBox (panel::kHeaderFrame, 7.0), 0xeef3fb, 0.150);
    const double y = panel::kTitleBar.centreY();
    paintScrew (c, 0.5 * (panel::kHeaderFrame.x + panel::kTitleBar.x), y, 0.35);
    paintScrew (c, 0.5 * (panel::kHeaderFrame.right() + panel::kTitleBar.right()), y, 1.1);
    const auto& cap = panel::kModeRowCaption;
    printText (c, "CHANNELS", Face::bold, 10.0, 0.12, cap.right(), cap.centreY(), kLegend, juce::Justification::right);
}

void paintUnits (Canvas& c)
{
    for (const auto& unit : panel::kUnits)
    {
        paintPlate (c, imageBox (unit.frame, 7.0), 0xeef3fb, 0.150);
        paintMeterWindow (c, unit.vu);
    }
    paintPlate (c, imageBox (panel::kCentreFrame, 7.0), 0xeef3fb, 0.138);
}

void paintKeySection (Canvas& c)
{
    paintPlate (c, imageBox (panel::kKeyPanel, 7.0), 0xeef3fb, 0.150);
    const auto& cap = panel::kKeyCaption;
    printText (c, "KEY FILTER", Face::bold, 13.5, 0.10, cap.x, cap.centreY(), kCaption, juce::Justification::left);
    printText (c, "SIDE-CHAIN", Face::bold, 9.5, 0.14, cap.x + 92, cap.centreY() + 0.5, kLegend, juce::Justification::left);

    // The graph sits in a recessed bezel.
    const RoundedBox well = imageBox (panel::kGraphArea.expanded (3), 6.0);
    const RoundedBox screen = imageBox (panel::kGraphArea, 4.0);
    paintAround (c, well, 2, 1, [&] (double x, double y)
    {
        const double a = coverage (well.distance (x, y));
        if (a <= 0)
            return Rgba();
        const double ds = screen.distance (x, y);
        double v = 0.06 - 0.05 * screen.facingUp (x, y) * smoothstep (X (3.0), 0.0, ds);
        v += 0.10 * smoothstep (-X (1.0), 0.0, well.distance (x, y)) * well.facingUp (x, y);
        const float f = float (std::max (v, 0.0));
        return Rgba::opaque (f, f, f * 1.05f) * float (a);
    });

    // Dividers between the rows and the columns of key controls.
    auto extent = [] (const panel::KeyColumn& col, int& left, int& right)
    {
        left = 100000;
        right = -100000;
        for (int i = 0; i < col.count; ++i)
        {
            const auto b = panel::keyControlBounds (col, i);
            left = std::min (left, b.x);
            right = std::max (right, b.right());
        }
    };
    int rowTop[2] = { 100000, 100000 }, rowBottom[2] = { 0, 0 };
    for (const auto& col : panel::kKeyColumns)
    {
        rowTop[col.row] = std::min (rowTop[col.row], panel::keyTitleBounds (col).y);
        for (int i = 0; i < col.count; ++i)
            rowBottom[col.row] = std::max (rowBottom[col.row], panel::keyControlBounds (col, i).bottom());
    }
    const double between = 0.5 * (rowBottom[0] + rowTop[1]);
    paintHorizontalGroove (c, between, panel::kGraphArea.x, panel::kGraphArea.right());
    for (int i = 0; i + 1 < panel::kKeyColumnCount; ++i)
    {
        const auto& a = panel::kKeyColumns[i];
        const auto& b = panel::kKeyColumns[i + 1];
        if (a.row != b.row)
            continue;
        int al, ar, bl, br;
        extent (a, al, ar);
        extent (b, bl, br);
        const double x = 0.5 * (ar + bl);
        const double y0 = a.row == 0 ? panel::kGraphArea.bottom() + 14.0 : between + 8.0;
        const double y1 = a.row == 0 ? between - 8.0 : panel::kKeyPanel.bottom() - 12.0;
        paintVerticalGroove (c, x, y0, y1);
    }
}

// The equaliser's brand mark: the hexagon of a tiling of cubes, its three
// faces lit from above (the top in amber), a narrow gap between them.
void paintTesselMark (Canvas& c, double designX, double designY)
{
    const double radius = 12.0, gap = 1.2;             // design pixels
    auto corner = [&] (int k) {
        const double a = k * kPi / 3.0;                // clockwise from 12 o'clock
        return juce::Point<double> (designX + radius * std::sin (a), designY - radius * std::cos (a));
    };
    const juce::Point<double> centre (designX, designY);
    const juce::Point<double> faces[3][4] = {
        { centre, corner (5), corner (0), corner (1) },     // top
        { centre, corner (3), corner (4), corner (5) },     // left
        { centre, corner (1), corner (2), corner (3) },     // right
    };
    const Rgba inks[3] = { Rgba::hex (0xe0a030), kCaption, kCaption.lit (0.62f) };
    for (int f = 0; f < 3; ++f)
    {
        juce::Point<double> mid;
        for (const auto& p : faces[f])
            mid += p * 0.25;
        juce::Path face;
        for (int k = 0; k < 4; ++k)
        {
            // Each face shrinks towards its middle by the gap.
            const auto p = faces[f][k];
            const auto d = mid - p;
            const auto q = p + d * (gap / d.getDistanceFromOrigin());
            const auto pt = juce::Point<float> (float (X (q.x)), float (Y (q.y)));
            k == 0 ? face.startNewSubPath (pt) : face.lineTo (pt);
        }
        face.closeSubPath();
        const auto mask = rasterise (face, c.width(), c.height());
        c.fillMask (mask, Rgba::hex (0x000000, 0.45f), 0, 2);
        c.fillMask (mask, inks[f]);
    }
}

void paintStrip (Canvas& c)
{
    const auto& f = panel::kStripFrame;
    paintPlate (c, imageBox (f, 7.0), 0x9db2cf, 0.200);
    const double cx = f.centreX();
    paintTesselMark (c, cx, 38.0);
    printText (c, "TESSEL", Face::bold, 30.0, 0.30, cx, 78.0, kCaption);
    printText (c, "CONSOLE  EQ", Face::bold, 9.5, 0.30, cx, 106.0, Rgba::hex (0x9aa6b6));

    // Dividers between the knob rows and above the switches.
    const double x0 = f.x + 14.0, x1 = f.right() - 14.0;
    paintHorizontalGroove (c, panel::kStripBrand.bottom() - 6.0, x0, x1);
    for (int row = 1; row < 4; ++row)
    {
        const double above = panel::kStripKnobs[2 * row - 2].slider.bottom();
        const double below = panel::kStripKnobs[2 * row].label.y;
        paintHorizontalGroove (c, 0.5 * (above + below), x0, x1);
    }
    paintHorizontalGroove (c, 0.5 * (panel::kStripKnobs[6].slider.bottom() + panel::kStripButtons[0].y), x0, x1);

    const double sx0 = f.x + 11.0, sx1 = f.right() - 11.0, sy0 = f.y + 11.0, sy1 = f.bottom() - 11.0;
    paintScrew (c, sx0, sy0, 0.2);
    paintScrew (c, sx1, sy0, 0.9);
    paintScrew (c, sx0, sy1, 1.3);
    paintScrew (c, sx1, sy1, 0.6);
}
} // namespace

Canvas makeBackground()
{
    Canvas c (kSpec.width, kSpec.height);
    paintPanel (c);
    paintHeader (c);
    paintUnits (c);
    paintKeySection (c);
    paintStrip (c);
    return c;
}

} // namespace skingen
