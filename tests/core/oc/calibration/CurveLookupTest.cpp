#include "oc/calibration/CurveLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The batch lookup at every width against the one-at-a-time lookup, bit for
// bit: across the table, between its entries, at and beyond both ends, and for
// the non-finite levels a faulty side chain could bring.
template <int W>
void expectBatchMatchesLookup()
{
    oc::Curves curves;
    for (int i = 0; i < oc::Curves::kSize; ++i)
        curves.comp[i] = 1.25f + 0.37f * (float) i + 0.01f * (float) (i * i % 7);

    constexpr float scale = 2.5f, offset = 10.0f;    // x = scale * level + offset
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float last = (float) (oc::Curves::kSize - 1);
    std::vector<float> levels = { -inf, -1e30f, -4.0f, -offset / scale, std::nextafter (-offset / scale, 1.0f),
                                  (last - offset) / scale, std::nextafter ((last - offset) / scale, 0.0f),
                                  1e30f, inf, std::numeric_limits<float>::quiet_NaN() };
    for (float l = -5.0f; l < 80.0f; l += 0.173f)
        levels.push_back (l);
    while (levels.size() % W != 0)
        levels.push_back (0.0f);

    std::vector<float> got (levels.size());
    oc::lookupCurveBatch<W> (curves.comp, levels.data(), scale, offset, got.data(), (int) levels.size());
    for (size_t j = 0; j < levels.size(); ++j)
    {
        const float expected = oc::lookupCurve (curves.comp, scale * levels[j] + offset);
        EXPECT_EQ (got[j], expected) << "level " << levels[j];
    }
}
}

TEST (CurveLookup, BatchesMatchOneAtATime)
{
    expectBatchMatchesLookup<4>();
    expectBatchMatchesLookup<8>();
}
