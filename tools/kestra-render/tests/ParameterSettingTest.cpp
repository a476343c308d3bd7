/*
 * Tests applySetting and describeParameters against a real RivuradEzerProcessor. An accepted text
 * is checked by reading the parameter's raw value back from the state tree. A refused one must
 * throw a RenderError with the usage code and a one-line message that contains the expected hint,
 * and must leave the processor's sound values as they were. The listing test checks the line count
 * and a few known rows.
 */
#include "ParameterSetting.h"
#include "plugin/PluginProcessor.h"
#include "RenderError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
float raw (RivuradEzerProcessor& p, const char* id)
{
    // The atomic pointer is dereferenced without a check, so the ID must name an existing
    // parameter.
    return p.state().getRawParameterValue (id)->load();
}
} // namespace

// Each text goes through the parameter's own reading: percent knobs take
// percent, Tessel gains take the 0..10 scale, frequencies Hz or kHz,
// decibels and Q their numbers with or without their unit, choices and
// switches their texts.
TEST (ParameterSetting, TextsMapToRawValues)
{
    struct Case { const char* id; const char* text; float raw; };
    // Expected values are raw stored values: percent knobs as 0..1, Tessel gains scaled from 0..10
    // to 0..1, and choices as their index. For example, tsHf "12 kHz" is index 2 in Off, 16 kHz,
    // 12 kHz, 10 kHz.
    const Case cases[] = {
        { "reduction", "45", 0.45f },       { "reduction", "45 %", 0.45f },     { "reduction", "0", 0.0f },
        { "reduction", "100", 1.0f },       { "mix", "30 %", 0.3f },            { "tsHfGain", "7", 0.7f },
        { "tsHfGain", "10", 1.0f },         { "scHz", "120", 120.0f },          { "scHz", "Off", 0.0f },
        { "scHz", "120 Hz", 120.0f },       { "extDb", "-6", -6.0f },           { "extDb", "+6.0 dB", 6.0f },
        { "hsHz", "5000", 5000.0f },        { "bellQ", "2.5", 2.5f },           { "emph", "12", 12.0f },
        { "mode", "Limit", 1.0f },          { "mode", "compress", 0.0f },       { "stereo", "Mid/Side", 2.0f },
        { "stereo", "dual l/r", 1.0f },     { "tsHf", "12 kHz", 2.0f },         { "tsHf", "12kHz", 2.0f },
        { "tsLp", "Off", 5.0f },            { "lpSlope", "24 dB", 2.0f },       { "tsOn", "off", 0.0f },
        { "extKey", "on", 1.0f },           { "bypass", "true", 1.0f },         { "tsPhase", "1", 1.0f },
        { "hsHz", "2.5 kHz", 2500.0f },     { "lpHz", "12k", 12000.0f },        { "bellQ", "Q 2.00", 2.0f },
        { "tsMid", "700", 2.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps one setting from affecting the next.
        RivuradEzerProcessor p;
        applySetting (p, c.id, c.text);
        // The tolerance is 1e-4 times the value above 1 and 1e-4 below it: 0.012 for scHz 120, and
        // 0.0001 for reduction 0.45.
        EXPECT_NEAR (raw (p, c.id), c.raw, 1.0e-4f * std::max (1.0f, std::abs (c.raw))) << c.id << "=" << c.text;
    }
}

// Mistakes are refused with a message that helps: the range, the choices,
// close names. Nothing is clamped silently.
TEST (ParameterSetting, RefusesWhatItCannotUse)
{
    struct Case { const char* id; const char* text; const char* message; };
    const Case cases[] = {
        { "reduction", "150", "outside the range 0.0 .. 100.0" },
        { "reduction", "-5", "outside the range" },
        { "tsHfGain", "12", "outside the range 0.0 .. 10.0" },
        { "scHz", "2500", "outside the range Off .. 2000 Hz" },
        { "hsHz", "0.5 kHz", "outside the range 1.00 kHz .. 16.0 kHz" },
        { "hsHz", "5 dB", "not a value in its units (range 1.00 kHz .. 16.0 kHz)" },
        { "extDb", "-30", "outside the range -24.0 dB .. +24.0 dB" },
        { "reduction", "lots", "not a number" },
        { "reduction", "", "not a number" },
        { "mode", "Squash", "not one of Compress, Limit" },
        { "tsHf", "11 kHz", "not one of Off, 16 kHz, 12 kHz, 10 kHz" },
        { "tsOn", "maybe", "on or off" },
        { "reduktion", "40", "did you mean reduction" },
        { "bellhz", "400", "did you mean bellHz" },
        { "nothing", "1", "see --list-params" },
    };
    for (const auto& c : cases)
    {
        RivuradEzerProcessor p;
        // A snapshot taken before the call, so it can be compared after the refusal.
        const auto before = p.sound().values;
        try
        {
            applySetting (p, c.id, c.text);
            // Reached only when applySetting returns without throwing.
            ADD_FAILURE() << c.id << "=" << c.text << " was accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_EQ (e.code, RenderError::usage);
            EXPECT_NE (std::string (e.what()).find (c.message), std::string::npos) << e.what();
            EXPECT_EQ (std::string (e.what()).find ('\n'), std::string::npos) << "one line";
        }
        // Runs after the catch as well, so a refusal that still applied part of the setting fails
        // here.
        EXPECT_EQ (p.sound().values, before) << "a refused setting changes nothing";
    }
}

TEST (ParameterSetting, ListShowsEveryParameterWithRangeAndDefault)
{
    RivuradEzerProcessor p;
    const auto lines = juce::StringArray::fromLines (describeParameters (p).trimEnd());
    ASSERT_EQ (lines.size(), 1 + 43);
    EXPECT_TRUE (lines[1].startsWith ("reduction")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("0.0 .. 100.0") && lines[1].endsWith ("27.7")) << lines[1];
    // Choice parameters list their texts separated by |, the character the manual test escapes
    // inside table cells.
    EXPECT_TRUE (lines[32].contains ("Off | 16 kHz | 12 kHz | 10 kHz")) << lines[32];
    EXPECT_TRUE (lines[40].trimEnd().endsWith ("Off")) << lines[40];
}
