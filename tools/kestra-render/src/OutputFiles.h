#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Outputs are written to a temporary file beside the target and renamed over
// it only when complete, so a failed run never leaves a partial file behind
// and an existing file is replaced only by a finished one.

// Throws RenderError unless a file can be created at the target.
void checkWritable (const juce::File& target, const juce::String& what);

// Writes the bytes completely or throws RenderError, leaving the target as it was.
void writeFileCompletely (const juce::File& target, const juce::MemoryBlock& data, const juce::String& what);

// An audio file being written; the target appears only on commit().
class AudioOutputFile
{
public:
    // The format follows the target's extension; samples are 24-bit integer
    // or 32-bit float where the format allows. Throws RenderError.
    AudioOutputFile (juce::AudioFormatManager& formats, const juce::File& target,
                     double sampleRate, int channels, bool floatSamples);
    ~AudioOutputFile();

    void write (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void commit();

    int bitsPerSample() const noexcept { return bits; }

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int bits = 24;
};
