/*
 * Draws the key section's spectrum view on a log-frequency axis from 20 Hz to 20 kHz. analyse()
 * fills spectrumDb from the newest samples of the feed's key ring, and paint() draws it. paint()
 * also rebuilds the filter response through curve(): each call builds a fresh KeyChain from the
 * settings keySettings returns, so the curve follows setting changes without any notification. The
 * constructor and destructor switch the key ring on and off.
 */
#include "editor/meters/KeyGraph.h"

#include "editor/Palette.h"
#include "editor/meters/GraphFrame.h"
#include "oc/key/KeyChain.h"

#include <array>
#include <cmath>

using namespace palette;

namespace
{
// Dividing by the log of 1000, the ratio of 20 kHz to 20 Hz, puts 20 Hz at the left edge and 20
// kHz at the right.
constexpr double kLn1000 = 6.907755278982137;
// Grid-line positions as fractions of the width. Three of them, at indices 1, 4 and 7, carry
// frequency labels.
constexpr float kGridK[] { 0.13264666f, 0.23299f, 0.33333334f, 0.46598f, 0.56632334f, 0.6666667f, 0.7993133f, 0.89965665f };
} // namespace

KeyGraph::KeyGraph (MeterSource s, std::function<oc::KeyParams()> settings)
    : source (std::move (s)), keySettings (std::move (settings))
{
    setInterceptsMouseClicks (false, false);
    source.feed.keyRingOn.store (true, std::memory_order_relaxed);
}

KeyGraph::~KeyGraph()
{
    source.feed.keyRingOn.store (false, std::memory_order_relaxed);
}

double KeyGraph::curveDb (double hz) const
{
    double db = 0.0;
    curve (&hz, &db, 1);
    return db;
}

void KeyGraph::curve (const double* hz, double* db, int count) const
{
    // Settings are read once, so every point of one call comes from the same settings.
    const auto k = keySettings();

    // A fresh chain, prepared and set the way the compressor sets up its own.
    oc::KeyChain chain;
    chain.prepare (source.sampleRate());
    chain.set (k, false);
    chain.reset();
    for (int i = 0; i < count; ++i)
        db[i] = chain.responseDb (hz[i]);
}

// The newest 2048 key samples under a Hann window, zero-padded; a full-scale
// sine reads about 0 dB. Peaks hold and fall by 1.2 dB per analysis.
// Samples next to the write position may be overwritten while they are
// read (each one whole, as the ring's entries are atomics); the picture does
// not mind.
void KeyGraph::analyse()
{
    const auto& feed = source.feed;
    const int end = feed.keyRingPos.load (std::memory_order_acquire);
    constexpr int ring = oc::MeterFeed::kKeyRingSize;
    for (int k = 0; k < kFftSize; ++k)
    {
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) (kFftSize - 1));
        // C++ % keeps the sign of a negative operand. Adding ring and taking % again turns, for
        // example, -5 into ring - 5.
        fftBuffer[(size_t) k] = window * feed.keyRing[(size_t) (((end - kFftSize + k) % ring + ring) % ring)].load (std::memory_order_relaxed);
    }
    // The transform works in place over twice kFftSize floats, so the upper half must be cleared
    // of the previous results.
    std::fill (fftBuffer.begin() + kFftSize, fftBuffer.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data());
    for (size_t i = 0; i < spectrumDb.size(); ++i)
    {
        // The small offset keeps log10 away from zero, so silence reads about -180 dB instead of
        // minus infinity.
        const float level = 20.0f * std::log10 (fftBuffer[i] / 512.0f + 1.0e-9f);
        // Held peaks: a bin at -40 dB that now measures -60 dB shows -41.2 dB.
        spectrumDb[i] = std::max (level, spectrumDb[i] - 1.2f);
    }
}

void KeyGraph::paint (juce::Graphics& g)
{
    const auto area = graph::begin (g);
    const float gx = area.getX(), gy = area.getY(), gw = area.getWidth(), gh = area.getHeight();
    auto xOf = [gx, gw] (double hz) { return gx + gw * (float) (std::log (hz / 20.0) / kLn1000); };

    g.setColour (kDim.withAlpha ((juce::uint8) 0x59));
    for (float k : kGridK)
        g.fillRect ((float) (int) (gx + gw * k), gy, 1.0f, gh);
    g.fillRect (gx, (float) (int) (gy + gh / 2.0f), gw, 1.0f);

    g.setFont (juce::Font (9.5f));
    const int labelY = (int) (gy + gh) - 13;
    g.drawText ("100", (int) (gx + gw * kGridK[1]) + 3, labelY, 30, 12, juce::Justification::centredLeft, false);
    g.drawText ("1k", (int) (gx + gw * kGridK[4]) + 3, labelY, 30, 12, juce::Justification::centredLeft, false);
    g.drawText ("10k", (int) (gx + gw * kGridK[7]) + 3, labelY, 30, 12, juce::Justification::centredLeft, false);

    const double rate = source.sampleRate();
    juce::Path spectrum;
    bool started = false;
    // Bin 0 (DC) is skipped. Bin i lies at rate * i / kFftSize; at 48000 Hz, bin 1 is about 23.4
    // Hz.
    for (int i = 1; i < kFftSize / 2; ++i)
    {
        const double f = rate * i / kFftSize;
        if (f < 20.0 || f > 20000.0)
            continue;
        // -90 dB maps to the bottom edge and -6 dB to the top, clamped in between.
        const float y = gy + gh - gh * juce::jlimit (0.0f, 1.0f, (spectrumDb[(size_t) i] + 90.0f) / 84.0f);
        if (! started)
            spectrum.startNewSubPath (xOf (f), y);
        else
            spectrum.lineTo (xOf (f), y);
        started = true;
    }
    g.setColour (kSpec.withAlpha ((juce::uint8) 0xe6));
    g.strokePath (spectrum, juce::PathStrokeType (1.2f));

    constexpr int kPoints = 201;
    std::array<double, kPoints> hz {}, db {};
    for (int k = 0; k < kPoints; ++k)
        hz[(size_t) k] = 20.0 * std::pow (1000.0, k / 200.0);
    curve (hz.data(), db.data(), kPoints);
    juce::Path response;
    for (int k = 0; k < kPoints; ++k)
    {
        const double f = hz[(size_t) k], d = db[(size_t) k];
        // ±24 dB fills half the height around the centre line, and anything beyond is clipped to
        // the edge.
        const float y = gy + gh / 2.0f - (gh / 2.0f) * (float) juce::jlimit (-1.0, 1.0, d / 24.0);
        if (k == 0)
            response.startNewSubPath (xOf (f), y);
        else
            response.lineTo (xOf (f), y);
    }
    g.setColour (kCurve);
    g.strokePath (response, juce::PathStrokeType (2.0f));
}
