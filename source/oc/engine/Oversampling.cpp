/*
 * Maps a sample rate to the oversampling factor, then to the base-rate latency that factor fixes.
 */
#include "oc/engine/Oversampling.h"

namespace oc
{
int oversamplingFor (double sampleRate) noexcept
{
    return sampleRate < kOversamplingSplitHz ? 4 : 2;
}

int latencyFor (double sampleRate) noexcept
{
    return oversamplingFor (sampleRate) == 4 ? 29 : 23;
}
} // namespace oc
