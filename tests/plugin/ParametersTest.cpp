/*
 * Checks the processor's parameters as a host sees them: the order, IDs, version hints and names
 * of the 43 parameters, their defaults, the rules that turn plain values into text, and the
 * parsing that turns typed text back into values. The three helpers look a parameter up by ID in
 * the processor's state and convert between plain values and the host's 0-to-1 range, so each case
 * is written in the parameter's own units. The last test calls the shared text reading directly
 * through the params table, with no processor built.
 */
#include "plugin/ParameterText.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Records a non-fatal failure naming the ID when the state has no such parameter, so a typo in a
// case list shows which ID was wrong.
juce::RangedAudioParameter& param (RivuradEzerProcessor& p, const char* id)
{
    auto* r = p.state().getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

// Formats a plain value as a host would: the parameter's own range normalises it, then the
// parameter gives its text in at most 64 characters. On a skewed range the value makes a round
// trip through that normalisation before it is formatted.
juce::String textAt (RivuradEzerProcessor& p, const char* id, float plain)
{
    auto& r = param (p, id);
    return r.getText (r.convertTo0to1 (plain), 64);
}

// The reverse of textAt: the parameter parses the text to a normalised value, and its range turns
// that back into a plain value, so clamping to the range shows in the result.
float parse (RivuradEzerProcessor& p, const char* id, const char* text)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValueForText (text));
}
} // namespace

TEST (Parameters, HostOrderNamesAndVersions)
{
    RivuradEzerProcessor p;
    const char* ids[] = { "reduction", "gain", "mode", "bypass", "stereo", "reduction2", "gain2", "mode2",
                          "meter", "mix", "match", "scHz", "scSlope", "emph", "extKey", "extDb", "listen",
                          "lsOn", "lsHz", "lsDb", "bellOn", "bellHz", "bellDb", "bellQ", "hsOn", "hsHz",
                          "hsDb", "lpOn", "lpHz", "lpSlope", "tsOn", "tsHf", "tsHfGain", "tsMid",
                          "tsMidGain", "tsHiQ", "tsLf", "tsLfGain", "tsHp", "tsLp", "tsEqIn", "tsFiltIn",
                          "tsPhase" };
    const auto& params = p.getParameters();
    // The loop reads the ids table by position, so adding a parameter means extending that table
    // in host order and changing both counts.
    ASSERT_EQ (params.size(), 43);
    for (int i = 0; i < 43; ++i)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), juce::String (ids[i])) << i;
        // The first 30 parameters carry version hint 1 and the rest carry 2; ids[30] is tsOn, the
        // first of the second group.
        EXPECT_EQ (r->getVersionHint(), i < 30 ? 1 : 2) << ids[i];
        EXPECT_TRUE (r->isAutomatable());
    }
    EXPECT_EQ (params[30]->getName (64), "Tessel In");
    EXPECT_EQ (params[42]->getName (64), "Tessel Phase");
    EXPECT_EQ (params[11]->getName (64), "Key High-Pass");
    // Only the count of tracked parameters is pinned, 39 of the 43, not which ones are left out.
    EXPECT_EQ (p.trackedParameters().size(), 39u);
}

TEST (Parameters, Defaults)
{
    RivuradEzerProcessor p;
    struct Case { const char* id; float plain; const char* text; };
    const Case cases[] = {
        { "reduction", 0.277466f, "27.7" }, { "gain", 0.321869f, "32.2" }, { "mix", 1.0f, "100 %" },
        { "mode", 0.0f, "Compress" }, { "stereo", 0.0f, "Stereo" }, { "meter", 0.0f, "Gain Reduction" },
        { "scHz", 0.0f, "Off" }, { "scSlope", 0.0f, "6 dB" }, { "lpSlope", 1.0f, "12 dB" },
        { "lsHz", 100.0f, "100 Hz" }, { "bellQ", 1.0f, "Q 1.00" },
        { "hsHz", 5000.0f, "5.00 kHz" }, { "lpHz", 10000.0f, "10.0 kHz" }, { "emph", 0.0f, "0.0 dB" },
        { "tsOn", 1.0f, nullptr }, { "tsHiQ", 1.0f, nullptr }, { "tsEqIn", 1.0f, nullptr },
        { "tsFiltIn", 1.0f, nullptr }, { "tsPhase", 0.0f, nullptr }, { "tsLp", 5.0f, "Off" },
        { "tsHfGain", 0.5f, "5.0" }, { "tsHf", 0.0f, "Off" }, { "bypass", 0.0f, nullptr },
    };
    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        // Both the declared default and the current value of a new processor must equal the plain
        // default, so construction must not move any parameter.
        EXPECT_FLOAT_EQ (r.convertFrom0to1 (r.getDefaultValue()), c.plain) << c.id;
        EXPECT_FLOAT_EQ (r.convertFrom0to1 (r.getValue()), c.plain) << c.id;
        // Switch rows carry nullptr text, so only their value is checked.
        if (c.text != nullptr)
            EXPECT_EQ (r.getCurrentValueAsText(), juce::String (c.text)) << c.id;
    }
    // The defaults are these exact single-precision values.
    auto bits = [&] (const char* id)
    {
        // The float's bits are copied into an integer so the comparison below is exact to the last
        // bit, which EXPECT_FLOAT_EQ above is not.
        const float v = param (p, id).convertFrom0to1 (param (p, id).getDefaultValue());
        juce::uint32 b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    EXPECT_EQ (bits ("reduction"), 0x3E8E1006u);
    EXPECT_EQ (bits ("gain"), 0x3EA4CC03u);
}

TEST (Parameters, ValueToTextRules)
{
    using Rule = juce::String (*) (float, int);
    struct Case { Rule rule; float plain; const char* text; };
    // The cases sit on the rules' edges: keyHighPass reads Off below 20 Hz and drops the fraction,
    // so 120.5 gives 120 Hz; frequency changes to kHz with two decimals from 1000 Hz and to one
    // decimal from 10 kHz, yet 999.6 gives 1000 Hz and 9999 gives 10.00 kHz; decibel puts a plus
    // sign only on values that round above zero, so 0.04 gives 0.0 dB and 0.05 gives +0.1 dB.
    const Case cases[] = {
        { paramtext::keyHighPass, 19.9f, "Off" }, { paramtext::keyHighPass, 20.0f, "20 Hz" },
        { paramtext::keyHighPass, 2000.0f, "2000 Hz" }, { paramtext::keyHighPass, 120.5f, "120 Hz" },
        { paramtext::frequency, 999.6f, "1000 Hz" }, { paramtext::frequency, 1000.0f, "1.00 kHz" },
        { paramtext::frequency, 9999.0f, "10.00 kHz" }, { paramtext::frequency, 10000.0f, "10.0 kHz" },
        { paramtext::frequency, 100.0f, "100 Hz" }, { paramtext::frequency, 16000.0f, "16.0 kHz" },
        { paramtext::decibel, 0.04f, "0.0 dB" }, { paramtext::decibel, 12.0f, "+12.0 dB" },
        { paramtext::decibel, -6.0f, "-6.0 dB" }, { paramtext::decibel, 0.0f, "0.0 dB" },
        { paramtext::decibel, 0.05f, "+0.1 dB" },
        { paramtext::percent, 0.277466f, "27.7" }, { paramtext::percent, 1.0f, "100.0" },
        { paramtext::mixPercent, 1.0f, "100 %" }, { paramtext::mixPercent, 0.125f, "12 %" },
        { paramtext::q, 1.0f, "Q 1.00" }, { paramtext::q, 0.3f, "Q 0.30" },
        { paramtext::tesselGain, 0.5f, "5.0" }, { paramtext::tesselGain, 1.0f, "10.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.rule (c.plain, 64), juce::String (c.text)) << c.text;
}

// What a host shows: each parameter is wired to its rule.
TEST (Parameters, ValueToTextThroughTheHostInterface)
{
    RivuradEzerProcessor p;
    struct Case { const char* id; float plain; const char* text; };
    // Choice parameters show their list text rather than a number: tsMid 3 reads 1.6 kHz and
    // stereo 2 reads Mid/Side.
    const Case cases[] = {
        { "scHz", 0.0f, "Off" }, { "scHz", 2000.0f, "2000 Hz" }, { "bellHz", 16000.0f, "16.0 kHz" },
        { "lsHz", 20.0f, "20 Hz" }, { "lpHz", 20000.0f, "20.0 kHz" }, { "emph", 12.0f, "+12.0 dB" },
        { "extDb", -24.0f, "-24.0 dB" }, { "reduction2", 0.5f, "50.0" }, { "gain2", 1.0f, "100.0" },
        { "mix", 0.5f, "50 %" }, { "bellQ", 8.0f, "Q 8.00" }, { "tsMidGain", 1.0f, "10.0" },
        { "tsLfGain", 0.0f, "0.0" }, { "tsMid", 3.0f, "1.6 kHz" }, { "stereo", 2.0f, "Mid/Side" },
        // Thresholds of the frequency rule after the skewed range's round trip.
        { "bellHz", 1000.0f, "1.00 kHz" }, { "lpHz", 10000.0f, "10.0 kHz" }, { "bellHz", 999.6f, "1000 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.plain), juce::String (c.text)) << c.id << " " << c.plain;
}

// What a host's typed text sets: the text in the parameter's own units and
// texts, clamped to the range; text that names no value reads as its leading
// number (0 without one), as it always has.
TEST (Parameters, TextToValue)
{
    RivuradEzerProcessor p;
    struct Case { const char* id; const char* text; float plain; };
    // Out-of-range text clamps: reduction 150 becomes 1.0 and -5 becomes 0.0, because its text
    // reads 0 to 100 over a 0-to-1 range, and hsHz 0.5 kHz becomes 1000 Hz. Text naming nothing
    // reads as its leading number, so nonsense gives 0 and bellDb '5 Hz' gives 5. On choice
    // parameters the text picks an entry: tsHf '12 kHz' and tsMid '700' are both index 2.
    const Case cases[] = {
        { "reduction", "150", 1.0f }, { "reduction", "-5", 0.0f }, { "reduction", "45 %", 0.45f },
        { "gain", "  12.5", 0.125f }, { "mix", "30 %", 0.3f }, { "tsHfGain", "7", 0.7f },
        { "tsHfGain", "12", 1.0f }, { "tsMidGain", "-1", 0.0f },
        { "hsHz", "1.5 kHz", 1500.0f }, { "hsHz", "2.5k", 2500.0f }, { "hsHz", "1500 Hz", 1500.0f },
        { "hsHz", "0.5 kHz", 1000.0f }, { "lsHz", "250", 250.0f }, { "bellDb", "-3.5", -3.5f },
        { "bellDb", "+3 dB", 3.0f }, { "bellQ", "Q 2.00", 2.0f }, { "scHz", "Off", 0.0f },
        { "reduction", "nonsense", 0.0f }, { "bellDb", "5 Hz", 5.0f },
        { "mode", "limit", 1.0f }, { "tsHf", "12 kHz", 2.0f }, { "tsHf", "12k", 2.0f }, { "tsMid", "700", 2.0f },
        { "tsMid", "1.6khz", 3.0f }, { "scSlope", "24", 2.0f }, { "stereo", "Squash", 0.0f },
    };
    // The tolerance grows with the value above 1, so 1500 Hz allows 0.015 while indices and
    // fractions keep 1e-5.
    for (const auto& c : cases)
        EXPECT_NEAR (parse (p, c.id, c.text), c.plain, 1e-5f * std::max (1.0f, c.plain)) << c.id << " '" << c.text << "'";
}

// The reading the editor and kestra-render share: what a text names, or
// nothing for text that names no value of the parameter.
TEST (Parameters, TextNamesAValueOrNothing)
{
    struct Case { const char* id; const char* text; double plain; };
    // valueOfText does not clamp (reduction 150 gives 1.5, where the host path gives 1.0), ignores
    // case in units and prefixes, accepts a bare k for kHz, and maps choice text to its index,
    // such as tsLp off to 5 and tsHp 160 to 3.
    const Case named[] = {
        { "reduction", "45", 0.45 },     { "mix", "100%", 1.0 },          { "extDb", "-6 dB", -6.0 },
        { "extDb", "+6.0dB", 6.0 },      { "lpHz", "12 kHz", 12000.0 },   { "lpHz", "12K", 12000.0 },
        { "scHz", "off", 0.0 },          { "scHz", "120 Hz", 120.0 },     { "bellQ", "q 0.7", 0.7 },
        { "reduction", "150", 1.5 },     { "tsLfGain", "5.5", 0.55 },     { "tsLp", "off", 5.0 },
        { "tsLf", "35 Hz", 1.0 },        { "tsHp", "160", 3.0 },          { "lpSlope", "12 dB", 1.0 },
        { "tsOn", "off", 0.0 },          { "bypass", "yes", 1.0 },
    };
    for (const auto& c : named)
    {
        // The parameter's table entry is found by ID through indexOf and at.
        const auto v = paramtext::valueOfText (params::at (params::indexOf (c.id)), c.text);
        ASSERT_TRUE (v.has_value()) << c.id << " '" << c.text << "'";
        EXPECT_NEAR (*v, c.plain, 1e-9 * std::max (1.0, c.plain)) << c.id << " '" << c.text << "'";
    }

    // Empty text, a unit of the wrong kind, a prefix with no number, a number too large (1e999),
    // malformed numbers such as --4 and 1.2.3, and text that matches no choice all give no value.
    const std::pair<const char*, const char*> nothing[] = {
        { "reduction", "lots" }, { "reduction", "" },    { "reduction", "45 dB" }, { "lpHz", "12 dB" },
        { "extDb", "3 Hz" },      { "bellQ", "Q" },       { "emph", "1e999" },      { "gain", "--4" },
        { "tsHf", "11 kHz" },     { "mode", "Squash" },   { "tsMid", "700 dB" },    { "tsOn", "maybe" },
        { "hsHz", "1.2.3 kHz" },
    };
    for (const auto& [id, text] : nothing)
        EXPECT_FALSE (paramtext::valueOfText (params::at (params::indexOf (id)), text).has_value()) << id << " '" << text << "'";
}
