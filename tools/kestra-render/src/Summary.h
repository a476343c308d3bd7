#pragma once

#include <juce_core/juce_core.h>

class LevelMeter;
struct GainReductionTrace;
struct RenderStats;

// What happened in a render, for the closing text or JSON.
struct RenderSummary
{
    juce::String input;         // file name, or "demo"
    juce::String output;
    double sampleRate = 0.0;
    int channels = 0;
    double seconds = 0.0;       // length of the audio
    const LevelMeter* in = nullptr;
    const LevelMeter* out = nullptr;
    const GainReductionTrace* gr = nullptr;
    const RenderStats* stats = nullptr;
};

juce::String summaryText (const RenderSummary& s);

// One JSON object on one line; levels of silence are null.
juce::String summaryJson (const RenderSummary& s);
