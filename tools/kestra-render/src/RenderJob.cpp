/*
 * Turns parsed Options into one run, where help or listings return early. Otherwise a processor is
 * configured from state, preset and settings, and an input file or the synthesised demo is wrapped
 * as a SignalSource. Every output path is checked before renderThrough runs. Callbacks feed the
 * level meters, the gain-reduction trace, the progress bar and the audio file. The audio is
 * committed, then the report and state are written, and a text or JSON summary goes to out.
 */
#include "RenderJob.h"

#include "DemoProgram.h"
#include "InputFiles.h"
#include "Measurements.h"
#include "OutputFiles.h"
#include "ParameterSetting.h"
#include "plugin/PluginProcessor.h"
#include "PresetChoice.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "Renderer.h"
#include "ReportImage.h"
#include "StateFile.h"
#include "Summary.h"

#include <memory>

namespace
{
// Level traces for the report are RMS over 20 ms.
constexpr double kTraceSeconds = 0.02;

// Separator placed between the parts of the report title.
const juce::String kDot = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));

juce::File fileFor (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// The lambda holds the reader by reference, so the reader must outlive every read; role names the
// file in the error message.
SignalSource sourceFor (juce::AudioFormatReader& reader, const juce::String& role)
{
    SignalSource s;
    s.channels = (int) reader.numChannels;
    s.length = reader.lengthInSamples;
    s.sampleRate = reader.sampleRate;
    s.read = [&reader, role] (juce::AudioBuffer<float>& dest, int destStart, juce::int64 start, int count)
    {
        // A failed read ends the job with an input error naming the role.
        if (! reader.read (&dest, destStart, count, start, true, dest.getNumChannels() > 1))
            throw RenderError (RenderError::input, ("the " + role + " could not be read to its end (damaged file?)").toStdString());
    };
    return s;
}

bool setsParameter (const Options& o, const juce::String& id)
{
    for (const auto& s : o.sets)
        if (s.first == id)
            return true;
    return false;
}

} // namespace

void runJob (const Options& options, std::ostream& out)
{
    if (options.help)
    {
        out << usageText();
        return;
    }

    // Created even for the listings, which read its parameters and user presets.
    auto processor = std::make_unique<RivuradEzerProcessor>();

    if (options.listParams || options.listPresets)
    {
        if (options.listParams)
            out << describeParameters (*processor);
        if (options.listPresets)
            out << describePresets (*processor);
        return;
    }

    // The sound: saved state first, then a preset, then single settings.
    if (options.stateIn.isNotEmpty())
        loadStateFile (*processor, fileFor (options.stateIn));
    if (options.preset.isNotEmpty())
        applyPreset (*processor, options.preset);
    // Applied in command-line order, so a later value for the same ID overrides an earlier one.
    for (const auto& s : options.sets)
        applySetting (*processor, s.first, s.second);

    // The input, or the demo.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The readers and the demo buffer are declared in this scope because the sources made from
    // them refer to them for the whole render.
    std::unique_ptr<juce::AudioFormatReader> reader, keyReader;
    juce::AudioBuffer<float> demo;
    SignalSource main;
    juce::String inputName;
    if (options.input.isNotEmpty())
    {
        reader = openAudioFile (formats, fileFor (options.input), "input");
        main = sourceFor (*reader, "input");
        inputName = fileFor (options.input).getFileName();
    }
    else
    {
        demo = synthesiseDemo();
        main = sourceFor (demo, kDemoSampleRate);
        inputName = "the built-in demo";
    }

    SignalSource key;
    if (options.sidechain.isNotEmpty())
    {
        keyReader = openAudioFile (formats, fileFor (options.sidechain), "side chain");
        key = sourceFor (*keyReader, "side chain");
        // The side chain is not resampled, so its rate must equal the input's exactly.
        if (key.sampleRate != main.sampleRate)
            throw RenderError (RenderError::input,
                               ("the side chain runs at " + juce::String (key.sampleRate, 0) + " Hz but the input at "
                                + juce::String (main.sampleRate, 0) + " Hz; resample one of them").toStdString());
        // Routing a key is only half of it: the external key switch makes
        // the compressor listen to it, unless the command line says otherwise.
        if (! setsParameter (options, "extKey"))
            applySetting (*processor, "extKey", "on");
    }

    // Every output is checked before the work starts; the audio goes to a
    // temporary file that replaces OUTPUT only when complete.
    const auto outputFile = options.output.isNotEmpty() ? fileFor (options.output) : defaultOutputFor (options);
    // Only checked when an input file was opened, since the demo has no file to overwrite.
    if (reader != nullptr && outputFile == fileFor (options.input))
        throw RenderError (RenderError::usage, "the output would replace the input; name another OUTPUT");
    if (options.report.isNotEmpty())
        checkWritable (fileFor (options.report), "report");
    if (options.stateOut.isNotEmpty())
        checkWritable (fileFor (options.stateOut), "state file");
    AudioOutputFile output (formats, outputFile, main.sampleRate, main.channels, options.floatOutput);

    // At 48 kHz the hop is 0.02 × 48000 = 960 samples; the floor of one sample keeps very low
    // rates from giving a zero hop.
    const int hop = std::max (1, (int) std::lround (main.sampleRate * kTraceSeconds));
    LevelMeter inMeter (main.channels, main.sampleRate, hop), outMeter (main.channels, main.sampleRate, hop);
    GainReductionTrace gr;
    ProgressBar progress (! options.quiet);

    RenderCallbacks callbacks;
    callbacks.input = [&] (const juce::AudioBuffer<float>& b, juce::int64) { inMeter.add (b); };
    callbacks.output = [&] (const juce::AudioBuffer<float>& b, juce::int64)
    {
        outMeter.add (b);
        output.write (b, 0, b.getNumSamples());
    };
    // A raw pointer is enough because the unique_ptr keeps the processor alive until runJob
    // returns, past the render.
    auto* p = processor.get();
    callbacks.readGainReduction = [p] { return std::array<float, 2> { p->meters().gainReduction (0), p->meters().gainReduction (1) }; };
    callbacks.gainReduction = [&] (double t, std::array<float, 2> g) { gr.add (t, g); };
    callbacks.progress = [&] (double f) { progress.show (f); };

    // The key source is passed only when a side chain was given; otherwise renderThrough disables
    // the key bus.
    const auto stats = renderThrough (*processor, main, options.sidechain.isNotEmpty() ? &key : nullptr,
                                      options.block, callbacks);
    progress.finish();

    // Reached only if renderThrough returned, so an exception thrown earlier leaves the output
    // uncommitted.
    output.commit();
    // The title ends with the duration to one decimal, so 96000 samples at 48000 Hz gives 2.0 s.
    if (options.report.isNotEmpty())
        writeReportPng (fileFor (options.report),
                        drawReport ("Kestra  " + kDot + "  " + inputName + "  " + kDot + "  " + juce::String ((double) main.length / main.sampleRate, 1) + " s",
                                    main.sampleRate, main.channels, inMeter, outMeter, gr));
    // Saved after the render, so it holds the settings used, including an extKey switched on for a
    // side chain.
    if (options.stateOut.isNotEmpty())
        saveStateFile (*processor, fileFor (options.stateOut));

    RenderSummary summary;
    summary.input = options.input.isNotEmpty() ? options.input : juce::String ("the built-in demo");
    summary.output = outputFile.getFullPathName();
    summary.sampleRate = main.sampleRate;
    summary.channels = main.channels;
    summary.seconds = (double) main.length / main.sampleRate;
    // The summary holds pointers to these locals, so it must be used before runJob returns, as it
    // is here.
    summary.in = &inMeter;
    summary.out = &outMeter;
    summary.gr = &gr;
    summary.stats = &stats;
    out << (options.json ? summaryJson (summary) + "\n" : summaryText (summary));
}
