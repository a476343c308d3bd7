#pragma once

namespace oc
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Decibels of amplitude to nepers (natural-log units) and back.
constexpr double kNeperPerDb = 0.11512925464970228420;    // ln(10) / 20
constexpr double kDbPerNeper = 8.68588963806503655302;    // 20 / ln(10)

// Signal values of this magnitude or more (and non-finite ones) are not
// signal: every stage that takes samples in reads them as 0, and detectors and
// peak meters ignore them.
constexpr float kMaxInput = 10000.0f;
} // namespace oc
