#pragma once

#include "plugin/ParameterTable.h"
#include "plugin/ParameterMaking.h"

#include <array>

// The equaliser stage's host parameters: the table's last group, appended
// after the compressor and key parameters with ID version 2.
namespace tsst
{
constexpr int kFirst = params::firstOf (params::Group::tessel);
constexpr int kNumParams = params::countOf (params::Group::tessel);

// Index order of the stage's parameters, also the order in which the stage
// receives their raw values.
enum Index
{
    on, hf, hfGain, mid, midGain, hiQ, lf, lfGain, hp, lp, eqIn, filtIn, phase
};

inline constexpr std::array<const char*, kNumParams> kIds = []
{
    std::array<const char*, kNumParams> ids {};
    for (int i = 0; i < kNumParams; ++i)
        ids[(size_t) i] = params::idOf (kFirst + i);
    return ids;
}();

static_assert (kNumParams == phase + 1 && kFirst + on == params::tsOn && kFirst + phase == params::tsPhase,
               "the stage's index order follows the table");

void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
} // namespace tsst
