#pragma once

#include <juce_graphics/juce_graphics.h>

class LevelMeter;
struct GainReductionTrace;

// A picture of a render: input and output level over time above, the gain
// reduction of each channel below, on a shared time axis with dB scales, in
// the plug-in's colours.
constexpr int kReportWidth = 1200;
constexpr int kReportHeight = 640;

juce::Image drawReport (const juce::String& title, double sampleRate, int channels,
                        const LevelMeter& in, const LevelMeter& out, const GainReductionTrace& gr);

// Encodes the picture as PNG and writes it completely or not at all.
void writeReportPng (const juce::File& file, const juce::Image& image);
