#include "tessel/model/FixedTables.h"

namespace tessel::model
{

// Model 0 is the console's base response; 1..5 the low-pass options 6, 8, 10,
// 14 and 18 kHz; 6 the path taken with the equaliser switched out, applied
// after the base (its first zero pair cancels the base's 2.9 Hz high-pass).
const std::array<Fixed, 7> kFixed { {
    { 7, 0, 0 },
    { 6, 7, 13 },
    { 6, 13, 24 },
    { 6, 19, 35 },
    { 6, 25, 46 },
    { 6, 31, 57 },
    { 8, 37, 68 },
} };

const std::array<int32_t, 45> kFixedType { {
    3, 1, 2, 1, 2, 1, 0,
    1, 4, 2, 1, 2, 1,
    1, 4, 2, 1, 2, 1,
    1, 4, 2, 1, 2, 1,
    1, 4, 2, 1, 2, 1,
    1, 4, 2, 1, 2, 1,
    2, 1, 6, 2, 1, 2, 1, 0,
} };

// Some values lie beyond the clamps of the evaluation (corner 1 Hz .. e^13 Hz,
// Q e^-4 .. e^4); they are kept as stored and take effect clamped.
const std::array<double, 82> kFixedPar { {
    // model 0
    1.05938, -0.785554, 4.61889, -1.69415, 4.63069, -1.58026, 13.4689, 4.0177, 11.5161, -0.74875, 13, -2.77203,
    0.135771,
    // model 1
    13, -4.00005, 15.5772, 10.3185, 0.406944, 10.2109, -4.00001, 7.61878, -1.45668, 8.49856, -0.174934,
    // model 2
    10.7462, -3.99779, 13.4416, 10.5186, 0.467022, 13.0033, 4.0569, 8.8889, -2.14595, 8.79161, -0.230077,
    // model 3
    12.9999, -3.21864, 13.4279, 10.5975, 0.798474, 13.0015, 4.19317, 10.2214, -0.619376, 8.97732, -0.00909868,
    // model 4
    9.47753, -4, 15.1399, 10.5902, 0.462895, 13.0263, 4.28281, 8.06514, -2.58904, 9.32688, -0.114653,
    // model 5
    9.541, -3.99955, 14.3538, 10.5954, 0.459489, 13.1824, 4.02864, 8.13718, -2.5978, 9.58216, 0.0353245,
    // model 6
    1.05938, -0.785554, 1.06693, -0.776398, 0, 4.83175, -1.51919, 4.79315, -1.45255, 10.8144, -0.560601, 10.8274,
    -0.129287, -0.0265891,
} };

} // namespace tessel::model
