#pragma once

// The panel's design coordinates: every frame, meter window, section and
// control area of the 944 x 840 design, in one place. The panel lays its
// controls out from these numbers and the skin generator draws the background
// picture from the same numbers, so frames and controls line up at any scale.
//
// Plain C++ with no JUCE types: the generator in tools/ includes it too.

namespace panel
{

// A rectangle in design pixels (x, y, width, height).
struct Box
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr double centreX() const { return x + 0.5 * w; }
    constexpr double centreY() const { return y + 0.5 * h; }
    constexpr bool contains (const Box& o) const
    {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    constexpr Box expanded (int d) const { return { x - d, y - d, w + 2 * d, h + 2 * d }; }
    // The smallest box that holds this one and another.
    constexpr Box united (const Box& o) const
    {
        const int l = x < o.x ? x : o.x, t = y < o.y ? y : o.y;
        const int r = right() > o.right() ? right() : o.right(), b = bottom() > o.bottom() ? bottom() : o.bottom();
        return { l, t, r - l, b - t };
    }
};

constexpr int kDesignWidth = 944;
constexpr int kDesignHeight = 840;

// ---------------------------------------------------------------------------
// Header: the title bar and the two rows of buttons above the channel units.

constexpr Box kHeaderFrame { 12, 4, 701, 122 };
constexpr Box kTitleBar { 40, 10, 647, 34 };

constexpr Box kStereoButton { 201, 58, 81, 29 };
constexpr Box kDualButton { 287, 58, 80, 29 };
constexpr Box kMidSideButton { 372, 58, 82, 29 };
constexpr Box kGrButton { 469, 58, 54, 29 };
constexpr Box kPlus4Button { 525, 58, 43, 29 };
constexpr Box kPlus10Button { 572, 58, 44, 29 };
constexpr Box kBypassButton { 621, 58, 80, 29 };

constexpr Box kPresetMenu { 22, 91, 205, 29 };
constexpr Box kAButton { 234, 91, 38, 29 };
constexpr Box kBButton { 277, 91, 36, 29 };
constexpr Box kCopyButton { 318, 91, 49, 29 };
constexpr Box kUndoButton { 375, 91, 56, 29 };
constexpr Box kRedoButton { 436, 91, 62, 29 };
constexpr Box kSizeMenu { 505, 91, 87, 29 };
constexpr Box kMatchButton { 601, 91, 100, 29 };

// The captions printed on the panel left of the two button rows.
constexpr Box kModeRowCaption { 22, 58, 170, 29 };

// The two rows as sections of the panel: the smallest boxes around their controls.
constexpr Box kModeRow = kTitleBar.united (kStereoButton).united (kDualButton).united (kMidSideButton)
                             .united (kGrButton).united (kPlus4Button).united (kPlus10Button).united (kBypassButton);
constexpr Box kPresetRow = kPresetMenu.united (kAButton).united (kBButton).united (kCopyButton).united (kUndoButton)
                               .united (kRedoButton).united (kSizeMenu).united (kMatchButton);

// ---------------------------------------------------------------------------
// Channel units: heading, VU meter window, two big knobs and the
// COMPRESS / LIMIT pair. Each unit sits in its own frame.

struct Unit
{
    Box frame;
    Box title;
    Box vu;          // the cream meter window; the meter is drawn clipped to it
    Box gainLabel, gainKnob;
    Box reductionLabel, reductionKnob;
    Box compress, limit;
};

constexpr Unit kUnits[2] = {
    { { 12, 130, 301, 319 },
      { 32, 138, 271, 19 },
      { 41, 169, 252, 113 },
      { 47, 304, 100, 14 }, { 52, 320, 90, 87 },
      { 183, 304, 100, 14 }, { 188, 320, 90, 87 },
      { 65, 409, 99, 26 }, { 174, 409, 96, 26 } },
    { { 417, 130, 296, 319 },
      { 427, 138, 270, 19 },
      { 436, 169, 250, 113 },
      { 457, 304, 100, 14 }, { 462, 320, 90, 87 },
      { 589, 304, 100, 14 }, { 594, 320, 90, 87 },
      { 474, 409, 92, 26 }, { 577, 409, 94, 26 } },
};

// The centre column between the units: name plate, maker's logo, MIX knob.
constexpr Box kCentreFrame { 317, 130, 96, 319 };
constexpr Box kPlateArea { 323, 138, 85, 89 };
constexpr Box kLogoArea { 325, 241, 81, 33 };
constexpr Box kMixLabel { 315, 304, 100, 14 };
constexpr Box kMixKnob { 320, 320, 90, 87 };
constexpr Box kDryWetArea { 325, 411, 76, 22 };   // "DRY" left, "WET" right

// Text boxes below the big knobs (the rotary area is the rest of the bounds).
constexpr int kKnobTextBoxHeight = 20;

// ---------------------------------------------------------------------------
// Key section: the graph and eight titled columns of key filter controls.

constexpr Box kKeyPanel { 12, 453, 701, 364 };
constexpr Box kGraphArea { 30, 486, 667, 103 };
constexpr Box kSpectrumButton { 512, 457, 89, 22 };
constexpr Box kHistoryButton { 608, 457, 93, 22 };
constexpr Box kKeyCaption { 30, 457, 320, 22 };    // the section's printed caption

// The columns are placed on a finer design grid that maps to panel pixels by
// these factors (single precision, as the panel computes them).
constexpr float kKeyGridScaleX = 0.419844f;
constexpr float kKeyGridScaleY = 0.42f;

constexpr int kKeyTitleGridY[2] = { 1461, 1702 };
constexpr int kKeyControlGridY[2] = { 1579, 1813 };

constexpr int kKeyTitleWidth = 130;
constexpr int kKeyTitleHeight = 14;
constexpr int kKeyKnobWidth = 60;
constexpr int kKeyKnobHeight = 61;
constexpr int kKeyKnobTextBoxHeight = 16;
constexpr int kKeyHalfHeightGrid = 29;        // half height of a button or combo, grid units
constexpr int kKeyComboHalfWidthGrid = 89;
constexpr int kKeyOnButtonHalfWidthGrid = 46;
constexpr int kKeyButtonHalfWidthGrid = 85;

enum class KeyItem { knob, combo, onButton, button };

struct KeyColumn
{
    const char* title;
    int titleGridX;
    int row;
    int count;                   // number of controls (captions excluded)
    int gridX[4];
    KeyItem kind[4];
};

constexpr int kKeyColumnCount = 8;

constexpr KeyColumn kKeyColumns[kKeyColumnCount] = {
    { "HIGH-PASS", 278, 0, 2, { 200, 440 }, { KeyItem::knob, KeyItem::combo } },
    { "LOW SHELF", 773, 0, 3, { 626, 754, 903 }, { KeyItem::onButton, KeyItem::knob, KeyItem::knob } },
    { "BELL", 1292, 0, 4, { 1073, 1203, 1355, 1504 },
      { KeyItem::onButton, KeyItem::knob, KeyItem::knob, KeyItem::knob } },
    { "HIGH SHELF", 271, 1, 3, { 121, 258, 411 }, { KeyItem::onButton, KeyItem::knob, KeyItem::knob } },
    { "LOW-PASS", 723, 1, 3, { 585, 721, 890 }, { KeyItem::onButton, KeyItem::knob, KeyItem::combo } },
    { "EMPHASIS", 1082, 1, 1, { 1082 }, { KeyItem::knob } },
    { "EXT KEY", 1316, 1, 2, { 1256, 1383 }, { KeyItem::onButton, KeyItem::knob } },
    { "MONITOR", 1565, 1, 1, { 1565 }, { KeyItem::button } },
};

constexpr int roundToInt (double v) { return v >= 0 ? int (v + 0.5) : -int (-v + 0.5); }
constexpr int floorToInt (double v) { return int (v) - (v < int (v) ? 1 : 0); }
constexpr int ceilToInt (double v) { return int (v) + (v > int (v) ? 1 : 0); }

constexpr Box keyTitleBounds (const KeyColumn& c)
{
    return { roundToInt (float (c.titleGridX) * kKeyGridScaleX) - kKeyTitleWidth / 2,
             roundToInt (float (kKeyTitleGridY[c.row]) * kKeyGridScaleY) - kKeyTitleHeight / 2,
             kKeyTitleWidth, kKeyTitleHeight };
}

// Bounds of control i of a column: knobs are centred on their grid point,
// buttons and combo boxes cover their grid area rounded outwards.
constexpr Box keyControlBounds (const KeyColumn& c, int i)
{
    const int u = c.gridX[i];
    const int v = kKeyControlGridY[c.row];
    if (c.kind[i] == KeyItem::knob)
    {
        const int X = roundToInt (float (u) * kKeyGridScaleX);
        const int Y = roundToInt (float (v) * kKeyGridScaleY);
        return { X - kKeyKnobWidth / 2, Y - 22, kKeyKnobWidth, kKeyKnobHeight };
    }
    const int A = c.kind[i] == KeyItem::combo      ? kKeyComboHalfWidthGrid
                  : c.kind[i] == KeyItem::onButton ? kKeyOnButtonHalfWidthGrid
                                                   : kKeyButtonHalfWidthGrid;
    const int l = floorToInt (float (u - A) * kKeyGridScaleX);
    const int t = floorToInt (float (v - kKeyHalfHeightGrid) * kKeyGridScaleY);
    const int r = ceilToInt (float (u + A) * kKeyGridScaleX);
    const int b = ceilToInt (float (v + kKeyHalfHeightGrid) * kKeyGridScaleY);
    return { l, t, r - l, b - t };
}

// The caption of a key knob: 100 x 14, 20 pixels left of and 16 above the knob.
constexpr Box keyKnobLabelBounds (const Box& knob) { return { knob.x - 20, knob.y - 16, 100, 14 }; }

// The columns as one section: the smallest box around their titles, controls
// and captions.
constexpr Box keyColumnsArea()
{
    Box area = keyTitleBounds (kKeyColumns[0]);
    for (const auto& c : kKeyColumns)
    {
        area = area.united (keyTitleBounds (c));
        for (int i = 0; i < c.count; ++i)
        {
            const Box b = keyControlBounds (c, i);
            area = area.united (b);
            if (c.kind[i] == KeyItem::knob)
                area = area.united (keyKnobLabelBounds (b));
        }
    }
    return area;
}
constexpr Box kKeyColumnsArea = keyColumnsArea();

// The graph's lines run along its edges where they reach them (a spectrum at
// its floor, a curve at its clamp, no gain reduction), and a mitred corner of
// a line reaches less than three and a half line widths from its point (the
// widest line, the key curve, is 2 pixels wide). Each view reaches this far
// beyond the graph, so that a repaint of the view covers all it draws.
constexpr int kGraphOverhang = 7;
constexpr Box kGraphView = kGraphArea.expanded (kGraphOverhang);

// ---------------------------------------------------------------------------
// Equaliser strip down the right edge (x from 720 to 944).

constexpr int kStripLeft = 720;
constexpr Box kStripFrame { 720, 4, 220, 813 };
constexpr Box kStripBrand { 720, 4, 220, 140 };     // brand mark area at the top of the strip

struct StripKnob
{
    Box slider;
    Box label;
};

constexpr int kStripKnobCount = 8;

// HIGH FREQ, HIGH, MID FREQ, MID, LOW FREQ, LOW, HIGH PASS, LOW PASS
constexpr StripKnob kStripKnobs[kStripKnobCount] = {
    { { 742, 167, 76, 87 }, { 720, 151, 120, 14 } },
    { { 842, 167, 76, 87 }, { 820, 151, 120, 14 } },
    { { 742, 292, 76, 87 }, { 720, 276, 120, 14 } },
    { { 842, 292, 76, 87 }, { 820, 276, 120, 14 } },
    { { 742, 416, 76, 87 }, { 720, 400, 120, 14 } },
    { { 842, 416, 76, 87 }, { 820, 400, 120, 14 } },
    { { 742, 539, 76, 87 }, { 720, 523, 120, 14 } },
    { { 842, 539, 76, 87 }, { 820, 523, 120, 14 } },
};

constexpr int kStripKnobTextBoxWidth = 76;
constexpr int kStripKnobTextBoxHeight = 16;

// ON, EQ IN, FILTER IN, HI-Q, PHASE
constexpr int kStripButtonCount = 5;
constexpr Box kStripButtons[kStripButtonCount] = {
    { 735, 663, 60, 26 }, { 800, 663, 60, 26 }, { 865, 663, 60, 26 },
    { 768, 703, 60, 26 }, { 832, 703, 60, 26 },
};

// Rotary area of a slider whose text box sits below it.
constexpr Box rotaryArea (const Box& slider, int textBoxHeight)
{
    return { slider.x, slider.y, slider.w, slider.h - textBoxHeight };
}

} // namespace panel
