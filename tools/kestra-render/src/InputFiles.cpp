/*
 * Opens one audio file and rejects it with a one-line RenderError of kind input unless it exists,
 * is not a directory, can be opened, decodes through the given format manager, and has one or two
 * channels, a sample rate from 8 kHz to 768 kHz and at least one sample.
 */
#include "InputFiles.h"

#include "RenderError.h"

std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats,
                                                        const juce::File& file,
                                                        const juce::String& role)
{
    auto fail = [&] (const juce::String& why)
    {
        throw RenderError (RenderError::input, ("cannot read the " + role + " " + file.getFullPathName() + ": " + why).toStdString());
    };

    if (! file.exists())
        fail ("no such file");
    if (file.isDirectory())
        fail ("it is a directory");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        fail ("permission denied or unreadable");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        fail ("not a WAV, AIFF, FLAC or Ogg file this program can decode");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail (juce::String (reader->numChannels) + " channels (only mono and stereo are supported)");
    // The range is tested in negated form so that a NaN rate, which fails both comparisons, is
    // rejected as well.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        fail ("unsupported sample rate " + juce::String (reader->sampleRate));
    if (reader->lengthInSamples <= 0)
        fail ("it holds no samples");
    return reader;
}
