#pragma once

namespace oc
{
// The channel engine oversamples 4x below 64 kHz and 2x at or above. The
// halfband chain and the latency-matched dry path follow from that factor, so
// the latency the processor reports to the host is fixed by the sample rate.
constexpr double kOversamplingSplitHz = 64000.0;

int oversamplingFor (double sampleRate) noexcept;

// Base-rate samples by which the engine's output lags its input: 29 at 4x,
// 23 at 2x.
int latencyFor (double sampleRate) noexcept;
} // namespace oc
