#pragma once

#include <array>
#include <cstdint>

namespace tessel::model
{

// One factor-form model: `count` elements whose types start at typeStart in
// kFixedType and whose parameters start at parStart in kFixedPar.
struct Fixed
{
    int32_t count;
    int32_t typeStart;
    int32_t parStart;
};

// Element types: 0 gain, 1 second-order low-pass, 2 zero pair, 3 second-order
// high-pass, 4 first-order low-pass, 5 real zero, 6 first-order high-pass.
// Parameters are natural logarithms of Hz, of Q or of a linear gain.
extern const std::array<Fixed, 7> kFixed;
extern const std::array<int32_t, 45> kFixedType;
extern const std::array<double, 82> kFixedPar;

} // namespace tessel::model
