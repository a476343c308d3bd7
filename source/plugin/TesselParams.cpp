#include "plugin/TesselParams.h"

#include "plugin/ParameterText.h"

namespace tsst
{
void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    constexpr int version = 2;
    auto id = [] (int index) { return juce::ParameterID { kIds[(size_t) index], version }; };

    auto toggle = [&] (int index, const char* name, bool def)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (id (index), name, def));
    };
    auto choice = [&] (int index, const char* name, juce::StringArray choices, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (id (index), name, choices, def));
    };
    auto gain = [&] (int index, const char* name)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            id (index), name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction (paramtext::tesselGain)
                .withValueFromStringFunction (paramtext::tesselGainFromText)));
    };

    toggle (on, "Tessel In", true);
    choice (hf, "Tessel High", { "Off", "16 kHz", "12 kHz", "10 kHz" }, 0);
    gain (hfGain, "Tessel High Gain");
    choice (mid, "Tessel Mid", { "Off", "360 Hz", "700 Hz", "1.6 kHz", "3.2 kHz", "4.8 kHz", "7.2 kHz" }, 0);
    gain (midGain, "Tessel Mid Gain");
    toggle (hiQ, "Tessel Hi-Q", true);
    choice (lf, "Tessel Low", { "Off", "35 Hz", "60 Hz", "110 Hz", "220 Hz" }, 0);
    gain (lfGain, "Tessel Low Gain");
    choice (hp, "Tessel High Pass", { "Off", "45 Hz", "70 Hz", "160 Hz", "360 Hz" }, 0);
    choice (lp, "Tessel Low Pass", { "6 kHz", "8 kHz", "10 kHz", "14 kHz", "18 kHz", "Off" }, 5);
    toggle (eqIn, "Tessel EQ In", true);
    toggle (filtIn, "Tessel Filter In", true);
    toggle (phase, "Tessel Phase", false);
}
} // namespace tsst
