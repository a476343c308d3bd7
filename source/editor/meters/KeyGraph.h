#pragma once

#include "editor/meters/MeterSource.h"
#include "oc/key/KeyParams.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The key section's "SPECTRUM" view: the live spectrum of the key signal with
// the response of the current key filter settings. The view switches the key
// signal's feed on while it exists; keySettings gives the settings the
// compressor's key chains are loaded with, whose response it draws. Message
// thread: the panel's timer calls analyse() every second tick while the view
// shows.
class KeyGraph : public juce::Component
{
public:
    static constexpr int kFftOrder = 11;
    static constexpr int kFftSize = 1 << kFftOrder;

    KeyGraph (MeterSource, std::function<oc::KeyParams()> keySettings);
    ~KeyGraph() override;

    // One analysis of the newest key samples: the spectrum rises to them at
    // once and falls by 1.2 dB per analysis.
    void analyse();

    // The displayed spectrum in dB, one value per analysis bin.
    const std::vector<float>& spectrum() const noexcept { return spectrumDb; }

    // The key filter's response at a frequency in dB, as the curve draws it
    // (unclamped), from the current key settings.
    double curveDb (double hz) const;

    void paint (juce::Graphics&) override;

private:
    void curve (const double* hz, double* db, int count) const;

    MeterSource source;
    std::function<oc::KeyParams()> keySettings;
    juce::dsp::FFT fft { kFftOrder };
    std::vector<float> fftBuffer = std::vector<float> (2 * kFftSize, 0.0f);
    std::vector<float> spectrumDb = std::vector<float> (kFftSize / 2, -120.0f);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyGraph)
};
