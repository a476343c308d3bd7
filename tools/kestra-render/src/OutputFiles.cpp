/*
 * Writes outputs to a hidden temporary file beside the target and renames it over the target only
 * once everything is written, keeping the interrupt handler pointed at whichever temporary is
 * live. writeFileCompletely does this in one call for a byte block. AudioOutputFile spreads it
 * over its constructor, write calls and commit, and its destructor discards the temporary when
 * commit never ran.
 */
#include "OutputFiles.h"

#include "InterruptCleanup.h"
#include "RenderError.h"

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (RenderError::output, message.toStdString());
}
} // namespace

void checkWritable (const juce::File& target, const juce::String& what)
{
    if (target.isDirectory())
        fail ("cannot write the " + what + " " + target.getFullPathName() + ": it is a directory");
    const auto dir = target.getParentDirectory();
    if (! dir.isDirectory())
        fail ("cannot write the " + what + " " + target.getFullPathName() + ": no such directory");
    // A missing target needs only a writable directory; an existing target must also be writable
    // itself, since it will be replaced.
    if (! dir.hasWriteAccess() || (target.exists() && ! target.hasWriteAccess()))
        fail ("cannot write the " + what + " " + target.getFullPathName() + ": permission denied");
}

void writeFileCompletely (const juce::File& target, const juce::MemoryBlock& data, const juce::String& what)
{
    checkWritable (target, what);
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // Registered before any byte is written, so an interruption from here on removes the partial
    // temporary.
    interruptcleanup::watch (temporary.getFile());
    bool ok = false;
    {
        juce::FileOutputStream out (temporary.getFile());
        ok = out.openedOk() && out.write (data.getData(), data.getSize());
        // Checking the status after the flush catches errors that appear only when buffered bytes
        // reach the disk.
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }
    const bool replaced = ok && temporary.overwriteTargetFileWithTemporary();
    // Cleared before the possible throw, so the handler stops watching this temporary whether or
    // not the rename succeeded.
    interruptcleanup::watch ({});
    if (! replaced)
        fail ("cannot write the " + what + " " + target.getFullPathName());
}

AudioOutputFile::AudioOutputFile (juce::AudioFormatManager& formats, const juce::File& file,
                                  double sampleRate, int channels, bool floatSamples)
    : target (file)
{
    checkWritable (target, "output");
    auto* format = formats.findFormatForFileExtension (target.getFileExtension());
    if (format == nullptr)
        throw RenderError (RenderError::usage,
                           ("cannot write " + target.getFileName() + ": the extension names no known format (use .wav, .aiff, .flac or .ogg)").toStdString());

    const auto depths = format->getPossibleBitDepths();
    // A compressed format with a single bit depth ignores --float. Otherwise 24 or 32 bits is
    // chosen, and the check below rejects a depth the format lacks, such as 32 for a format that
    // lists only 16 and 24.
    if (format->isCompressed() && depths.size() == 1)
        bits = depths[0]; // lossy formats take float samples whatever was asked
    else
        bits = floatSamples ? 32 : 24;
    if (! depths.contains (bits))
        throw RenderError (RenderError::usage,
                           ("cannot write " + juce::String (bits) + "-bit samples to " + target.getFileName() + " ("
                            + format->getFormatName() + " holds " + juce::String (depths[0]) + " to " + juce::String (depths.getLast()) + " bits)").toStdString());

    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    interruptcleanup::watch (temporary->getFile());
    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! stream->openedOk())
        fail ("cannot write the output " + target.getFullPathName());

    writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        fail ("cannot write " + juce::String (channels) + " channels at " + juce::String (sampleRate) + " Hz as "
              + format->getFormatName());
    // If createWriterFor fails, the stream is still owned here and is deleted when fail throws.
    stream.release(); // the writer owns it now
}

AudioOutputFile::~AudioOutputFile()
{
    // Without commit() the temporary file is deleted with its object.
    writer.reset();
    interruptcleanup::watch ({});
}

void AudioOutputFile::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (numSamples > 0 && ! writer->writeFromAudioSampleBuffer (buffer, start, numSamples))
        fail ("cannot write the output " + target.getFullPathName() + " (disk full?)");
}

void AudioOutputFile::commit()
{
    // This must happen before the rename; otherwise the renamed file would lack its completed
    // header.
    writer.reset(); // finishes the header
    const bool replaced = temporary->overwriteTargetFileWithTemporary();
    interruptcleanup::watch ({});
    if (! replaced)
        fail ("cannot replace the output " + target.getFullPathName());
}
