#pragma once

#include "oc/MeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One VU meter: the needle's ballistics and the meter face, drawn over the
// cream window of the background picture. It reads one channel of the
// compressor's meter feed. Message thread: the panel's timer steps it.
class VuMeter : public juce::Component
{
public:
    VuMeter (oc::MeterFeed&, int channel);

    // What it shows: gain reduction (0) or the output level against +4 (1)
    // or +10 (2); and the stereo mode, which names the channel.
    void setMeterMode (int mode);
    void setStereoMode (int mode);

    // Moves the needle over an interval of seconds towards what the feed
    // shows now, in steps of at most 1 ms, and repaints.
    void step (double seconds);

    // The needle's position (1 is the +3 mark) and the last mean output level.
    double needle() const noexcept { return position; }
    double level() const noexcept { return meanLevel; }

    void paint (juce::Graphics&) override;

private:
    oc::MeterFeed& feed;
    const int channel;
    int meterMode = 0, stereoMode = 0;
    double position = 0.0, velocity = 0.0, meanLevel = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};
