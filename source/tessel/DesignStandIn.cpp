#include "tessel/DesignStandIn.h"

namespace tessel
{

void designStandIn (rt::KnobDesigner& d, const model::Bary& row, double x, double y, double fs) noexcept
{
    d.begin (row, x, y, fs);
    // An empty row finishes at once; any other stops where refining begins.
    while (d.state < rt::KnobDesigner::State::refine)
        d.step();
}

} // namespace tessel
