/*
 * Draws the render report as a fixed-size image with two stacked plots sharing one time span. RMS
 * level traces of input and output sit above, and gain reduction per channel sits below. Axis maps
 * seconds and dB values to pixels inside a plot area, and the frame, grid, trace and legend
 * helpers draw through it. drawReport takes the time span from the input trace and the
 * gain-reduction scale from the deepest reduction. writeReportPng encodes the image as PNG in
 * memory before writing the file.
 */
#include "ReportImage.h"

#include "Measurements.h"
#include "OutputFiles.h"
#include "RenderError.h"

#include <algorithm>
#include <cmath>

namespace
{
// The plug-in's palette.
const juce::Colour kGraph { 0xff15171a };
const juce::Colour kPanel { 0xff2a2e34 };
const juce::Colour kBack { 0xff1d2024 };
const juce::Colour kText { 0xffd8d4c8 };
const juce::Colour kDim { 0xff6c7078 };
const juce::Colour kAccent { 0xffe0a030 };
const juce::Colour kSpec { 0xff4f7fb0 };

// Bottom of the level plot; lower levels and non-finite ones are drawn at this floor.
constexpr float kLevelFloorDb = -60.0f;
constexpr int kLeft = 64, kRight = 24, kTop = 44, kBottom = 40, kGap = 34;

juce::Font font (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// A tick step for the time axis that gives at most about a dozen ticks.
double timeStep (double seconds)
{
    // For 45 s the steps give 450, 225, 90, 45, 22.5 and then 9 ticks, so 5 s is chosen.
    for (double step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0 })
        if (seconds / step <= 12.0)
            return step;
    // Spans over 1800 × 12 s fall back to one-hour steps, with no limit on the tick count.
    return 3600.0;
}

// Steps below one second show one decimal. Steps of a minute or more show minutes and zero-padded
// seconds, so 150 s reads 2:30. Others show whole rounded seconds.
juce::String timeLabel (double t, double step)
{
    if (step < 1.0)
        return juce::String (t, 1) + " s";
    if (step >= 60.0)
        return juce::String ((int) (t / 60.0)) + ":" + juce::String ((int) std::fmod (t, 60.0)).paddedLeft ('0', 2);
    return juce::String ((int) std::lround (t)) + " s";
}

// topDb is drawn at the top edge of area and bottomDb at the bottom edge, whichever is larger.
struct Axis
{
    juce::Rectangle<float> area;
    double seconds;
    float topDb, bottomDb;

    float x (double t) const { return area.getX() + (float) (t / seconds) * area.getWidth(); }
    float y (float dbValue) const
    {
        // The value is clamped into the range first. With top 0 and bottom -60, a value of -15 dB
        // gives f = 0.25, a quarter of the way down, and -90 dB sits on the bottom edge.
        const float f = (topDb - juce::jlimit (std::min (topDb, bottomDb), std::max (topDb, bottomDb), dbValue)) / (topDb - bottomDb);
        return area.getY() + f * area.getHeight();
    }
};

void drawFrame (juce::Graphics& g, const Axis& a, const juce::String& caption, float stepDb, const char* unit)
{
    g.setColour (kGraph);
    g.fillRect (a.area);

    g.setFont (font (12.0f));
    // Lines run from topDb toward bottomDb in stepDb steps; the 0.01 slack keeps the last line
    // when float steps land just past it.
    for (float v = a.topDb; (a.topDb > a.bottomDb) ? v >= a.bottomDb - 0.01f : v <= a.bottomDb + 0.01f;
         v += (a.topDb > a.bottomDb ? -stepDb : stepDb))
    {
        const float y = a.y (v);
        g.setColour (kPanel);
        g.drawHorizontalLine ((int) std::round (y), a.area.getX(), a.area.getRight());
        g.setColour (kDim);
        g.drawText (juce::String ((int) std::lround (v)), juce::Rectangle<float> (0.0f, y - 7.0f, (float) kLeft - 8.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    g.setColour (kText);
    g.setFont (font (13.0f, true));
    g.drawText (caption, juce::Rectangle<float> (a.area.getX() + 8.0f, a.area.getY() + 4.0f, 400.0f, 16.0f),
                juce::Justification::centredLeft, false);
    g.setColour (kDim);
    g.setFont (font (11.0f));
    g.drawText (unit, juce::Rectangle<float> (0.0f, a.area.getY() - 16.0f, (float) kLeft - 8.0f, 14.0f),
                juce::Justification::centredRight, false);

    g.setColour (kPanel);
    g.drawRect (a.area, 1.0f);
}

void drawTimeGrid (juce::Graphics& g, const Axis& a, bool labels)
{
    const double step = timeStep (a.seconds);
    g.setFont (font (12.0f));
    // The 1e-9 slack lets a tick fall exactly on the end of the span.
    for (double t = 0.0; t <= a.seconds + 1.0e-9; t += step)
    {
        const float x = a.x (t);
        g.setColour (kPanel);
        g.drawVerticalLine ((int) std::round (x), a.area.getY(), a.area.getBottom());
        if (labels)
        {
            g.setColour (kDim);
            g.drawText (timeLabel (t, step), juce::Rectangle<float> (x - 40.0f, a.area.getBottom() + 6.0f, 80.0f, 14.0f),
                        juce::Justification::centred, false);
        }
    }
}

juce::Path tracePath (const Axis& a, const std::vector<float>& levelsDb, double hopSeconds, bool closed)
{
    juce::Path p;
    if (levelsDb.empty())
        return p;
    // A closed path starts and ends on the floor so the input can be filled as an area.
    if (closed)
        p.startNewSubPath (a.x (0.0), a.y (a.bottomDb));
    for (size_t i = 0; i < levelsDb.size(); ++i)
    {
        // Each value is placed at the middle of its hop.
        const double t = (i + 0.5) * hopSeconds;
        const float y = a.y (std::isfinite (levelsDb[i]) ? levelsDb[i] : a.bottomDb);
        if (i == 0 && ! closed)
            p.startNewSubPath (a.x (t), y);
        else
            p.lineTo (a.x (t), y);
    }
    if (closed)
    {
        p.lineTo (a.x ((levelsDb.size()) * hopSeconds), a.y (a.bottomDb));
        p.closeSubPath();
    }
    return p;
}

void legend (juce::Graphics& g, float x, float y, juce::Colour c, const juce::String& text)
{
    g.setColour (c);
    g.fillRect (x, y + 5.0f, 18.0f, 3.0f);
    g.setColour (kText);
    g.setFont (font (12.0f));
    g.drawText (text, juce::Rectangle<float> (x + 24.0f, y, 140.0f, 14.0f), juce::Justification::centredLeft, false);
}
} // namespace

juce::Image drawReport (const juce::String& title, double sampleRate, int channels,
                        const LevelMeter& in, const LevelMeter& out, const GainReductionTrace& gr)
{
    juce::Image image (juce::Image::RGB, kReportWidth, kReportHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (kBack);

    const double hopSeconds = in.traceHop() / sampleRate;
    // The span comes from the input trace length; the 1 ms floor keeps Axis from dividing by zero
    // when the trace is empty.
    const double seconds = std::max ((double) in.trace().size() * hopSeconds, 1.0e-3);

    g.setColour (kText);
    g.setFont (font (15.0f, true));
    g.drawText (title, juce::Rectangle<int> (kLeft, 10, kReportWidth - kLeft - kRight, 20), juce::Justification::centredLeft, true);

    const float plotWidth = (float) (kReportWidth - kLeft - kRight);
    const float plotHeight = (float) (kReportHeight - kTop - kBottom - kGap);
    // The plot height is split 60/40 between levels and gain reduction.
    const juce::Rectangle<float> levelArea ((float) kLeft, (float) kTop, plotWidth, plotHeight * 0.6f);
    const juce::Rectangle<float> grArea ((float) kLeft, levelArea.getBottom() + (float) kGap, plotWidth, plotHeight * 0.4f);

    // Levels: RMS over short hops, input filled and dim, output as a line.
    const Axis levels { levelArea, seconds, 0.0f, kLevelFloorDb };
    drawFrame (g, levels, "Level (RMS)", 10.0f, "dBFS");
    drawTimeGrid (g, levels, false);
    g.setColour (kDim.withAlpha (0.55f));
    g.fillPath (tracePath (levels, in.trace(), hopSeconds, true));
    g.setColour (kAccent);
    g.strokePath (tracePath (levels, out.trace(), hopSeconds, false), juce::PathStrokeType (1.4f));
    legend (g, levelArea.getRight() - 300.0f, levelArea.getY() + 6.0f, kDim, "input");
    legend (g, levelArea.getRight() - 160.0f, levelArea.getY() + 6.0f, kAccent, "output");

    // Gain reduction: 0 dB at the top, deeper reduction further down.
    const float deepest = std::max ({ 6.0f, gr.maxDb (0), channels > 1 ? gr.maxDb (1) : 0.0f });
    // With 10 dB deepest the step is 2 and the bottom -10 dB; with 13 dB the step is 3 and the
    // bottom -ceil(13/3) × 3 = -15 dB.
    const float grStep = deepest <= 6.0f ? 1.0f : deepest <= 12.0f ? 2.0f : deepest <= 24.0f ? 3.0f : 6.0f;
    const Axis reduction { grArea, seconds, 0.0f, -std::ceil (deepest / grStep) * grStep };
    drawFrame (g, reduction, "Gain reduction", grStep, "dB");
    drawTimeGrid (g, reduction, true);
    const juce::Colour grColours[] = { kAccent, kSpec };
    for (int c = 0; c < std::min (channels, 2); ++c)
    {
        juce::Path p;
        bool started = false;
        for (size_t i = 0; i < gr.seconds.size(); ++i)
        {
            const double t = juce::jlimit (0.0, seconds, gr.seconds[i]);
            // Points at negative times, from blocks that end before the latency has passed, are
            // left out; later points are clamped to the span.
            if (gr.seconds[i] < 0.0)
                continue;
            // Reduction is plotted negated, so larger values go further down the axis.
            const float y = reduction.y (-gr.grDb[i][(size_t) c]);
            if (! started)
                p.startNewSubPath (reduction.x (t), y);
            else
                p.lineTo (reduction.x (t), y);
            started = true;
        }
        g.setColour (grColours[c]);
        g.strokePath (p, juce::PathStrokeType (c == 0 ? 1.6f : 1.4f));
        // With two or more channels the first legend sits further left so that the two legends do
        // not overlap.
        legend (g, grArea.getRight() - (channels > 1 && c == 0 ? 300.0f : 160.0f), grArea.getY() + 6.0f, grColours[c],
                channels == 1 ? juce::String ("channel 1") : juce::String ("channel ") + juce::String (c + 1));
    }

    g.setColour (kDim);
    g.setFont (font (12.0f));
    g.drawText ("time", juce::Rectangle<float> (grArea.getRight() - 60.0f, grArea.getBottom() + 20.0f, 60.0f, 14.0f),
                juce::Justification::centredRight, false);
    return image;
}

void writeReportPng (const juce::File& file, const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    // Encoding happens in memory first, so a failure throws an output error before the file is
    // touched.
    if (! png.writeImageToStream (image, stream))
        throw RenderError (RenderError::output, "cannot encode the report picture");
    writeFileCompletely (file, stream.getMemoryBlock(), "report");
}
