// The key section's graph: the live spectrum of the key signal with the
// response of the current key filter settings, or the gain-reduction
// history, and over either the warning when the external key is on but no
// usable side-chain signal arrives.
#include "editor/Panel.h"

#include "editor/Palette.h"
#include "oc/key/KeyChain.h"
#include "plugin/Snapshot.h"

#include <array>
#include <cmath>

using namespace palette;

namespace
{
// The natural log of 1000, the span from 20 Hz to 20 kHz, so xOf puts 20 Hz at the graph's left
// edge and 20 kHz at its right edge. For example, 1 kHz lands at ln 50 / ln 1000 ≈ 0.566 of the
// width.
constexpr double kLn1000 = 6.907755278982137;
// The vertical grid lines as fractions of the graph's width, on the same log scale as xOf. Entries
// 1, 4 and 7 carry the "100", "1k" and "10k" labels.
constexpr float kGridK[] { 0.13264666f, 0.23299f, 0.33333334f, 0.46598f, 0.56632334f, 0.6666667f, 0.7993133f, 0.89965665f };
constexpr float kSideChainThreshold = 1.0e-5f;
constexpr double kSilenceSeconds = 2.0;
} // namespace

double RivuradEzerPanel::currentSampleRate() const
{
    const double rate = processor.getSampleRate();
    // A rate of zero or below, as before the host has set one, falls back to 48 kHz so the bin
    // frequencies and the filter response still have a scale.
    return rate > 0.0 ? rate : 48000.0;
}

double RivuradEzerPanel::keyCurveDb (double hz) const
{
    double db = 0.0;
    keyCurve (&hz, &db, 1);
    return db;
}

void RivuradEzerPanel::keyCurve (const double* hz, double* db, int count) const
{
    // The settings the compressor's key chains are loaded with.
    const auto k = params::keyParams (processor.values());

    // A fresh chain, prepared and set the way the compressor sets up its own.
    oc::KeyChain chain;
    // The chain is built afresh on every call, so the curve shows the current parameter values and
    // does not depend on any audio the compressor has run through its own chains.
    chain.prepare (currentSampleRate());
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
void RivuradEzerPanel::analyseSpectrum()
{
    const auto& feed = processor.meters();
    const int end = feed.keyRingPos.load (std::memory_order_acquire);
    constexpr int ring = oc::MeterFeed::kKeyRingSize;
    for (int k = 0; k < kFftSize; ++k)
    {
        // The Hann weight rises from 0 at k = 0 to 1 at the middle and falls back to 0 at k =
        // kFftSize - 1.
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) (kFftSize - 1));
        // The start index end - kFftSize + k can be negative near the start of the ring, so the
        // second modulo by ring brings it back into range: -5 becomes ring - 5.
        fftBuffer[(size_t) k] = window * feed.keyRing[(size_t) (((end - kFftSize + k) % ring + ring) % ring)].load (std::memory_order_relaxed);
    }
    std::fill (fftBuffer.begin() + kFftSize, fftBuffer.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data());
    for (size_t i = 0; i < spectrumDb.size(); ++i)
    {
        // The 1e-9 keeps log10 off zero, so an empty bin bottoms out near -180 dB instead of going
        // to minus infinity.
        const float level = 20.0f * std::log10 (fftBuffer[i] / 512.0f + 1.0e-9f);
        // A bin that drops sharply falls only 1.2 dB per analysis; a louder reading replaces the
        // held value at once.
        spectrumDb[i] = std::max (level, spectrumDb[i] - 1.2f);
    }
}

void RivuradEzerPanel::watchSideChain (double now)
{
    auto& feed = processor.meters();
    // exchange reads and clears the peak in one step, so each peak the audio side reports is
    // counted once. The last time it crossed the threshold is what the 2-second silence test
    // measures from.
    if (feed.keyPeak.exchange (0.0f) > kSideChainThreshold)
        lastKeySignalSeconds = now;
    const bool present = feed.keyPresent.load (std::memory_order_relaxed);
    const bool on = extKeyButton != nullptr && extKeyButton->getToggleState();
    // The warning shows only while EXT KEY is on, and then when no side-chain input is present or
    // it has been silent for more than 2 s. keyNoInput is tracked apart from it so the message can
    // name the cause.
    const bool warning = on && (! present || now - lastKeySignalSeconds > kSilenceSeconds);
    const bool noInput = ! present;
    // Only a change in either flag recolours the button and repaints the key panel, so a steady
    // state costs nothing per tick.
    if (warning != keyWarning || noInput != keyNoInput)
    {
        keyWarning = warning;
        keyNoInput = noInput;
        if (extKeyButton != nullptr)
            extKeyButton->setColour (juce::TextButton::buttonOnColourId, warning ? kRed : kAccent);
        repaint (keyPanelArea);
    }
}

void RivuradEzerPanel::paintKey (juce::Graphics& g)
{
    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    for (const auto& col : cols)
        g.drawText (col.title, col.titleBounds, juce::Justification::centred, false);

    g.setColour (kGraph);
    g.fillRoundedRectangle (graphArea.toFloat(), 4.0f);

    // A view of 1 shows the gain-reduction history; any other value shows the spectrum. The
    // warning is drawn after either view so it sits on top.
    if (graphView == 1)
        paintHistory (g);
    else
        paintSpectrumView (g);
    paintWarning (g);
}

void RivuradEzerPanel::paintSpectrumView (juce::Graphics& g)
{
    const auto area = graphArea.toFloat();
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

    const double rate = currentSampleRate();
    juce::Path spectrum;
    bool started = false;
    for (int i = 1; i < kFftSize / 2; ++i)
    {
        const double f = rate * i / kFftSize;
        // Bins outside 20 Hz to 20 kHz are skipped because xOf maps only that span onto the graph.
        // The path starts at the first bin that passes, which is why started is tracked instead of
        // testing i.
        if (f < 20.0 || f > 20000.0)
            continue;
        // The range -90 dB to -6 dB fills the height, and values outside it are clamped to the
        // edges: -48 dB gives (42 / 84) = 0.5, the middle.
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
    keyCurve (hz.data(), db.data(), kPoints);
    juce::Path curve;
    for (int k = 0; k < kPoints; ++k)
    {
        const double f = hz[(size_t) k], d = db[(size_t) k];
        // 0 dB sits on the middle grid line and ±24 dB reaches the top or bottom edge, with larger
        // values clamped there. For example, +12 dB is drawn a quarter of the height above the
        // middle.
        const float y = gy + gh / 2.0f - (gh / 2.0f) * (float) juce::jlimit (-1.0, 1.0, d / 24.0);
        if (k == 0)
            curve.startNewSubPath (xOf (f), y);
        else
            curve.lineTo (xOf (f), y);
    }
    g.setColour (kCurve);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

void RivuradEzerPanel::paintWarning (juce::Graphics& g)
{
    if (! keyWarning)
        return;
    const auto area = graphArea.toFloat();
    // A 420 × 44 box is centred horizontally, 8 px below the graph's top. Both text lines are
    // placed inside it by offsets from its top.
    const juce::Rectangle<float> box (area.getX() + area.getWidth() / 2.0f - 210.0f, area.getY() + 8.0f, 420.0f, 44.0f);
    g.setColour (kGraph.withAlpha ((juce::uint8) 0xeb));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (kRed.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (box, 5.0f, 1.2f);
    g.setColour (kRed);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (keyNoInput ? "EXT KEY: NO SIDECHAIN INPUT" : "EXT KEY: NO SIGNAL ON THE SIDECHAIN",
                juce::Rectangle<float> (box.getX(), box.getY() + 2.0f, 420.0f, 24.0f), juce::Justification::centred, false);
    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("route a track to the sidechain in the host, or turn EXT KEY off",
                juce::Rectangle<float> (box.getX(), box.getY() + 25.0f, 420.0f, 14.0f), juce::Justification::centred, false);
}
