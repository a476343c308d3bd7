#pragma once

// The make-up gain knob law: gain in dB at every 1 % of knob travel. Rows 0 to
// 9 are below the point where the law fades in and are never read.
namespace oc_tables
{
extern const float GAIN_LAW[101];
} // namespace oc_tables
