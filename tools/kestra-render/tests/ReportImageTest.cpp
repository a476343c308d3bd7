#include "Measurements.h"
#include "ReportImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool isAccent (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 130 && c.getGreen() < 190 && c.getBlue() < 90;
}

bool isSecondChannel (juce::Colour c)
{
    return c.getBlue() > 150 && c.getRed() < 110;
}

// The rows of a column where a colour test holds, top to bottom.
std::vector<int> rowsWhere (const juce::Image& image, int x, int top, int bottom, bool (*test) (juce::Colour))
{
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
        if (test (image.getPixelAt (x, y)))
            rows.push_back (y);
    return rows;
}
} // namespace

// The gain-reduction graph scales to the deepest reduction, and each
// channel's trace sits at its own depth: a step from 0 to 9 dB halfway
// shows in the first channel's colour, a steady 3 dB in the second's.
TEST (ReportImage, GainReductionTracesAtTheirDepth)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> quiet (2, 48000);
    quiet.clear();
    LevelMeter in (2, rate, 960), out (2, rate, 960);
    in.add (quiet);
    out.add (quiet);

    GainReductionTrace gr;
    for (int i = 1; i <= 100; ++i)
        gr.add (i * 0.01, { i > 50 ? 9.0f : 0.0f, 3.0f });

    const auto image = drawReport ("test", rate, 2, in, out, gr);
    ASSERT_EQ (image.getWidth(), kReportWidth);

    // Find the graph by its traces: sample a column in each half, below the
    // level graph (whose silent output trace lies along its floor).
    const int left = kReportWidth / 4, right = kReportWidth * 3 / 4;
    const int top = kReportHeight * 3 / 5;
    const auto firstEarly = rowsWhere (image, left, top, kReportHeight, isAccent);
    const auto firstLate = rowsWhere (image, right, top, kReportHeight, isAccent);
    const auto second = rowsWhere (image, right, top, kReportHeight, isSecondChannel);
    ASSERT_FALSE (firstEarly.empty());
    ASSERT_FALSE (firstLate.empty());
    ASSERT_FALSE (second.empty());

    // 0 dB at the top edge, 9 dB at 9/10 of the depth of a 0..10 dB scale
    // (steps of 2 dB), 3 dB at 3/10 of it.
    const double zero = firstEarly.front();
    const double nine = firstLate.front();
    const double three = second.front();
    const double depth = (nine - zero) / 0.9;
    EXPECT_NEAR ((three - zero) / depth, 0.3, 0.03);
    EXPECT_GT (depth, 100.0) << "the graph uses its height";
}
