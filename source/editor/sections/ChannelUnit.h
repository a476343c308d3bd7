#pragma once

#include "editor/controls/ChoiceButtons.h"
#include "editor/controls/ParameterKnob.h"
#include "editor/meters/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The parameters a channel unit shows: the first channel's, or the second's own.
struct UnitParameters
{
    params::Index gain, reduction, mode;
};
inline constexpr UnitParameters kUnitParameters[2] {
    { params::gain, params::reduction, params::mode },
    { params::gain2, params::reduction2, params::mode2 },
};

// One channel strip: its heading, VU meter, GAIN and REDUCTION knobs and the
// COMPRESS / LIMIT pair. In Stereo both channels run on the first channel's
// settings, so the second unit then shows and moves the first unit's
// parameters. Laid out in the panel's design geometry of its unit (index 0 or
// 1). Message thread only; the panel's timer steps the meter.
class ChannelUnit : public juce::Component
{
public:
    ChannelUnit (int index, juce::AudioProcessorValueTreeState&, oc::MeterFeed&);

    // The stereo mode names the channel and, for the second unit, decides
    // whose parameters it shows.
    void setStereoMode (int mode);
    // Whether the unit shows the first channel's parameters for the second.
    bool linked() const noexcept { return showsFirst; }

    VuMeter& meter() noexcept { return vu; }
    const VuMeter& meter() const noexcept { return vu; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void bind (const UnitParameters&);

    const int index;
    juce::AudioProcessorValueTreeState& state;
    CaptionedKnob gain, reduction;
    ChoiceButtons modes { "COMPRESS", "LIMIT" };
    VuMeter vu;
    int stereoMode = 0;
    bool showsFirst = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelUnit)
};
