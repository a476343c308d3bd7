#pragma once

#include "tessel/rt/Capacity.h"

#include <complex>
#include <cstdint>

namespace tessel::rt
{

// Structure on fixed storage (see tessel::Structure): same sorting, same
// column order. No allocation.
struct StructRT
{
    int32_t nZero = 0;
    int32_t nReal = 0;
    int32_t nPairs = 0;
    double real[kMaxDigital] {};
    int32_t mult[kMaxDigital] {};
    std::complex<double> pairs[kMaxDigital] {};

    int columnCount () const noexcept;
};

// Sorts count roots (count <= kMaxDigital) into out, as tessel::structure.
void structureRT (const std::complex<double>* roots, int count, StructRT& out) noexcept;

// The columnCount() basis values at z, as tessel::columns.
void columnsRT (const StructRT& s, std::complex<double> z, std::complex<double>* out) noexcept;

} // namespace tessel::rt
