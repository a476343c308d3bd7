#pragma once

namespace tessel::rt
{

// Capacities of the knob designer's fixed storage. They follow from the model
// tables: rows have at most 10 support points, hence 10 analog poles; the
// mapping adds 3 fixed poles; a fit has at most 1 + 13 columns; the grid has
// 44 fixed points plus 5 per analog pole.
constexpr int kMaxSupport = 10;
constexpr int kMaxDigital = kMaxSupport + 3;
constexpr int kMaxColumns = kMaxDigital + 1;
constexpr int kMaxGrid = 44 + 5 * kMaxSupport;
constexpr int kMaxRows = 2 * kMaxGrid + kMaxColumns;   // rows of the least-squares matrix

// Fixed options of the knob designs (the offline defaults).
constexpr int kPhaseRounds = 40;
constexpr int kLmIterations = 40;

} // namespace tessel::rt
