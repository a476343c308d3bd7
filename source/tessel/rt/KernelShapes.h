#pragma once

#include "tessel/rt/RtFilter.h"

#include <cstdint>
#include <initializer_list>

namespace tessel::rt
{

// The structure of a modal filter: its delayed-input terms, the multiplicity
// of each real pole in order, and its complex pairs.
struct FilterShape
{
    static constexpr int kMaxReal = 8;

    int32_t nFir = 0;
    int32_t nPairs = 0;
    int32_t nReal = 0;
    int32_t mult[kMaxReal] {};

    constexpr int terms() const noexcept
    {
        int sum = 0;
        for (int i = 0; i < nReal; ++i)
            sum += mult[i];
        return sum;
    }

    // A number that tells structures apart, -1 for one beyond kMaxReal poles
    // or a multiplicity above 15.
    static constexpr int64_t key (int nFir, int nPairs, int nReal, const int32_t* mult) noexcept
    {
        if (nFir < 0 || nFir > 31 || nPairs < 0 || nPairs > 31 || nReal < 0 || nReal > kMaxReal)
            return -1;
        int64_t k = nFir | nPairs << 5 | nReal << 10;
        for (int i = 0; i < nReal; ++i)
        {
            if (mult[i] < 1 || mult[i] > 15)
                return -1;
            k |= (int64_t) mult[i] << (14 + 4 * i);
        }
        return k;
    }

    constexpr int64_t key() const noexcept { return key (nFir, nPairs, nReal, mult); }
};

constexpr FilterShape filterShape (int nFir, int nPairs, std::initializer_list<int> mult) noexcept
{
    FilterShape s;
    s.nFir = nFir;
    s.nPairs = nPairs;
    for (int m : mult)
        s.mult[s.nReal++] = m;
    return s;
}

// The structures the equaliser's filters take at 44.1, 48 and 96 kHz: the
// base and equaliser-out responses, the high- and low-pass designs and their
// combinations, and the knob bands' designs over the whole range of every
// switch and knob (the rates below 80 kHz give the same set). Below 80 kHz a
// design carries the mapping's fixed poles (one delay and a double real
// pole). block2 runs each of these with a loop compiled for its structure,
// any other with the general loop.
inline constexpr FilterShape kFastShapes[] = {
    // 96 kHz.
    filterShape (0, 1, { 1 }),
    filterShape (0, 2, { 1 }),
    filterShape (0, 1, { 1, 1 }),
    filterShape (0, 2, { 1, 1 }),
    filterShape (0, 0, { 1, 1, 1 }),
    filterShape (0, 1, { 1, 1, 1 }),
    filterShape (0, 2, { 1, 1, 1 }),
    filterShape (0, 0, { 1, 1, 1, 1 }),
    filterShape (0, 1, { 1, 1, 1, 1 }),
    filterShape (0, 2, { 1, 1, 1, 1 }),
    filterShape (0, 0, { 1, 1, 1, 1, 1 }),
    filterShape (0, 1, { 1, 1, 1, 1, 1 }),
    filterShape (0, 2, { 1, 1, 1, 1, 1 }),
    filterShape (0, 0, { 1, 1, 1, 1, 1, 1 }),
    filterShape (0, 2, { 1, 1, 1, 1, 1, 1 }),
    filterShape (0, 0, { 1, 1, 1, 1, 1, 1, 1 }),
    filterShape (2, 1, { 2, 1 }),
    filterShape (3, 1, { 1, 1 }),
    filterShape (3, 0, { 1, 1, 1, 1, 1 }),
    // 44.1 and 48 kHz.
    filterShape (1, 1, { 2, 1 }),
    filterShape (1, 2, { 2, 1 }),
    filterShape (1, 1, { 2, 1, 1 }),
    filterShape (1, 2, { 2, 1, 1 }),
    filterShape (1, 0, { 2, 1, 1, 1 }),
    filterShape (1, 1, { 2, 1, 1, 1 }),
    filterShape (1, 2, { 2, 1, 1, 1 }),
    filterShape (1, 0, { 2, 1, 1, 1, 1 }),
    filterShape (1, 1, { 2, 1, 1, 1, 1 }),
    filterShape (1, 2, { 2, 1, 1, 1, 1 }),
    filterShape (1, 0, { 2, 1, 1, 1, 1, 1 }),
    filterShape (1, 1, { 2, 1, 1, 1, 1, 1 }),
    filterShape (1, 2, { 2, 1, 1, 1, 1, 1 }),
    filterShape (1, 0, { 2, 1, 1, 1, 1, 1, 1 }),
    filterShape (1, 2, { 2, 1, 1, 1, 1, 1, 1 }),
    filterShape (1, 0, { 2, 1, 1, 1, 1, 1, 1, 1 }),
    filterShape (2, 1, { 2, 2, 1, 1 }),
    filterShape (3, 1, { 2, 2, 1 }),
    filterShape (3, 0, { 2, 1, 1, 1, 1, 1 }),
    filterShape (4, 1, { 2, 1, 1 }),
    filterShape (4, 0, { 2, 1, 1, 1, 1, 1 }),
};

inline constexpr int kFastShapeCount = (int) (sizeof (kFastShapes) / sizeof (kFastShapes[0]));

// The index of s in kFastShapes, or -1.
constexpr int fastShapeIndex (const FilterShape& s) noexcept
{
    for (int i = 0; i < kFastShapeCount; ++i)
        if (kFastShapes[i].key() == s.key())
            return i;
    return -1;
}

// Two structures (indices in kFastShapes) whose filters run in series, the
// first's output feeding the second, and share their real poles and pairs, so
// that series2 runs them in one pass, one in each half of a four-lane vector.
struct SeriesShapes
{
    int32_t first;
    int32_t second;
};

// The base response and the equaliser-out path below 80 kHz.
inline constexpr SeriesShapes kFastSeries[] = {
    { fastShapeIndex (filterShape (4, 0, { 2, 1, 1, 1, 1, 1 })), fastShapeIndex (filterShape (3, 0, { 2, 1, 1, 1, 1, 1 })) },
};

inline constexpr int kFastSeriesCount = (int) (sizeof (kFastSeries) / sizeof (kFastSeries[0]));

// The index in kFastShapes of f's structure, or -1.
int fastShapeIndex (const RtFilter& f) noexcept;

} // namespace tessel::rt
