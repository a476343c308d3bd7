#pragma once

#include "tessel/model/BaryRows.h"
#include "tessel/rt/KnobDesigner.h"

namespace tessel
{

// Runs designer d on (row, x, y, fs) through its phase iteration, leaving it
// at the start of refine with a provisional design to read and the rest of the
// design to resume. Bounded work, no allocation.
void designStandIn (rt::KnobDesigner& d, const model::Bary& row, double x, double y, double fs) noexcept;

} // namespace tessel
