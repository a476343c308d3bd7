/*
 * Pi and two pi in double precision, for the dsp code.
 */
#pragma once

namespace dsp
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
} // namespace dsp
