#pragma once

#include "tessel/rt/RtFilter.h"

namespace tessel::rt
{

// The builds of block2's loops. block2 runs the fastest this processor has;
// the tests and benchmarks name one to compare them. All give bit-identical
// results.
enum class LoopBuild
{
    general,    // one loop for every structure, the counts read at run time
    shaped,     // a loop per structure of kFastShapes, else the general one
    shapedAvx2  // the same compiled for AVX2 (without fused multiply-add)
};

// Whether this processor runs the build.
bool runsOnThisProcessor (LoopBuild build) noexcept;

// block2 with the given build; the processor must run it.
template <bool WriteOut>
void block2With (LoopBuild build, RtFilter& left, RtFilter& right, double* l, double* r, long n) noexcept;

extern template void block2With<true> (LoopBuild, RtFilter&, RtFilter&, double*, double*, long) noexcept;
extern template void block2With<false> (LoopBuild, RtFilter&, RtFilter&, double*, double*, long) noexcept;

// series2 with the given build. The AVX2 build runs the pairs of kFastSeries
// in one pass; every other case runs block2With twice.
void series2With (LoopBuild build, RtFilter (&first)[2], RtFilter (&second)[2], double* l, double* r, double* midL,
                  double* midR, long n) noexcept;

} // namespace tessel::rt
