#include "plugin/PluginProcessor.h"
#include "RenderTestSupport.h"
#include "ReportImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rendertest;

namespace
{
constexpr double kRate = 48000.0;

juce::var jsonOf (const RunResult& r)
{
    return juce::JSON::parse (r.out);
}

juce::AudioBuffer<float> impulses (int channels, int length, std::initializer_list<int> positions)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    int k = 0;
    for (int pos : positions)
        b.setSample (k++ % channels, pos, 0.5f);
    return b;
}
} // namespace

// With the plug-in bypassed it is a pure delay of its reported latency, and an
// impulse at sample t comes out at sample t, mono and stereo, at host block
// sizes that divide the latency, are smaller than it, or do not divide the
// signal. (The compressor's own path is a halfband chain whose delay falls
// half a sample short of the latency at 4x, so it smears an impulse over two
// samples.)
TEST (CommandLine, OutputIsAlignedWithInput)
{
    struct Case { int channels, block; };
    for (const auto& c : { Case { 2, 512 }, Case { 1, 512 }, Case { 2, 16 }, Case { 1, 1000 } })
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, block " << c.block);
        Scratch s;
        writeAudio (s.file ("in.wav"), impulses (c.channels, 24000, { 1000, 1717, 23999 - 4000 }), kRate);
        const auto r = s.render ({ "--quiet", "--json", "--float", "--block", std::to_string (c.block),
                                   "--set", "bypass=on", "in.wav", "out.wav" });
        ASSERT_EQ (r.code, 0) << r.err;
        const auto out = readAudio (s.file ("out.wav"));
        ASSERT_EQ (out.getNumChannels(), c.channels);
        ASSERT_EQ (out.getNumSamples(), 24000) << "as long as the input";

        EXPECT_EQ ((int) jsonOf (r)["latencySamples"], 29);
        EXPECT_EQ (peakIndex (out, 0), 1000);
        if (c.channels == 2)
            EXPECT_EQ (peakIndex (out, 1), 1717);
    }
}

// The same command gives the same bytes, for a file and for the demo; the
// demo is 20 s of stereo at 48 kHz and the summary describes it.
TEST (CommandLine, IdenticalRunsGiveIdenticalBytes)
{
    Scratch s;
    writeAudio (s.file ("in.wav"), tone (2, 30000, 220.0, kRate, -6.0), kRate);
    for (const char* name : { "a.wav", "b.wav" })
        ASSERT_EQ (s.render ({ "--quiet", "--set", "reduction=60", "--block", "100", "in.wav", name }).code, 0);
    EXPECT_TRUE (s.file ("a.wav").hasIdenticalContentTo (s.file ("b.wav")));

    for (const char* name : { "demo1.wav", "demo2.wav" })
    {
        const auto r = s.render ({ "--quiet", "--json", "--demo", name });
        ASSERT_EQ (r.code, 0) << r.err;
        const auto j = jsonOf (r);
        EXPECT_EQ ((int) j["channels"], 2);
        EXPECT_DOUBLE_EQ ((double) j["seconds"], 20.0);
        EXPECT_LT ((double) j["in"]["loudnessLufs"], -10.0);
        EXPECT_GT ((double) j["speedRealTime"], 0.0);
    }
    EXPECT_TRUE (s.file ("demo1.wav").hasIdenticalContentTo (s.file ("demo2.wav")));
    double rate = 0.0;
    const auto demo = readAudio (s.file ("demo1.wav"), &rate);
    EXPECT_EQ (rate, kRate);
    EXPECT_EQ (demo.getNumSamples(), 20 * 48000);
    EXPECT_NEAR (20.0 * std::log10 (demo.getMagnitude (0, demo.getNumSamples())), -1.0, 1.5);

    // Without OUTPUT the demo lands in kestra-demo.wav, a file beside the input.
    ASSERT_EQ (s.render ({ "--quiet" }).code, 0);
    EXPECT_TRUE (s.file ("kestra-demo.wav").existsAsFile());
    ASSERT_EQ (s.render ({ "--quiet", "in.wav" }).code, 0);
    EXPECT_TRUE (s.file ("in-kestra.wav").existsAsFile());
}

// Settings reach the processor as the raw values their texts mean, a saved
// state carries them, and a state loaded back gives the same values again.
TEST (CommandLine, SettingsAndStateFiles)
{
    Scratch s;
    writeAudio (s.file ("in.wav"), tone (1, 4800, 440.0, kRate, -12.0), kRate);
    auto r = s.render ({ "--quiet", "--set", "reduction=45", "--set", "mode=Limit", "--set", "tsHf=12 kHz",
                         "--set", "scHz=120", "--set", "extDb=-6", "--save-state", "one.state", "in.wav", "out.wav" });
    ASSERT_EQ (r.code, 0) << r.err;
    r = s.render ({ "--quiet", "--state", "one.state", "--set", "gain=50", "--save-state", "two.state", "in.wav", "out.wav" });
    ASSERT_EQ (r.code, 0) << r.err;

    struct Expect { const char* id; float raw; };
    for (const char* file : { "one.state", "two.state" })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (s.file (file).loadFileAsData (data));
        RivuradEzerProcessor p;
        p.setStateInformation (data.getData(), (int) data.getSize());
        for (const auto& e : { Expect { "reduction", 0.45f }, Expect { "mode", 1.0f }, Expect { "tsHf", 2.0f },
                               Expect { "scHz", 120.0f }, Expect { "extDb", -6.0f } })
            EXPECT_NEAR (p.state().getRawParameterValue (e.id)->load(), e.raw, 1.0e-5f) << file << ": " << e.id;
        EXPECT_NEAR (p.state().getRawParameterValue ("gain")->load(), juce::String (file) == "two.state" ? 0.5f : 0.321869f, 1.0e-5f);
    }
}

// Every way a command can go wrong: one line on stderr, its own exit code,
// and the folder exactly as it was (an existing OUTPUT untouched, no
// temporary files left).
TEST (CommandLine, ErrorsLeaveNothingBehind)
{
    Scratch s;
    writeAudio (s.file ("in.wav"), tone (2, 4800, 440.0, kRate, -12.0), kRate);
    writeAudio (s.file ("key44.wav"), tone (1, 4800, 440.0, 44100.0, -12.0), 44100.0);
    juce::AudioBuffer<float> three (3, 100);
    three.clear();
    writeAudio (s.file ("three.wav"), three, kRate);
    s.file ("noise.wav").replaceWithText ("this is not audio at all, only text pretending to be a wave file");
    s.file ("folder").createDirectory();
    s.file ("out.wav").replaceWithText ("the previous render");

    // Damaged states: wrong magic, right magic with broken XML, another root.
    juce::MemoryBlock good;
    {
        RivuradEzerProcessor p;
        p.getStateInformation (good);
    }
    juce::MemoryBlock wrongMagic (good), brokenXml (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    brokenXml.setSize (good.getSize() / 2);
    s.file ("magic.state").replaceWithData (wrongMagic.getData(), wrongMagic.getSize());
    s.file ("broken.state").replaceWithData (brokenXml.getData(), brokenXml.getSize());
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHERPLUGIN"), foreign);
    s.file ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize());

    const auto before = s.names();
    const auto previous = s.file ("out.wav").loadFileAsString();

    struct Case { std::vector<std::string> args; int code; const char* message; };
    const Case cases[] = {
        { { "missing.wav", "out.wav" }, 3, "no such file" },
        { { "folder", "out.wav" }, 3, "is a directory" },
        { { "noise.wav", "out.wav" }, 3, "not a WAV, AIFF, FLAC or Ogg file" },
        { { "three.wav", "out.wav" }, 3, "3 channels" },
        { { "--set", "reduktion=40", "in.wav", "out.wav" }, 2, "did you mean reduction" },
        { { "--set", "reduction=150", "in.wav", "out.wav" }, 2, "outside the range 0.0 .. 100.0" },
        { { "--set", "tsHf=11 kHz", "in.wav", "out.wav" }, 2, "not one of" },
        { { "--preset", "Vocal Levler", "in.wav", "out.wav" }, 2, "preset" },
        { { "--state", "magic.state", "in.wav", "out.wav" }, 3, "damaged" },
        { { "--state", "broken.state", "in.wav", "out.wav" }, 3, "damaged" },
        { { "--state", "foreign.state", "in.wav", "out.wav" }, 3, "damaged" },
        { { "--state", "none.state", "in.wav", "out.wav" }, 3, "cannot read the state file" },
        { { "--sidechain", "key44.wav", "in.wav", "out.wav" }, 3, "44100 Hz" },
        { { "--sidechain", "missing.wav", "in.wav", "out.wav" }, 3, "side chain" },
        { { "in.wav", "nodir/out.wav" }, 4, "no such directory" },
        { { "in.wav", "folder" }, 4, "is a directory" },
        { { "in.wav", "out.mp9" }, 2, "extension" },
        { { "--float", "in.wav", "out.flac" }, 2, "32-bit" },
        { { "--report", "nodir/r.png", "in.wav", "out.wav" }, 4, "report" },
        { { "--save-state", "nodir/s.state", "in.wav", "out.wav" }, 4, "state file" },
        { { "in.wav", "in.wav" }, 2, "replace the input" },
        { { "--block", "0", "in.wav", "out.wav" }, 2, "--block" },
        { { "--bogus", "in.wav", "out.wav" }, 2, "unknown option" },
        { { "a.wav", "b.wav", "c.wav" }, 2, "too many arguments" },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        args.insert (args.begin(), "--quiet");
        const auto r = s.render (args);
        const auto line = juce::String (c.args[0]) + " " + juce::String (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ (r.code, c.code) << line << ": " << r.err;
        EXPECT_TRUE (r.err.startsWith ("kestra-render: ") && r.err.contains (c.message)) << line << ": " << r.err;
        EXPECT_EQ (r.err.trimEnd().indexOfChar ('\n'), -1) << "one line: " << r.err;
        EXPECT_TRUE (r.out.isEmpty()) << r.out;
        EXPECT_EQ (s.names(), before) << line;
        EXPECT_EQ (s.file ("out.wav").loadFileAsString(), previous) << line;
    }

    // A complete render does replace the previous OUTPUT.
    ASSERT_EQ (s.render ({ "--quiet", "in.wav", "out.wav" }).code, 0);
    EXPECT_EQ (readAudio (s.file ("out.wav")).getNumSamples(), 4800);
    EXPECT_EQ (s.names(), before);
}

// A run cut short by Ctrl-C leaves neither OUTPUT nor its temporary file.
TEST (CommandLine, InterruptedRunLeavesNothing)
{
    Scratch s;
    s.file ("out.wav").replaceWithText ("the previous render");
    const auto before = s.names();
    // One-sample blocks make the 20 s demo take long enough to interrupt.
    const auto r = s.renderInterrupted ({ "--quiet", "--demo", "--block", "1", "out.wav" }, 0.4);
    if (r.code == 0)
        GTEST_SKIP() << "the render finished before it could be interrupted";
    EXPECT_EQ (s.names(), before);
    EXPECT_EQ (s.file ("out.wav").loadFileAsString(), "the previous render");
}

// The external key drives the compressor: a quiet input compressed only by
// the key, mono and stereo keys alike.
TEST (CommandLine, SideChainChangesGainReduction)
{
    Scratch s;
    writeAudio (s.file ("quiet.wav"), tone (2, 48000, 220.0, kRate, -30.0), kRate);
    writeAudio (s.file ("loud.wav"), tone (2, 48000, 220.0, kRate, -3.0), kRate);
    writeAudio (s.file ("key1.wav"), tone (1, 48000, 220.0, kRate, -3.0), kRate);
    writeAudio (s.file ("key2.wav"), tone (2, 48000, 220.0, kRate, -3.0), kRate);

    auto maxGr = [] (const RunResult& r) { return (double) jsonOf (r)["gainReductionMaxDb"][0]; };
    const auto common = std::vector<std::string> { "--quiet", "--json", "--set", "reduction=80" };
    auto run = [&] (std::vector<std::string> extra)
    {
        auto args = common;
        args.insert (args.end(), extra.begin(), extra.end());
        const auto r = s.render (args);
        EXPECT_EQ (r.code, 0) << r.err;
        return r;
    };

    const auto alone = maxGr (run ({ "quiet.wav", "a.wav" }));
    const auto mono = maxGr (run ({ "--sidechain", "key1.wav", "quiet.wav", "b.wav" }));
    const auto stereo = maxGr (run ({ "--sidechain", "key2.wav", "quiet.wav", "c.wav" }));
    const auto loud = maxGr (run ({ "loud.wav", "d.wav" }));
    EXPECT_GT (loud, 3.0);
    EXPECT_GT (mono, alone + 3.0);
    EXPECT_GT (stereo, alone + 3.0);
    // With the external key switched off the key is ignored again.
    EXPECT_NEAR (maxGr (run ({ "--set", "extKey=off", "--sidechain", "key2.wav", "quiet.wav", "e.wav" })), alone, 0.1);
}

// The report decodes as a PNG of the stated size, drawn without a display.
TEST (CommandLine, ReportPicture)
{
    Scratch s;
    writeAudio (s.file ("in.wav"), tone (1, 48000, 220.0, kRate, -12.0), kRate);
    const auto r = s.render ({ "--quiet", "--report", "r.png", "in.wav", "out.wav" });
    ASSERT_EQ (r.code, 0) << r.err;
    const auto image = juce::ImageFileFormat::loadFrom (s.file ("r.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), kReportWidth);
    EXPECT_EQ (image.getHeight(), kReportHeight);

    // The output trace (accent colour) is drawn near -15 dBFS RMS in the level graph.
    int accent = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            accent += (c.getRed() > 200 && c.getGreen() > 130 && c.getGreen() < 190 && c.getBlue() < 90) ? 1 : 0;
        }
    EXPECT_GT (accent, 1000);

    // The title is text: light pixels in its row, which a missing font would leave empty.
    int text = 0;
    for (int y = 8; y < 32; ++y)
        for (int x = 0; x < 400; ++x)
            text += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (text, 100) << "no title text drawn: is a font installed?";
}
