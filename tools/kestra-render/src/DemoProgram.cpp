#include "DemoProgram.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5; // 120 beats per minute

// A small deterministic noise source (the same sequence everywhere).
struct Noise
{
    std::uint32_t state = 0x12345678u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};

// Band-pass resonator (constant peak gain) for the voice's formants.
struct BandPass
{
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass (double hz, double q, double rate)
    {
        const double w = 2.0 * kPi * hz / rate, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process (double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Smooth level through a list of (time, dB) points.
double levelAt (double t, const std::initializer_list<std::array<double, 2>>& points)
{
    const std::array<double, 2>* previous = nullptr;
    for (const auto& p : points)
    {
        if (t < p[0])
        {
            if (previous == nullptr)
                return std::pow (10.0, p[1] / 20.0);
            const double f = (t - (*previous)[0]) / (p[0] - (*previous)[0]);
            const double s = 0.5 - 0.5 * std::cos (kPi * f);
            return std::pow (10.0, ((*previous)[1] + s * (p[1] - (*previous)[1])) / 20.0);
        }
        previous = &p;
    }
    return std::pow (10.0, (*previous)[1] / 20.0);
}
} // namespace

juce::AudioBuffer<float> synthesiseDemo()
{
    const double rate = kDemoSampleRate;
    const int n = (int) (kDemoSeconds * rate);
    juce::AudioBuffer<float> out (2, n);

    Noise noise;
    BandPass formants[] = { { 750.0, 6.0, rate }, { 1150.0, 8.0, rate }, { 2800.0, 10.0, rate } };
    const double formantGain[] = { 1.0, 0.6, 0.25 };

    // Bass roots per two-second bar, and the voice's melody per half bar.
    const double bassRoots[] = { 41.20, 65.41, 49.00, 73.42 };
    const double melody[] = { 220.0, 246.9, 261.6, 293.7, 329.6, 293.7, 261.6, 246.9 };
    // Phrase levels in dB: the swings a leveler evens out.
    const double phraseDb[] = { -20, -8, -16, -4, -22, -6, -12, -2, -18, -3 };

    double kickPhase = 0, bassPhase = 0, voicePhase = 0, bassLow = 0, hatPrev = 0;

    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;

        // Section levels: quiet verse, loud chorus, a breakdown, the last chorus louder still.
        const double drums = levelAt (t, { { 0.0, -14 }, { 4.0, -14 }, { 5.0, -4 }, { 10.0, -4 }, { 10.5, -30 }, { 12.0, -30 }, { 12.5, 0 } });
        const double bassLevel = levelAt (t, { { 0.0, -12 }, { 4.5, -12 }, { 5.0, -3 }, { 10.0, -3 }, { 10.5, -18 }, { 12.0, -18 }, { 12.5, 0 } });

        // Kick on every beat: a falling sine.
        const double tb = std::fmod (t, kBeat);
        const double kickHz = 48.0 + 110.0 * std::exp (-tb / 0.03);
        kickPhase += 2.0 * kPi * kickHz / rate;
        if (tb < 1.0 / rate)
            kickPhase = 0.0;
        const double kick = 0.9 * std::sin (kickPhase) * std::exp (-tb / 0.22);

        // Snare on beats two and four: a noise burst over a short tone.
        const double tbar = std::fmod (t, 4.0 * kBeat);
        const double ts = std::fmod (tbar + kBeat, 2.0 * kBeat);
        const double snareNoise = noise.next();
        const double snare = 0.45 * snareNoise * std::exp (-ts / 0.07) + 0.35 * std::sin (2.0 * kPi * 190.0 * ts) * std::exp (-ts / 0.05);

        // Hats on the eighths: differentiated noise.
        const double th = std::fmod (t, kBeat / 2.0);
        const double white = noise.next();
        const double hat = 0.25 * (white - hatPrev) * std::exp (-th / 0.018);
        hatPrev = white;

        // Bass: a low-passed saw in eighth notes.
        const int bar = (int) (t / (4.0 * kBeat)) % 4;
        bassPhase = std::fmod (bassPhase + bassRoots[bar] / rate, 1.0);
        const double saw = 2.0 * bassPhase - 1.0;
        bassLow += 0.04 * (saw - bassLow);
        const double bassEnv = 0.35 + 0.65 * std::exp (-th / 0.12);
        const double bass = 0.8 * bassLow * bassEnv;

        // Voice: a vibrato saw through three formants, in phrases of 1.6 s
        // with a rest, each phrase at its own level, swelling in and out.
        const int phrase = (int) (t / 2.0);
        const double tp = std::fmod (t, 2.0);
        const double note = melody[(int) (t / 1.0) % 8];
        const double vibrato = 1.0 + 0.012 * std::sin (2.0 * kPi * 5.5 * t) * std::min (1.0, tp / 0.4);
        voicePhase = std::fmod (voicePhase + note * vibrato / rate, 1.0);
        const double source = 2.0 * voicePhase - 1.0;
        double voice = 0.0;
        for (int f = 0; f < 3; ++f)
            voice += formantGain[f] * formants[f].process (source);
        const double swell = tp < 1.6 ? std::sin (kPi * tp / 1.6) : 0.0;
        voice *= 2.2 * std::pow (10.0, phraseDb[phrase % 10] / 20.0) * std::sqrt (swell);

        const double centre = drums * kick + bassLevel * bass + voice;
        const double left = centre + drums * (0.6 * snare + 0.35 * hat);
        const double right = centre + drums * (0.4 * snare + 0.65 * hat);
        out.setSample (0, i, (float) left);
        out.setSample (1, i, (float) right);
    }

    // Peak at -1 dBFS.
    const float peak = std::max (out.getMagnitude (0, 0, n), out.getMagnitude (1, 0, n));
    if (peak > 0.0f)
        out.applyGain (0.891251f / peak);
    return out;
}
