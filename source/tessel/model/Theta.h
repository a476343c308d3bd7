#pragma once

#include "tessel/model/BaryRows.h"

#include <array>

namespace tessel::model
{

// The barycentric coefficients of all rows, fitted offline to the console's
// circuit model by tools/tessel-fit, which writes Theta.cpp.
extern const std::array<double, kThetaSize> kTheta;

} // namespace tessel::model
