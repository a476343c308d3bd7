#pragma once

#include "tessel/model/BaryRows.h"

#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace tesselfit
{

// One barycentric row to be fitted: its place in the tables and the circuit
// response it stands for, as a function of the knob positions and frequency.
struct RowTarget
{
    std::string name;                 // e.g. "kNetR[37] hp 1 lf 4 hf 1"
    tessel::model::Bary row;
    std::function<std::complex<double> (double x, double y, double f)> response;
};

// Every non-empty row, in the order of the coefficient table.
std::vector<RowTarget> allRows();

} // namespace tesselfit
