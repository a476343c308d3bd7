#include "oc/Cell.h"

namespace oc
{
void Cell::prepare (double, const Tune&) noexcept {}
void Cell::clear() noexcept {}
double Cell::charge (double) noexcept { return u; }
void Cell::decay() noexcept {}
double Cell::step (double) noexcept { return gain(); }
void Cell::finishStep (double, double, double, double) noexcept {}
} // namespace oc
