/*
 * Runs the built LV2 plug-in inside jalv through one shared Servers fixture and checks each run in
 * two ways. First, the values jalv's dump says the plug-in reported must match kDefaults or the
 * settings applied. Second, the steady output level must come within kToleranceDb of kestra-render
 * processing the same sine with the same settings. Each Setting carries one value in both forms:
 * asControls turns it into jalv control arguments and renderSets into renderer --set arguments.
 * Every test is skipped when the servers could not start.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include "RealHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>

// The built LV2 plug-in in jalv, a real host, on a JACK server with the
// dummy driver: what the host shows of the values, and whether the values it
// sets change the sound as the same settings do in kestra-render.
#ifdef KESTRA_RENDER_PATH
using namespace realhost;

namespace
{
// Allowed gap, in dB, in every host-versus-renderer level comparison.
constexpr double kToleranceDb = 0.5;
// Matches the 1.5 s default of RunOptions::seconds, so both sides are measured over a similar
// signal length.
constexpr double kRenderSeconds = 1.5;

// Every parameter's default, in its own range, as the host should show it.
const std::map<std::string, float> kDefaults {
    { "reduction", 0.277466f }, { "gain", 0.321869f }, { "mode", 0 }, { "bypass", 0 }, { "stereo", 0 },
    { "reduction2", 0.277466f }, { "gain2", 0.321869f }, { "mode2", 0 }, { "meter", 0 }, { "mix", 1 }, { "match", 0 },
    { "scHz", 0 }, { "scSlope", 0 }, { "emph", 0 }, { "extKey", 0 }, { "extDb", 0 }, { "listen", 0 }, { "lsOn", 0 },
    { "lsHz", 100 }, { "lsDb", 0 }, { "bellOn", 0 }, { "bellHz", 1000 }, { "bellDb", 0 }, { "bellQ", 1 }, { "hsOn", 0 },
    { "hsHz", 5000 }, { "hsDb", 0 }, { "lpOn", 0 }, { "lpHz", 10000 }, { "lpSlope", 1 }, { "tsOn", 1 }, { "tsHf", 0 },
    { "tsHfGain", 0.5f }, { "tsMid", 0 }, { "tsMidGain", 0.5f }, { "tsHiQ", 1 }, { "tsLf", 0 }, { "tsLfGain", 0.5f },
    { "tsHp", 0 }, { "tsLp", 5 }, { "tsEqIn", 1 }, { "tsFiltIn", 1 }, { "tsPhase", 0 },
};

// One setting in both languages: jalv's plain value and kestra-render's text.
struct Setting
{
    const char* id;
    float plain;
    const char* renderText;
};

// Plain values are in each parameter's own range, as jalv takes them. The renderer text for the
// same value differs, e.g. reduction 0.8 is "80" and mode 1 is "Limit".
const Setting kSettings[] = {
    { "reduction", 0.8f, "80" }, { "gain", 0.45f, "45" }, { "mode", 1.0f, "Limit" }, { "mix", 0.7f, "70" },
    { "scHz", 150.0f, "150" },
};

// The port symbol gets the "kestra_" prefix, and std::to_string prints six decimals, so {
// "reduction", 0.8f } gives "kestra_reduction=0.800000".
std::vector<std::string> asControls (const std::vector<Setting>& s)
{
    std::vector<std::string> out;
    for (const auto& x : s)
        out.push_back ("kestra_" + std::string (x.id) + "=" + std::to_string (x.plain));
    return out;
}

// An ID missing from the dump fails rather than passing silently. The tolerance turns relative
// above magnitude 1: 1e-4 for a value of 0.5, but 0.5 for hsHz at 5000.
void expectShown (const HostRun& r, const std::map<std::string, float>& expected)
{
    for (const auto& [id, value] : expected)
    {
        const auto it = r.shown.find (id);
        if (it == r.shown.end())
            ADD_FAILURE() << "the host was never told " << id;
        else
            EXPECT_NEAR (it->second, value, 1e-4f * std::max (1.0f, std::abs (value))) << id;
    }
}

// Writes the mono signal as both channels of a 32-bit stereo WAV. The JUCE writer owns the stream
// only once it has been created, so the stream is released only after that succeeds.
bool writeWav (const std::string& path, const std::vector<float>& mono, double rate)
{
    juce::File file (path);
    // Deleting first makes the stream start a new file instead of appending to the one an earlier
    // render left.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const float* channels[2] = { mono.data(), mono.data() };
    return writer->writeFromFloatArrays (channels, 2, (int) mono.size());
}

// An unreadable file gives an empty vector, which steadyLevelDb turns into -200 dB, so the
// comparison fails. Asking for channel 1 of a mono file clamps to channel 0.
std::vector<float> readWavChannel (const std::string& path, int channel)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (path).createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    const int c = juce::jmin (channel, b.getNumChannels() - 1);
    return std::vector<float> (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
}

class Jalv : public ::testing::Test
{
protected:
    // Created once for the whole suite, so jackd and Xvfb start once; each run then starts its own
    // jalv.
    static void SetUpTestSuite() { servers = new Servers(); }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (! servers->ok())
            GTEST_SKIP() << "jalv cannot run here: " << servers->why();
    }

    // Only the first 4000 characters of jalv's log go into the failure message, which keeps it
    // readable.
    static HostRun run (const RunOptions& o)
    {
        auto r = servers->run (o);
        EXPECT_TRUE (r.ran) << r.failure << "\n" << r.log.substr (0, 4000);
        return r;
    }

    // The steady output level of kestra-render over the same signals, with
    // the given settings ("ID=TEXT"); an optional key goes to its side chain.
    static double renderedLevelDb (const std::vector<std::string>& sets, float main, float key = 0.0f,
                                   const std::string& saveState = {})
    {
        // Uses the JACK server's rate, so the rendered signal has the same rate as the host run;
        // 1.5 s at 48000 Hz is 72000 frames.
        const double rate = servers->sampleRate();
        const auto frames = (size_t) std::lround (kRenderSeconds * rate);
        const auto dir = servers->tempDir();
        const auto in = dir + "/in.wav", out = dir + "/out.wav", keyFile = dir + "/key.wav";
        // NAN makes the caller's EXPECT_NEAR fail instead of comparing against a stale file.
        if (! writeWav (in, sine (JackPeer::kMainHz, main, rate, frames), rate))
            return NAN;
        std::vector<std::string> argv { KESTRA_RENDER_PATH, "--quiet", "--float" };
        for (const auto& s : sets)
        {
            argv.push_back ("--set");
            argv.push_back (s);
        }
        // A side-chain file is passed only for a positive key amplitude, so the default renders
        // run with no key, like jalv runs whose key ports stay unconnected.
        if (key > 0.0f)
        {
            if (! writeWav (keyFile, sine (JackPeer::kKeyHz, key, rate, frames), rate))
                return NAN;
            argv.push_back ("--sidechain");
            argv.push_back (keyFile);
        }
        if (! saveState.empty())
        {
            argv.push_back ("--save-state");
            argv.push_back (saveState);
        }
        argv.push_back (in);
        argv.push_back (out);
        Process render (argv);
        // The predicate never holds, so this only waits until the renderer exits or 120 s pass.
        // stop() then reaps it, or kills it if it is still running.
        render.waitForOutput ([] (const std::string&) { return false; }, std::chrono::seconds (120));
        const int status = render.stop();
        EXPECT_EQ (status, 0) << render.output();
        // Measures the left channel, as levelDb does for the host run.
        return steadyLevelDb (readWavChannel (out, 0), rate);
    }

    static std::vector<std::string> renderSets (const std::vector<Setting>& s)
    {
        std::vector<std::string> out;
        for (const auto& x : s)
            out.push_back (std::string (x.id) + "=" + x.renderText);
        return out;
    }

    // The host run's left channel, at the server's rate.
    static double levelDb (const HostRun& r) { return steadyLevelDb (r.left, servers->sampleRate()); }

    static Servers* servers;
};

Servers* Jalv::servers = nullptr;
} // namespace

TEST_F (Jalv, ShowsTheDefaultsAndSoundsAsTheRenderer)
{
    // The side-chain ports stay unconnected on the JACK side.
    const auto r = run ({});
    expectShown (r, kDefaults);
    // Uses the default 0.5 amplitude on both sides, matching RunOptions::mainAmplitude.
    EXPECT_NEAR (levelDb (r), renderedLevelDb ({}, 0.5f), kToleranceDb);
}

TEST_F (Jalv, ValuesSetAtStartReachTheSoundAndTheControls)
{
    // All five settings at once; expected keeps every default and overrides only these IDs.
    const std::vector<Setting> settings (std::begin (kSettings), std::end (kSettings));
    RunOptions o;
    o.controls = asControls (settings);
    const auto r = run (o);

    auto expected = kDefaults;
    for (const auto& s : settings)
        expected[s.id] = s.plain;
    expectShown (r, expected);

    const double rendered = renderedLevelDb (renderSets (settings), 0.5f);
    EXPECT_NEAR (levelDb (r), rendered, kToleranceDb);
    // The settings make a difference worth measuring.
    EXPECT_GT (std::abs (rendered - renderedLevelDb ({}, 0.5f)), 3.0);
}

TEST_F (Jalv, StateRestoresValuesAndSound)
{
    // jalv saves a state only from the menus of its windows, so the state is
    // the one the plug-in saves (through kestra-render here), in the folder
    // layout jalv loads and under the property the LV2 wrapper stores.
    const std::vector<Setting> settings { kSettings[0], kSettings[2], kSettings[3] };
    const auto stateFile = servers->tempDir() + "/saved.state";
    // One render gives both the reference level and the state bytes the plug-in saves for these
    // settings.
    const double rendered = renderedLevelDb (renderSets (settings), 0.5f, 0.0f, stateFile);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (juce::File (stateFile).loadFileAsData (bytes));
    const auto dir = servers->tempDir() + "/state";
    juce::File (dir).createDirectory();
    // The saved bytes go Base64-encoded into a preset under the plug-in URI's StateString
    // property. jalv's --load then takes the folder.
    std::ofstream (dir + "/state.ttl")
        << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
           "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" KESTRA_LV2_URI "> ;\n\tstate:state [\n\t\t<" KESTRA_LV2_URI
           ":StateString> \""
        << bytes.toBase64Encoding() << "\"\n\t] .\n";

    RunOptions o;
    o.stateDir = dir;
    const auto r = run (o);
    auto expected = kDefaults;
    for (const auto& s : settings)
        expected[s.id] = s.plain;
    // Restoring must show the three changed values and keep every other parameter at its default.
    expectShown (r, expected);
    EXPECT_NEAR (levelDb (r), rendered, kToleranceDb);
}

TEST_F (Jalv, SideChainKeyDrivesTheGainReduction)
{
    RunOptions o;
    // extKey's plain 1 and reduction's plain 0.6 are the same settings as "on" and "60" given to
    // the renderer below.
    o.controls = { "kestra_extKey=1", "kestra_reduction=0.6" };
    o.connectKey = true;
    // A quiet main signal with a loud key, so reduction comes mostly from the key.
    o.mainAmplitude = 0.1f;
    o.keyAmplitude = 0.8f;
    const auto r = run (o);

    const double keyed = renderedLevelDb ({ "extKey=on", "reduction=60" }, 0.1f, 0.8f);
    const double unkeyed = renderedLevelDb ({ "extKey=on", "reduction=60" }, 0.1f);
    EXPECT_NEAR (levelDb (r), keyed, kToleranceDb);
    // The same settings without a key must come out at least 3 dB louder, which shows the key, not
    // the main signal, drives the reduction.
    EXPECT_GT (unkeyed - keyed, 3.0) << "the key must add gain reduction";
}

TEST_F (Jalv, EitherBypassBypassesAndTheHostSeesTheParameterOn)
{
    // The host's own switch (its "enabled" port) and the parameter.
    const double dry = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    // Without an audible difference from dry, passing the bypass check below would prove nothing.
    EXPECT_GT (std::abs (renderedLevelDb ({}, 0.5f) - dry), 1.0) << "processing must be audible";
    // Each route gets its own jalv run. Both must give the dry level and a reported bypass of 1.
    for (const char* control : { "enabled=0", "kestra_bypass=1" })
    {
        RunOptions o;
        o.controls = { control };
        const auto r = run (o);
        EXPECT_NEAR (levelDb (r), dry, kToleranceDb) << control;
        expectShown (r, { { "bypass", 1.0f } });
    }
}
#else
TEST (Jalv, NeedsKestraRender)
{
    // Keeps the suite visible as skipped when the renderer is not built.
    GTEST_SKIP() << "kestra-render is not built (KESTRA_WITH_TOOLS is off)";
}
#endif
