#include "Measurements.h"

#include "RenderError.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace
{
double toDb (double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
}
} // namespace

void LevelMeter::Free::operator() (ebur128_state* s) const
{
    ebur128_destroy (&s);
}

LevelMeter::LevelMeter (int numChannels, double sampleRate, int traceHop)
    : channels (numChannels), hop (traceHop),
      loudness (ebur128_init ((unsigned int) numChannels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I))
{
    if (loudness == nullptr)
        throw RenderError (RenderError::input, "the loudness meter does not accept this sample rate");
    // A mono file is played on both loudspeakers: weighted like a dual-mono
    // pair, so that it measures as loud as the same signal in stereo.
    if (numChannels == 1)
        ebur128_set_channel (loudness.get(), 0, EBUR128_DUAL_MONO);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::add (const juce::AudioBuffer<float>& block)
{
    const int n = block.getNumSamples();
    interleaved.resize ((size_t) n * (size_t) channels);
    for (int i = 0; i < n; ++i)
    {
        double frameSquares = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const float x = block.getSample (c, i);
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = x;
            const double a = std::abs ((double) x);
            peak = std::max (peak, a);
            frameSquares += a * a;
        }
        sumSquares += frameSquares;
        hopSquares += frameSquares;
        if (++hopFill == hop)
        {
            traceDb.push_back ((float) toDb (std::sqrt (hopSquares / (hop * channels))));
            hopSquares = 0.0;
            hopFill = 0;
        }
    }
    count += n;
    ebur128_add_frames_float (loudness.get(), interleaved.data(), (size_t) n);
}

double LevelMeter::peakDb() const
{
    return toDb (peak);
}

double LevelMeter::rmsDb() const
{
    return count > 0 ? toDb (std::sqrt (sumSquares / ((double) count * channels))) : toDb (0.0);
}

double LevelMeter::loudnessLufs() const
{
    double lufs = 0.0;
    if (ebur128_loudness_global (loudness.get(), &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

float GainReductionTrace::maxDb (int channel) const
{
    // Readings stamped at or before the signal's start belong to blocks that
    // fall wholly inside the latency.
    float m = 0.0f;
    for (size_t i = 0; i < grDb.size(); ++i)
        if (seconds[i] > 0.0)
            m = std::max (m, grDb[i][(size_t) channel]);
    return m;
}

float GainReductionTrace::averageDb (int channel) const
{
    double sum = 0.0, span = 0.0, previous = 0.0;
    for (size_t i = 0; i < seconds.size(); ++i)
    {
        // Blocks that end before the signal starts (the latency's) carry no
        // time of the signal; the flush block may reach past its end.
        const double end = seconds[i];
        const double start = std::max (previous, 0.0);
        if (end > start)
        {
            sum += grDb[i][(size_t) channel] * (end - start);
            span += end - start;
        }
        previous = std::max (previous, end);
    }
    return span > 0.0 ? (float) (sum / span) : 0.0f;
}
