#include "plugin/PluginProcessor.h"

#include "plugin/ParameterText.h"
#include "plugin/TesselParams.h"

juce::AudioProcessorValueTreeState::ParameterLayout RivuradEzerProcessor::layout()
{
    using Range = juce::NormalisableRange<float>;
    using Attributes = juce::AudioParameterFloatAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout params;
    auto id = [] (const char* s) { return juce::ParameterID { s, 1 }; };

    auto floatParam = [&] (const char* pid, const char* name, Range range, float def, Attributes attributes)
    {
        params.add (std::make_unique<juce::AudioParameterFloat> (id (pid), name, range, def, attributes));
    };
    auto percent = [&] (const char* pid, const char* name, float def)
    {
        floatParam (pid, name, Range (0.0f, 1.0f, 0.0f, 1.0f), def,
                    Attributes().withStringFromValueFunction (paramtext::percent)
                                .withValueFromStringFunction (paramtext::fromPercent));
    };
    auto decibel = [&] (const char* pid, const char* name, float lo, float hi)
    {
        floatParam (pid, name, Range (lo, hi, 0.0f, 1.0f), 0.0f,
                    Attributes().withStringFromValueFunction (paramtext::decibel));
    };
    auto frequency = [&] (const char* pid, const char* name, float lo, float hi, float def)
    {
        floatParam (pid, name, Range (lo, hi, 0.0f, 0.3f), def,
                    Attributes().withStringFromValueFunction (paramtext::frequency));
    };
    auto toggle = [&] (const char* pid, const char* name, bool def)
    {
        params.add (std::make_unique<juce::AudioParameterBool> (id (pid), name, def));
    };
    auto choice = [&] (const char* pid, const char* name, juce::StringArray choices, int def)
    {
        params.add (std::make_unique<juce::AudioParameterChoice> (id (pid), name, choices, def));
    };

    // The single-precision defaults 0x3E8E1006 and 0x3EA4CC03.
    constexpr float kReductionDefault = 0.277466f;
    constexpr float kGainDefault = 0.321869f;
    const juce::StringArray compressorModes { "Compress", "Limit" };
    const juce::StringArray slopes { "6 dB", "12 dB", "24 dB" };

    percent ("reduction", "Reduction", kReductionDefault);
    percent ("gain", "Gain", kGainDefault);
    choice ("mode", "Mode", compressorModes, 0);
    toggle ("bypass", "Bypass", false);
    choice ("stereo", "Stereo Mode", { "Stereo", "Dual L/R", "Mid/Side" }, 0);
    percent ("reduction2", "Reduction 2", kReductionDefault);
    percent ("gain2", "Gain 2", kGainDefault);
    choice ("mode2", "Mode 2", compressorModes, 0);
    choice ("meter", "Meter", { "Gain Reduction", "+4", "+10" }, 0);
    floatParam ("mix", "Mix", Range (0.0f, 1.0f, 0.0f, 1.0f), 1.0f,
                Attributes().withStringFromValueFunction (paramtext::mixPercent)
                            .withValueFromStringFunction (paramtext::fromPercent));
    toggle ("match", "Level Match", false);

    floatParam ("scHz", "Key High-Pass", Range (0.0f, 2000.0f, 0.0f, 0.3f), 0.0f,
                Attributes().withStringFromValueFunction (paramtext::keyHighPass));
    choice ("scSlope", "Key High-Pass Slope", slopes, 0);
    decibel ("emph", "Emphasis", 0.0f, 12.0f);
    toggle ("extKey", "External Key", false);
    decibel ("extDb", "External Key Level", -24.0f, 24.0f);
    toggle ("listen", "Key Listen", false);
    toggle ("lsOn", "Key Low Shelf", false);
    frequency ("lsHz", "Key Low Shelf Freq", 20.0f, 1000.0f, 100.0f);
    decibel ("lsDb", "Key Low Shelf Gain", -18.0f, 18.0f);
    toggle ("bellOn", "Key Bell", false);
    frequency ("bellHz", "Key Bell Freq", 40.0f, 16000.0f, 1000.0f);
    decibel ("bellDb", "Key Bell Gain", -18.0f, 18.0f);
    floatParam ("bellQ", "Key Bell Q", Range (0.3f, 8.0f, 0.0f, 0.5f), 1.0f,
                Attributes().withStringFromValueFunction (paramtext::q));
    toggle ("hsOn", "Key High Shelf", false);
    frequency ("hsHz", "Key High Shelf Freq", 1000.0f, 16000.0f, 5000.0f);
    decibel ("hsDb", "Key High Shelf Gain", -18.0f, 18.0f);
    toggle ("lpOn", "Key Low-Pass", false);
    frequency ("lpHz", "Key Low-Pass Freq", 1000.0f, 20000.0f, 10000.0f);
    choice ("lpSlope", "Key Low-Pass Slope", slopes, 1);

    tsst::addParams (params);
    return params;
}
