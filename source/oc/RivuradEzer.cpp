#include "oc/RivuradEzer.h"

namespace oc
{
RivuradEzer::RivuradEzer() noexcept {}
void RivuradEzer::prepare (double, int, const Curves*) {}
void RivuradEzer::reset() noexcept {}
void RivuradEzer::setPeakReduction (double) noexcept {}
void RivuradEzer::process (float* const*, int, const float* const*) noexcept {}
void RivuradEzer::up (HalfBand<47, 65>&, HalfBand<23, 90>&, float, float*) noexcept {}
void RivuradEzer::clearSignalState() noexcept {}
void RivuradEzer::clearStage (int) noexcept {}
void RivuradEzer::setupStage() {}
} // namespace oc
