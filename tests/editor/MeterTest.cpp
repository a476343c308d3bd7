// The VU needles and the gain-reduction history, driven by a test clock: the
// panel's tick is called with chosen times instead of the wall clock.
#include "EditorRig.h"
#include "editor/Palette.h"

#include <cmath>

using namespace editor_test;

namespace
{
struct MeterTest : EditorRig
{
    oc::MeterFeed& feed = processor.meters();

    void SetUp() override { panel.tick (now); } // a first tick at the test clock's start moves nothing

    void setMeterMode (int mode) { automate (processor, "meter", (float) mode / 2.0f); }
    void setGr (float db) { feed.grDb[0].store (db); feed.grDb[1].store (db); }
    const VuMeter& meter (int u) { return panel.unit (u).meter(); }

    // Advances the clock by dt and ticks.
    double step (double dt)
    {
        tick (dt);
        return meter (0).needle();
    }
    double run (double seconds, double dt = 0.016)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += dt)
            step (dt);
        return meter (0).needle();
    }
    const HistoryView& history() { return panel.key().history(); }

    // Writes history entries i = from .. to - 1 as the compressor does: the
    // entry's own index in unit 1, its negative in unit 2, then the count.
    void writeHistory (int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            feed.grRing[i % oc::MeterFeed::kGrRingSize][0] = (float) i;
            feed.grRing[i % oc::MeterFeed::kGrRingSize][1] = (float) -i;
        }
        feed.grRingCount.store (to, std::memory_order_release);
    }
};

constexpr double kZeroMark = 0.70794578;  // 10^(-3/20): the 0 VU mark, 1 being +3
} // namespace

// No reduction rests the needle on the 0 mark, 20 dB on the -20 mark; a
// target beyond the scale stops it at its right end without passing it.
TEST_F (MeterTest, GainReductionNeedleRestsOnItsMarksAndStopsAtTheEnds)
{
    struct Case { float grDb; double mark; };
    for (const auto& c : { Case { 0.0f, kZeroMark }, Case { 20.0f, std::pow (10.0, -23.0 / 20.0) },
                           Case { 0.0f, kZeroMark }, Case { 6.0f, std::pow (10.0, -9.0 / 20.0) } })
    {
        setGr (c.grDb);
        double lowest = 1.0;
        for (int i = 0; i < 200; ++i)
            lowest = std::min (lowest, step (0.016));
        EXPECT_NEAR (meter (0).needle(), c.mark, 1e-4) << c.grDb;
        EXPECT_NEAR (meter (1).needle(), c.mark, 1e-4) << c.grDb;
        EXPECT_GE (lowest, -0.02);
    }

    setGr (-20.0f);  // a target of 3.16, far right of +3
    double highest = 0.0;
    for (int i = 0; i < 100; ++i)
        highest = std::max (highest, step (0.016));
    EXPECT_DOUBLE_EQ (highest, 1.06);
    EXPECT_DOUBLE_EQ (meter (0).needle(), 1.06);
}

// A step of the target from 0 to 1 (a reduction of -3 dB puts it on the +3
// mark): about 1.5 % overshoot, within 2 % from 0.4 s on, and the same path
// whatever the timer's rhythm.
TEST_F (MeterTest, StepOvershootsAboutOneAndAHalfPercentAndSettlesIn400Ms)
{
    setGr (-3.0f);
    double peak = 0.0, worstLate = 0.0, t = 0.0;
    while (t < 1.5)
    {
        const double n = step (0.004);
        t += 0.004;
        peak = std::max (peak, n);
        if (t >= 0.4)
            worstLate = std::max (worstLate, std::abs (n - 1.0));
    }
    EXPECT_NEAR (peak - 1.0, 0.015, 0.004);
    EXPECT_LT (worstLate, 0.02);
}

TEST_F (MeterTest, NeedleDoesNotDependOnTheTickRhythmAndAStallCountsAsATenthOfASecond)
{
    setGr (-3.0f);
    struct Case { const char* name; std::vector<double> ticks; };
    const std::vector<double> regular (25, 0.016);
    std::vector<double> ragged;
    for (double sum = 0.0; sum < 0.4 - 1e-9;)
    {
        const double dt = std::min (ragged.size() % 3 == 0 ? 0.031 : 0.0047, 0.4 - sum);
        ragged.push_back (dt);
        sum += dt;
    }
    auto needleAfter = [] (const std::vector<double>& ticks) {
        RivuradEzerProcessor p;
        RivuradEzerEditor e (p);
        p.meters().grDb[0].store (-3.0f);
        double t = 50.0;
        e.getPanel().tick (t);
        for (double dt : ticks)
            e.getPanel().tick (t += dt);
        return e.getPanel().unit (0).meter().needle();
    };
    const double reference = needleAfter (regular);
    EXPECT_NEAR (needleAfter (ragged), reference, 2e-3);
    EXPECT_NEAR (needleAfter (std::vector<double> (400, 0.001)), reference, 2e-3);

    // A 0.5 s stall moves the needle as far as a 0.1 s tick, and a clock that
    // runs backwards moves it not at all.
    EXPECT_DOUBLE_EQ (needleAfter ({ 0.5 }), needleAfter ({ 0.1 }));
    EXPECT_DOUBLE_EQ (needleAfter ({ 0.1, -0.3 }), needleAfter ({ 0.1 }));
}

// Mean output level 0.11335 is an RMS of 0.1259 (-18 dB): the 0 mark in "+4",
// -6 in "+10".
TEST_F (MeterTest, OutputModesReadTheLevelAgainstTheirReference)
{
    struct Case { int mode; double expected; };
    for (const auto& c : { Case { 1, kZeroMark }, Case { 2, std::pow (10.0, -9.0 / 20.0) } })
    {
        setMeterMode (c.mode);
        for (int i = 0; i < 200; ++i)
        {
            levelacc::add (feed.levelAcc[0], 0.11335f * 480.0f, 480.0f);
            step (0.016);
        }
        EXPECT_NEAR (meter (0).needle(), c.expected, 2e-3) << c.mode;
    }

    // An empty accumulator keeps the last level, a non-finite sum is ignored.
    const double before = meter (0).level();
    run (0.5);
    levelacc::add (feed.levelAcc[0], std::numeric_limits<float>::infinity(), 10.0f);
    run (0.5);
    EXPECT_DOUBLE_EQ (meter (0).level(), before);
    EXPECT_NEAR (meter (0).needle(), std::pow (10.0, -9.0 / 20.0), 2e-3);
}

TEST_F (MeterTest, HistoryCopiesWhatArrivesAndAReaderFarBehindTakesTheNewest4096)
{
    writeHistory (0, 10);
    step (0.016);
    ASSERT_EQ (history().count(), 10u);
    EXPECT_EQ (history().entries()[2 * 9], 9.0f);

    // 5000 entries in one go: the 904 oldest are gone from the ring and the
    // copy holds exactly the newest 4096, in order.
    writeHistory (10, 5010);
    step (0.016);
    ASSERT_EQ (history().count(), 10u + 4096u);
    for (unsigned k = 0; k < 4096; ++k)
    {
        const unsigned at = (history().count() - 4096u + k) % 4096u;
        ASSERT_EQ (history().entries()[2 * at], (float) (5010 - 4096 + (int) k)) << k;
        ASSERT_EQ (history().entries()[2 * at + 1], (float) -(5010 - 4096 + (int) k)) << k;
    }
}

namespace
{
// Columns of the graph area (at 100 %) that hold a colour.
std::vector<int> columnsWith (const juce::Image& image, juce::Colour colour, int tolerance = 40)
{
    std::vector<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
            {
                columns.push_back (x);
                break;
            }
    return columns;
}
} // namespace

// A reopened editor draws an empty history that fills from the right; Stereo
// draws one filled curve, DUAL L/R a second line and the L / R legend. The
// audio thread fills the history and key rings only while an editor is open.
TEST_F (MeterTest, HistoryFillsFromTheRightWithOneOrTwoCurves)
{
    EXPECT_TRUE (feed.grRingOn.load() && feed.keyRingOn.load());
    editor.reset();
    EXPECT_FALSE (feed.grRingOn.load() || feed.keyRingOn.load());
    writeHistory (0, 3000);  // while no editor was open
    editor = std::make_unique<RivuradEzerEditor> (processor);
    EXPECT_TRUE (feed.grRingOn.load() && feed.keyRingOn.load());
    auto& reopened = editor->getPanel();
    reopened.setView (1);
    reopened.tick (now);
    EXPECT_EQ (reopened.key().history().count(), 0u);

    // Two seconds of 12 dB in unit 1 and 6 dB in unit 2: a fifth of the window.
    for (int i = 3000; i < 3400; ++i)
    {
        feed.grRing[i % 4096][0] = 12.0f;
        feed.grRing[i % 4096][1] = 6.0f;
    }
    feed.grRingCount.store (3400, std::memory_order_release);
    reopened.tick (now += 0.016);
    ASSERT_EQ (reopened.key().history().count(), 400u);

    const auto area = reopened.graphBounds();
    auto curveColumns = [&] (juce::Colour colour) {
        const auto image = reopened.createComponentSnapshot (area.reduced (0, 20), true, 1.0f);
        return columnsWith (image, colour);
    };
    const auto filled = curveColumns (palette::kAccent);
    ASSERT_FALSE (filled.empty());
    EXPECT_NEAR (filled.front(), area.getWidth() * 4 / 5, 3);  // the newest fifth, at the right
    EXPECT_TRUE (curveColumns (palette::kSpec).empty());

    automate (processor, "stereo", 0.5f);  // DUAL L/R
    const auto second = curveColumns (palette::kSpec);
    ASSERT_FALSE (second.empty());
    EXPECT_NEAR (second.front(), area.getWidth() * 4 / 5, 3);

    // The legend's "R" in the second line's colour, 248 pixels left of the right edge.
    const juce::Rectangle<int> legend (area.getRight() - 248, area.getBottom() - 15, 14, 12);
    EXPECT_FALSE (columnsWith (reopened.createComponentSnapshot (legend, true, 1.0f), palette::kSpec, 60).empty());
    automate (processor, "stereo", 0.0f);
    EXPECT_TRUE (columnsWith (reopened.createComponentSnapshot (legend, true, 1.0f), palette::kSpec, 60).empty());
}
