#include "tessel/rt/SideBySide.h"

#include "tessel/rt/LoopBuild.h"

#include <array>
#include <cstdint>
#include <utility>

// block2: the loop compiled for the filters' structure where it is one of
// kFastShapes, else the general loop; on processors with AVX2, the builds of
// both for AVX2. series2: with AVX2, the pairs of kFastSeries in one pass.
namespace tessel::rt
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TESSEL_RT_AVX2 1
#else
#define TESSEL_RT_AVX2 0
#endif

namespace
{
// How many samples the second filter of a series pass runs behind the first:
// enough for the first's output sum to be done before the second reads it.
constexpr int kSeriesLag = 4;

using Loop = void (*) (RtFilter&, RtFilter&, double*, double*, long) noexcept;

template <int I, bool WriteOut>
void shapedLoop (RtFilter& fl, RtFilter& fr, double* l, double* r, long n) noexcept
{
    runShape<ShapeAt<I>, WriteOut> (fl, fr, l, r, n);
}

template <bool WriteOut>
void generalLoop (RtFilter& fl, RtFilter& fr, double* l, double* r, long n) noexcept
{
    runAnyShape<WriteOut> (fl, fr, l, r, n);
}

#if TESSEL_RT_AVX2
// The same loops with VEX encoding: three-operand instructions, so fewer
// register copies. No fused multiply-add, so the arithmetic is unchanged.
template <int I, bool WriteOut>
__attribute__ ((target ("avx2"))) void shapedLoopAvx2 (RtFilter& fl, RtFilter& fr, double* l, double* r,
                                                      long n) noexcept
{
    runShape<ShapeAt<I>, WriteOut> (fl, fr, l, r, n);
}

template <bool WriteOut>
__attribute__ ((target ("avx2"))) void generalLoopAvx2 (RtFilter& fl, RtFilter& fr, double* l, double* r,
                                                       long n) noexcept
{
    runAnyShape<WriteOut> (fl, fr, l, r, n);
}
#endif

#if TESSEL_RT_AVX2
template <int Series>
__attribute__ ((target ("avx2"))) void seriesLoopAvx2 (RtFilter* const (&a)[2], RtFilter* const (&b)[2], double* l,
                                                      double* r, double* midL, double* midR, long n) noexcept
{
    constexpr SeriesShapes s = kFastSeries[Series];
    runSeries<ShapeAt<s.first>, ShapeAt<s.second>, kSeriesLag> (a, b, l, r, midL, midR, n);
}

using SeriesLoop = void (*) (RtFilter* const (&)[2], RtFilter* const (&)[2], double*, double*, double*, double*,
                             long) noexcept;

template <int... I>
constexpr std::array<SeriesLoop, sizeof...(I)> seriesLoops (std::integer_sequence<int, I...>) noexcept
{
    return { &seriesLoopAvx2<I>... };
}

// The one-pass loop of each entry of kFastSeries, in its order.
constexpr auto kSeriesLoopsAvx2 = seriesLoops (std::make_integer_sequence<int, kFastSeriesCount> {});
#endif

// The loop of each entry of kFastShapes, in its order.
template <bool WriteOut, class Indices = std::make_integer_sequence<int, kFastShapeCount>>
struct ShapedLoops;

template <bool WriteOut, int... I>
struct ShapedLoops<WriteOut, std::integer_sequence<int, I...>>
{
    static constexpr Loop baseline[] = { &shapedLoop<I, WriteOut>... };
#if TESSEL_RT_AVX2
    static constexpr Loop avx2[] = { &shapedLoopAvx2<I, WriteOut>... };
#endif
};

bool processorHasAvx2() noexcept
{
#if TESSEL_RT_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

// A structure's key and its index in kFastShapes.
struct KeyedShape
{
    int64_t key;
    int32_t index;
};

// kFastShapes by key, ascending, for a binary search.
constexpr std::array<KeyedShape, kFastShapeCount> sortedKeys() noexcept
{
    std::array<KeyedShape, kFastShapeCount> keys {};
    for (int i = 0; i < kFastShapeCount; ++i)
    {
        const KeyedShape k { kFastShapes[i].key(), i };
        int j = i;
        for (; j > 0 && keys[(size_t) j - 1].key > k.key; --j)
            keys[(size_t) j] = keys[(size_t) j - 1];
        keys[(size_t) j] = k;
    }
    return keys;
}

constexpr auto kSortedKeys = sortedKeys();

// Decided once when the library loads, so that the audio thread only reads it.
// (Read before that, it is zero: the general build, slower but the same.)
const LoopBuild kFastestBuild = processorHasAvx2() ? LoopBuild::shapedAvx2 : LoopBuild::shaped;
} // namespace

int fastShapeIndex (const RtFilter& f) noexcept
{
    const int64_t key = FilterShape::key (f.nFir, f.nPairs, f.nReal, f.realMult);
    size_t lo = 0, hi = kSortedKeys.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (kSortedKeys[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < kSortedKeys.size() && kSortedKeys[lo].key == key ? kSortedKeys[lo].index : -1;
}

bool runsOnThisProcessor (LoopBuild build) noexcept
{
    return build != LoopBuild::shapedAvx2 || processorHasAvx2();
}

template <bool WriteOut>
void block2With (LoopBuild build, RtFilter& left, RtFilter& right, double* l, double* r, long n) noexcept
{
    const int shape = build == LoopBuild::general ? -1 : fastShapeIndex (left);
#if TESSEL_RT_AVX2
    if (build == LoopBuild::shapedAvx2)
    {
        if (shape >= 0)
            ShapedLoops<WriteOut>::avx2[shape](left, right, l, r, n);
        else
            generalLoopAvx2<WriteOut> (left, right, l, r, n);
        return;
    }
#endif
    if (shape >= 0)
        ShapedLoops<WriteOut>::baseline[shape](left, right, l, r, n);
    else
        generalLoop<WriteOut> (left, right, l, r, n);
}

template <bool WriteOut>
void block2 (RtFilter& left, RtFilter& right, double* l, double* r, long n) noexcept
{
    block2With<WriteOut> (kFastestBuild, left, right, l, r, n);
}

void series2With (LoopBuild build, RtFilter (&first)[2], RtFilter (&second)[2], double* l, double* r, double* midL,
                  double* midR, long n) noexcept
{
#if TESSEL_RT_AVX2
    if (build == LoopBuild::shapedAvx2 && n > kSeriesLag)
    {
        const int a = fastShapeIndex (first[0]), b = fastShapeIndex (second[0]);
        for (int i = 0; i < kFastSeriesCount; ++i)
            if (kFastSeries[i].first == a && kFastSeries[i].second == b)
            {
                RtFilter* const fa[] = { &first[0], &first[1] };
                RtFilter* const fb[] = { &second[0], &second[1] };
                kSeriesLoopsAvx2[(size_t) i](fa, fb, l, r, midL, midR, n);
                return;
            }
    }
#endif
    block2With<true> (build, first[0], first[1], l, r, n);
    for (long i = 0; i < n; ++i)
    {
        midL[i] = l[i];
        midR[i] = r[i];
    }
    block2With<true> (build, second[0], second[1], l, r, n);
}

void series2 (RtFilter (&first)[2], RtFilter (&second)[2], double* l, double* r, double* midL, double* midR,
              long n) noexcept
{
    series2With (kFastestBuild, first, second, l, r, midL, midR, n);
}

template void block2With<true> (LoopBuild, RtFilter&, RtFilter&, double*, double*, long) noexcept;
template void block2With<false> (LoopBuild, RtFilter&, RtFilter&, double*, double*, long) noexcept;
template void block2<true> (RtFilter&, RtFilter&, double*, double*, long) noexcept;
template void block2<false> (RtFilter&, RtFilter&, double*, double*, long) noexcept;

} // namespace tessel::rt
