// The whole panel rendered as the window shows it, at 100 % and 200 %.
#include "EditorRig.h"

#include "editor/Palette.h"

using namespace editor_test;

namespace
{
using PanelRender = EditorRig;

// Gives the bounds of the control with this ID in panel coordinates, so they can be compared with
// design positions measured at 100 %.
juce::Rectangle<int> at (juce::Component& panel, const juce::String& id)
{
    return boundsInPanel (panel, control<juce::Component> (panel, id));
}
} // namespace

// The key columns' places, computed from their design grid.
TEST_F (PanelRender, KeyColumnsSitAtTheirGridPlaces)
{
    // The expected rectangle of one key control in panel pixels.
    struct Place
    {
        const char* id;
        int x, y, w, h;
    };
    const Place places[] {
        { "key.scHz", 54, 641, 60, 61 },    { "key.scSlope", 147, 651, 76, 25 }, { "key.lsOn", 243, 651, 40, 25 },
        { "key.lsHz", 287, 641, 60, 61 },   { "key.lsDb", 349, 641, 60, 61 },    { "key.bellOn", 431, 651, 39, 25 },
        { "key.bellHz", 475, 641, 60, 61 }, { "key.bellDb", 539, 641, 60, 61 },  { "key.bellQ", 601, 641, 60, 61 },
        { "key.hsOn", 31, 749, 40, 25 },    { "key.hsHz", 78, 739, 60, 61 },     { "key.hsDb", 143, 739, 60, 61 },
        { "key.lpOn", 226, 749, 39, 25 },   { "key.lpHz", 273, 739, 60, 61 },    { "key.lpSlope", 336, 749, 76, 25 },
        { "key.emph", 424, 739, 60, 61 },   { "key.extKey", 508, 749, 39, 25 },  { "key.extDb", 551, 739, 60, 61 },
        { "key.listen", 621, 749, 72, 25 },
    };
    for (const auto& p : places)
        EXPECT_EQ (at (panel, p.id), juce::Rectangle<int> (p.x, p.y, p.w, p.h)) << p.id;

    // Listed in the order the key section keeps its columns; each title box is 130 by 14 pixels,
    // placed at this top-left corner.
    const std::pair<const char*, juce::Point<int>> titles[] {
        { "HIGH-PASS", { 52, 607 } },  { "LOW SHELF", { 260, 607 } }, { "BELL", { 477, 607 } },
        { "HIGH SHELF", { 49, 708 } }, { "LOW-PASS", { 239, 708 } },  { "EMPHASIS", { 389, 708 } },
        { "EXT KEY", { 488, 708 } },   { "MONITOR", { 592, 708 } },
    };
    const auto& columns = panel.key().columns();
    // Exactly eight columns, so the indexed loop cannot run past either array.
    ASSERT_EQ (columns.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (columns[i].title, titles[i].first);
        EXPECT_EQ (columns[i].titleBounds, juce::Rectangle<int> (titles[i].second.x, titles[i].second.y, 130, 14));
    }

    // Each knob's caption sits 20 pixels left of and 16 above it.
    for (const auto& col : columns)
        for (size_t i = 0; i + 1 < col.items.size(); ++i)
            if (dynamic_cast<juce::Label*> (col.items[i]) != nullptr)
                EXPECT_EQ (boundsInPanel (panel, *col.items[i]),
                           boundsInPanel (panel, *col.items[i + 1]).withSize (100, 14).translated (-20, -16));
}

// Every button and combo box draws its frame on its first pixel column and
// every main knob its track or value arc at 9 o'clock: controls at their
// bounds, and frames on the pixel grid at both scales.
TEST_F (PanelRender, ControlsDrawAtTheirBoundsAtBothScales)
{
    // Lights some buttons, so the lit frame colour is checked as well as the unlit one.
    automate (processor, "lsOn", 1.0f); // some buttons lit
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = render (panel, scale);
        // The panel is 944 pixels wide at 100 %, so 1888 at 200 %.
        ASSERT_EQ (image.getWidth(), juce::roundToInt (944 * scale));
        int buttons = 0, knobs = 0;
        for (auto* child : allInside (panel))
        {
            const auto b = boundsInPanel (panel, *child);
            SCOPED_TRACE (child->getComponentID() + " " + b.toString() + " at " + juce::String (scale));
            // The image row at the control's vertical centre, scaled to image pixels.
            const int row = juce::roundToInt ((b.getY() + b.getHeight() * 0.5f) * scale);
            // Only enabled, fully opaque buttons are checked, since a dimmed button blends its
            // frame colour with the background.
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isEnabled()
                                                                    && button->getAlpha() == 1.0f)
            {
                const juce::Colour frame (button->getToggleState() ? 0xff6e3a0e : 0xff4b4d53);
                // At 200 % the frame covers two image columns and both are checked; at 100 % one
                // is.
                for (int dx = 0; dx < (int) scale; ++dx)
                    EXPECT_LE (channelDistance (image.getPixelAt ((int) (b.getX() * scale) + dx, row), frame), 6);
                ++buttons;
            }
            else if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            {
                EXPECT_LE (channelDistance (image.getPixelAt ((int) (b.getX() * scale), row), juce::Colour (0xff4b4d53)), 6);
                ++buttons;
            }
            else if (auto* knob = dynamic_cast<juce::Slider*> (child);
                     knob != nullptr && (int) knob->getProperties().getWithDefault ("ts", 0) == 0)
            {
                // Rotary area: the bounds above the text box.
                const float d = (float) std::min (b.getWidth(), b.getHeight() - knob->getTextBoxHeight());
                const float cx = b.getX() + b.getWidth() * 0.5f, cy = b.getY() + (b.getHeight() - knob->getTextBoxHeight()) * 0.5f;
                // Samples 0.46 of the dial's size left of its centre, at the centre's height: the
                // 9 o'clock point on the dial.
                const auto pixel = image.getPixelAt ((int) ((cx - 0.46f * d) * scale), (int) (cy * scale));
                const double p = knob->valueToProportionOfLength (knob->getValue());
                // Values whose arc would end near 9 o'clock are rejected because the colour there
                // would be ambiguous. Above 0.2 the value arc covers the sample; below 0.17 the
                // dark track shows.
                ASSERT_TRUE (p < 0.17 || p > 0.2);
                EXPECT_LE (channelDistance (pixel, p > 0.2 ? palette::kAccent : juce::Colour (0xff0a0b0d)), 8);
                ++knobs;
            }
        }
        // The lower bounds make sure the loop really found buttons and knobs and did not pass by
        // matching nothing.
        EXPECT_GT (buttons, 30);
        EXPECT_GT (knobs, 15);
    }
}

TEST_F (PanelRender, ControlsSitAtTheirDesignBounds)
{
    // Design rectangles at 100 %, in panel coordinates.
    const std::pair<const char*, juce::Rectangle<int>> places[] {
        { "stereo.0", { 201, 58, 81, 29 } },  { "stereo.2", { 372, 58, 82, 29 } },  { "meter.2", { 572, 58, 44, 29 } },
        { "bypass", { 621, 58, 80, 29 } },    { "match", { 601, 91, 100, 29 } },    { "u0.gain", { 52, 320, 90, 87 } },
        { "u1.reduction", { 594, 320, 90, 87 } }, { "u1.limit", { 577, 409, 94, 26 } }, { "mix", { 320, 320, 90, 87 } },
        { "ts.tsHf", { 742, 167, 76, 87 } },  { "ts.tsLp", { 842, 539, 76, 87 } },  { "ts.tsOn", { 735, 663, 60, 26 } },
        { "ts.tsPhase", { 832, 703, 60, 26 } }, { "history", { 608, 457, 93, 22 } },
    };
    for (const auto& [id, bounds] : places)
        EXPECT_EQ (at (panel, id), bounds) << id;
}
