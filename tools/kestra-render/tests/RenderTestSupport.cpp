/*
 * Supports tests that run the kestra-render binary end to end: Scratch owns a temporary folder,
 * runs the binary inside it through the shell and returns the exit code with what it wrote to
 * stdout and stderr. The free functions write and read audio files through JUCE's basic formats,
 * synthesise a sine at a given level, and find where a channel peaks, so tests can build inputs
 * and check outputs.
 */
#include "RenderTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace rendertest
{
namespace
{
std::string shellQuoted (const juce::String& s)
{
    // Closes the quote, adds an escaped quote and reopens it for each single quote: it's becomes
    // 'it'\''s'.
    return "'" + s.replace ("'", "'\\''").toStdString() + "'";
}
} // namespace

Scratch::Scratch()
    : dir (juce::File::createTempFile ("kestra-render-test"))
{
    dir.createDirectory();
}

Scratch::~Scratch()
{
    dir.deleteRecursively();
}

juce::StringArray Scratch::names() const
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

RunResult Scratch::render (const std::vector<std::string>& args) const
{
    return renderInterrupted (args, -1.0);
}

RunResult Scratch::renderInterrupted (const std::vector<std::string>& args, double afterSeconds) const
{
    // The captured streams go to files beside the folder, not inside it, so names() never lists
    // them.
    const auto outFile = dir.getSiblingFile (dir.getFileName() + ".stdout");
    const auto errFile = dir.getSiblingFile (dir.getFileName() + ".stderr");
    // Runs inside the folder with DISPLAY removed and stdin from /dev/null; every argument is
    // quoted, so spaces and quotes reach the binary unchanged.
    std::string command = "cd " + shellQuoted (dir.getFullPathName()) + " && env -u DISPLAY " + shellQuoted (KESTRA_RENDER_BINARY);
    for (const auto& a : args)
        command += " " + shellQuoted (juce::String (a));
    command += " > " + shellQuoted (outFile.getFullPathName()) + " 2> " + shellQuoted (errFile.getFullPathName()) + " < /dev/null";
    if (afterSeconds >= 0.0)
        command = "(" + command + ") & pid=$!; sleep " + std::to_string (afterSeconds) + "; kill -INT $pid 2>/dev/null; wait $pid";

    RunResult r;
    const int status = std::system (command.c_str());
    // -1 when the shell itself did not exit normally; otherwise its exit code.
    r.code = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    r.out = outFile.loadFileAsString();
    r.err = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return r;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // A FileOutputStream on an existing file appends at its end, so the old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    jassert (writer != nullptr);
    // The writer now owns the stream, so the unique_ptr must let go of it; the writer finishes the
    // file when it is destroyed on return.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // An unreadable or unknown file gives an empty buffer, and sampleRate is left untouched.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return b;
}

juce::AudioBuffer<float> tone (int channels, int length, double hz, double sampleRate, double dbfs)
{
    juce::AudioBuffer<float> b (channels, length);
    // dBFS to linear amplitude: −6 gives about 0.501, 0 gives 1.
    const double a = std::pow (10.0, dbfs / 20.0);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, (float) (a * std::sin (2.0 * 3.14159265358979 * hz * i / sampleRate)));
    return b;
}

int peakIndex (const juce::AudioBuffer<float>& b, int channel)
{
    int best = -1;
    // Starting below any magnitude makes sample 0 win an all-zero buffer; an empty buffer returns
    // -1, and ties keep the earliest index because the test is strict.
    float m = -1.0f;
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > m)
        {
            m = std::abs (b.getSample (channel, i));
            best = i;
        }
    return best;
}
} // namespace rendertest
