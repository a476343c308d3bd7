#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The equaliser stage's 13 host parameters. They are appended after the
// compressor and key parameters and carry ID version 2.
namespace tsst
{
constexpr int kNumParams = 13;

// Index order of the stage's parameters, also the order in which the stage
// receives their raw values.
inline constexpr std::array<const char*, kNumParams> kIds {
    "tsOn", "tsHf", "tsHfGain", "tsMid", "tsMidGain", "tsHiQ", "tsLf",
    "tsLfGain", "tsHp", "tsLp", "tsEqIn", "tsFiltIn", "tsPhase"
};

enum Index
{
    on, hf, hfGain, mid, midGain, hiQ, lf, lfGain, hp, lp, eqIn, filtIn, phase
};

void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
} // namespace tsst
