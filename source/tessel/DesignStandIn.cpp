#include "tessel/DesignStandIn.h"

namespace tessel
{

void designStandIn (rt::KnobDesigner& d, const model::Bary& row, double x, double y, double fs) noexcept
{
    d.begin (row, x, y, fs);
    while (d.state <= 4 && d.state != 14)
        d.step();
}

} // namespace tessel
