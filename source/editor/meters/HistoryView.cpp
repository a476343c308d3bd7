/*
 * Keeps a local ring of the compressor's gain-reduction entries and draws the newest ten seconds
 * of them. The constructor switches the feed's ring on and starts reading at the count the audio
 * thread has reached, so older entries are skipped. copy() moves entries from the feed's ring,
 * indexed by its running count, into values, indexed by writeCount. paint() reads back the window
 * ending at writeCount. readPos follows the feed's count, while writeCount counts local entries.
 * The two advance together but start from different values.
 */
#include "editor/meters/HistoryView.h"

#include "editor/Palette.h"
#include "editor/meters/GraphFrame.h"

using namespace palette;

HistoryView::HistoryView (MeterSource s) : source (std::move (s))
{
    setInterceptsMouseClicks (false, false);
    source.feed.grRingOn.store (true, std::memory_order_relaxed);
    readPos = source.feed.grRingCount.load (std::memory_order_acquire);
}

HistoryView::~HistoryView()
{
    source.feed.grRingOn.store (false, std::memory_order_relaxed);
}

void HistoryView::setStereoMode (int mode)
{
    // Modes are kept to 0..2. paint treats 0 as stereo, 2 as mid/side (legend M/S) and 1 as
    // left/right.
    stereoMode = juce::jlimit (0, 2, mode);
    repaint();
}

// The audio thread writes an entry before it publishes the count (release);
// the count is read with acquire, so every entry below it is complete. A
// reader that fell more than a ring's length behind takes the newest ring.
void HistoryView::copy()
{
    auto& feed = source.feed;
    const int end = feed.grRingCount.load (std::memory_order_acquire);
    int start = readPos;
    if (end - start > kSize)
        start = end - kSize;
    for (int i = start; i < end; ++i)
    {
        const auto from = (size_t) (i % oc::MeterFeed::kGrRingSize);
        // kSize is a power of two, so the unsigned wrap of writeCount after 2^32 entries keeps the
        // slot sequence continuous.
        const auto to = (size_t) (writeCount % (unsigned) kSize);
        values[2 * to] = feed.grRing[from][0].load (std::memory_order_relaxed);
        values[2 * to + 1] = feed.grRing[from][1].load (std::memory_order_relaxed);
        ++writeCount;
    }
    readPos = end;
}

void HistoryView::paint (juce::Graphics& g)
{
    const auto area = graph::begin (g);
    const float gx = area.getX(), gy = area.getY(), gw = area.getWidth(), gh = area.getHeight();

    g.setColour (kDim.withAlpha ((juce::uint8) 0x59));
    for (float k : { 0.25f, 0.5f, 0.75f })
        g.fillRect ((float) (int) gx, (float) (int) (gy + gh * k), gw, 1.0f);
    for (int k = 1; k <= 9; ++k)
        g.fillRect ((float) (int) (gx + gw - gw * (float) k / 10.0f), gy, 1.0f, gh);

    const double rate = source.sampleRate();
    // The number of entries in ten seconds. For example, 48000 Hz with a hop of 480 gives 1000
    // entries. The hop is floored at 1 so a zero hop cannot divide by zero, and the result is
    // clamped to 1..kSize.
    const int length = juce::jlimit (1, kSize, (int) std::lround (rate / std::max (1, source.feed.grHop) * 10.0));
    // Shortly after opening, fewer entries exist than the window holds. For example, writeCount
    // 300 with length 1000 gives valid 300, so first is 700.
    const int valid = (int) std::min ((unsigned) length, writeCount);
    const bool stereo = stereoMode == 0;

    // A curve needs at least two entries.
    if (valid > 1)
    {
        const int columns = std::max (2, (int) gw);
        const int first = length - valid;
        auto entry = [this, length] (int j, int channel) {
            // Window position j is entry writeCount - length + j. Positions below first would name
            // entries never written, and the column loop skips them.
            const unsigned index = (writeCount - (unsigned) length + (unsigned) j) % (unsigned) kSize;
            return values[2 * index + (unsigned) channel];
        };
        // Values are reduction in dB: 0 sits at the top edge and 20 or more at the bottom. This
        // matches the 5, 10 and 15 dB grid labels at the quarter lines.
        auto yOf = [gy, gh] (float v) { return gy + juce::jlimit (0.0f, 1.0f, v / 20.0f) * gh; };

        // Column i covers window entries i * L / C up to (i + 1) * L / C, so
        // the newest entry is always at the right edge; columns older than
        // the first valid entry stay empty and the curve grows leftwards.
        juce::Path fill, line1, line2;
        bool started = false;
        for (int i = 0; i < columns; ++i)
        {
            // With length 1000 and 400 columns, column 1 covers entries 2 to 4. When length is
            // smaller than columns, several columns reach the same entry.
            const int end = (i + 1) * length / columns;
            if (end <= first)
                continue;
            // A column that straddles first reads only its valid entries.
            const int j0 = std::max (i * length / columns, first);
            // Each column reads at least one entry, even when its share of the window rounds to
            // nothing.
            const int j1 = std::min (std::max (end, j0 + 1), length);
            // Taking the maximum keeps short peaks visible when many entries fall into one column.
            // Starting from 0 means negative values draw as 0.
            float v1 = 0.0f, v2 = 0.0f;
            for (int j = j0; j < j1; ++j)
            {
                v1 = std::max (v1, entry (j, 0));
                v2 = std::max (v2, entry (j, 1));
            }
            const float x = gx + gw * (float) i / (float) columns;
            if (! started)
            {
                // The fill starts and closes on the top edge, so the shaded area lies between 0 dB
                // and the curve.
                fill.startNewSubPath (x, gy);
                fill.lineTo (x, yOf (v1));
                line1.startNewSubPath (x, yOf (v1));
                line2.startNewSubPath (x, yOf (v2));
                started = true;
            }
            else
            {
                fill.lineTo (x, yOf (v1));
                line1.lineTo (x, yOf (v1));
                line2.lineTo (x, yOf (v2));
            }
        }
        fill.lineTo (gx + gw, gy);
        fill.closeSubPath();
        g.setColour (kAccent.withAlpha ((juce::uint8) 0x47));
        g.fillPath (fill);
        g.setColour (kAccent);
        g.strokePath (line1, juce::PathStrokeType (1.6f));
        // Both channels are always copied, but the second line is drawn only outside stereo mode.
        if (! stereo)
        {
            g.setColour (kSpec);
            g.strokePath (line2, juce::PathStrokeType (1.4f));
        }
    }

    g.setColour (kDim);
    g.setFont (juce::Font (9.5f));
    const int ix = (int) gx;
    const float ks[] { 0.25f, 0.5f, 0.75f };
    for (int n = 0; n < 3; ++n)
        g.drawText (juce::String (5 * (n + 1)) + " dB", ix + 4, (int) (gy + gh * ks[n]) + 1, 40, 11,
                    juce::Justification::centredLeft, false);
    const int labelY = (int) (gy + gh) - 13;
    g.drawText ("-10 s", ix + 4, labelY, 40, 12, juce::Justification::centredLeft, false);
    g.drawText ("-5 s", (int) (gx + gw / 2.0f) + 3, labelY, 40, 12, juce::Justification::centredLeft, false);

    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("GAIN REDUCTION  -  LAST 10 SECONDS",
                juce::Rectangle<float> (gx + 8.0f, gy + 3.0f, std::max (gw - 16.0f, 0.0f), std::max (gh - 6.0f, 0.0f)),
                juce::Justification::bottomRight, false);

    if (! stereo)
    {
        const int right = (int) (gx + gw), bottom = (int) (gy + gh) - 15;
        g.setColour (kAccent);
        // The legend names the two lines by the mode: mid and side for mode 2, left and right
        // otherwise.
        g.drawText (stereoMode == 2 ? "M" : "L", right - 262, bottom, 14, 12, juce::Justification::centred, false);
        g.setColour (kSpec);
        g.drawText (stereoMode == 2 ? "S" : "R", right - 248, bottom, 14, 12, juce::Justification::centred, false);
    }
}
