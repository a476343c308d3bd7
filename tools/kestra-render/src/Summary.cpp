/*
 * Turns a RenderSummary into a multi-line text report or a JSON string. Both read the same data
 * through the summary's pointers to the input and output LevelMeters, the GainReductionTrace and
 * the RenderStats, so all four must be set before either function is called. Non-finite levels,
 * such as those of silence, print as -inf in the text and become void values in the JSON.
 */
#include "Summary.h"

#include "Measurements.h"
#include "Renderer.h"

#include <cmath>

namespace
{
juce::String db (double v, const char* unit)
{
    // Any non-finite value, NaN included, prints as -inf rather than as a number.
    if (! std::isfinite (v))
        return juce::String ("-inf ") + unit;
    return juce::String (v, 1) + " " + unit;
}

juce::var number (double v, int decimals)
{
    // A void var is written as null by the JSON writer, so silence never shows up as a number.
    if (! std::isfinite (v))
        return {};
    const double scale = std::pow (10.0, decimals);
    // Rounds to the given number of decimals, half away from zero: -12.3456 with 2 decimals gives
    // -1234.56, rounded to -1235, then -12.35.
    return std::round (v * scale) / scale;
}

double speedOf (const RenderSummary& s)
{
    // Audio length divided by render time: 20 s of audio rendered in 0.5 s gives 40. A render time
    // of zero gives 0 instead of a division by zero.
    return s.stats->seconds > 0.0 ? s.seconds / s.stats->seconds : 0.0;
}
} // namespace

juce::String summaryText (const RenderSummary& s)
{
    juce::String t;
    t << "Rendered " << s.input << " -> " << s.output << "\n"
      << "  " << juce::String (s.seconds, 2) << " s, " << s.channels << (s.channels == 1 ? " channel" : " channels")
      << ", " << juce::String (s.sampleRate, 0) << " Hz, block " << s.stats->blockSize
      << ", latency " << s.stats->latency << " samples (compensated)\n"
      << "                 input        output\n"
      << "  peak      " << db (s.in->peakDb(), "dBFS").paddedLeft (' ', 11) << "  " << db (s.out->peakDb(), "dBFS").paddedLeft (' ', 11) << "\n"
      << "  RMS       " << db (s.in->rmsDb(), "dBFS").paddedLeft (' ', 11) << "  " << db (s.out->rmsDb(), "dBFS").paddedLeft (' ', 11) << "\n"
      << "  loudness  " << db (s.in->loudnessLufs(), "LUFS").paddedLeft (' ', 11) << "  " << db (s.out->loudnessLufs(), "LUFS").paddedLeft (' ', 11) << "\n";
    // Channels are counted from 1 in the text, but maxDb and averageDb take indexes 0 up to
    // channels minus 1.
    for (int c = 0; c < s.channels; ++c)
        t << "  gain reduction, channel " << (c + 1) << ": max " << juce::String (s.gr->maxDb (c), 1)
          << " dB, average " << juce::String (s.gr->averageDb (c), 1) << " dB\n";
    t << "  speed " << juce::String (speedOf (s), 1) << " x real time (" << juce::String (s.stats->seconds, 2) << " s)\n";
    return t;
}

juce::String summaryJson (const RenderSummary& s)
{
    // Each level object is handed to a var, which owns the DynamicObject by reference count, so
    // nothing here deletes it.
    auto level = [] (const LevelMeter& m)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("peakDbfs", number (m.peakDb(), 2));
        o->setProperty ("rmsDbfs", number (m.rmsDb(), 2));
        o->setProperty ("loudnessLufs", number (m.loudnessLufs(), 2));
        return juce::var (o);
    };

    // Arrays in channel order, so index 0 here is channel 1 in the text report.
    juce::Array<juce::var> grMax, grAverage;
    for (int c = 0; c < s.channels; ++c)
    {
        grMax.add (number (s.gr->maxDb (c), 2));
        grAverage.add (number (s.gr->averageDb (c), 2));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("input", s.input);
    root->setProperty ("output", s.output);
    root->setProperty ("sampleRate", s.sampleRate);
    root->setProperty ("channels", s.channels);
    root->setProperty ("seconds", number (s.seconds, 4));
    root->setProperty ("blockSize", s.stats->blockSize);
    root->setProperty ("latencySamples", s.stats->latency);
    root->setProperty ("in", level (*s.in));
    root->setProperty ("out", level (*s.out));
    root->setProperty ("gainReductionMaxDb", grMax);
    root->setProperty ("gainReductionAverageDb", grAverage);
    root->setProperty ("renderSeconds", number (s.stats->seconds, 4));
    root->setProperty ("speedRealTime", number (speedOf (s), 2));
    // The true argument selects the compact all-on-one-line form of the JSON.
    return juce::JSON::toString (juce::var (root), true);
}
