#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <array>
#include <memory>
#include <vector>

// Level measurements of one signal as it streams past: peak, RMS, integrated
// loudness (gated, by the loudness library) and a level-over-time trace.
class LevelMeter
{
public:
    LevelMeter (int channels, double sampleRate, int traceHop);
    ~LevelMeter();

    void add (const juce::AudioBuffer<float>& block);

    double peakDb() const;          // highest sample magnitude, dBFS
    double rmsDb() const;           // over all samples and channels, dBFS
    double loudnessLufs() const;    // integrated; -inf for silence or too short
    // RMS level in dBFS of every trace hop, and the hop in samples.
    const std::vector<float>& trace() const noexcept { return traceDb; }
    int traceHop() const noexcept { return hop; }

private:
    struct Free
    {
        void operator() (ebur128_state* s) const;
    };

    int channels;
    int hop;
    double peak = 0.0, sumSquares = 0.0;
    juce::int64 count = 0;
    double hopSquares = 0.0;
    int hopFill = 0;
    std::vector<float> traceDb;
    std::vector<float> interleaved;
    std::unique_ptr<ebur128_state, Free> loudness;
};

// The gain reduction the processor published after each host block.
struct GainReductionTrace
{
    std::vector<double> seconds;
    std::vector<std::array<float, 2>> grDb;

    void add (double t, std::array<float, 2> gr)
    {
        seconds.push_back (t);
        grDb.push_back (gr);
    }
    float maxDb (int channel) const;
    // Time-weighted over the signal (every block counts for its length).
    float averageDb (int channel) const;
};
