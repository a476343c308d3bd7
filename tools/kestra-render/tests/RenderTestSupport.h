#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

// Helpers for tests that run the built kestra-render binary in a scratch folder.
namespace rendertest
{
struct RunResult
{
    int code = -1;
    juce::String out;
    juce::String err;
};

// A fresh folder, deleted with its object.
struct Scratch
{
    Scratch();
    ~Scratch();
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
    juce::StringArray names() const;   // files in the folder, hidden ones included, sorted

    // Runs the binary in the folder (no display, stderr not a terminal).
    RunResult render (const std::vector<std::string>& args) const;
    // Runs it and sends SIGINT after the given time.
    RunResult renderInterrupted (const std::vector<std::string>& args, double afterSeconds) const;

    juce::File dir;
};

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32);
juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr);

// A tone of the given level in dBFS, with an optional loud burst in the middle.
juce::AudioBuffer<float> tone (int channels, int length, double hz, double sampleRate, double dbfs);

// Position of the largest magnitude of a channel.
int peakIndex (const juce::AudioBuffer<float>& b, int channel);
} // namespace rendertest
