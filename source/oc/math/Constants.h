#pragma once

#include "dsp/Constants.h"
#include "dsp/Sanitise.h"

namespace oc
{
using dsp::kPi;
using dsp::kTwoPi;
using dsp::kMaxInput;

// Decibels of amplitude to nepers (natural-log units) and back.
constexpr double kNeperPerDb = 0.11512925464970228420;    // ln(10) / 20
constexpr double kDbPerNeper = 8.68588963806503655302;    // 20 / ln(10)
} // namespace oc
