#pragma once

#include "oc/MeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The warning drawn over the key graph when the external key is on but no
// usable side-chain signal arrives: no side-chain bus, or nothing above
// 1e-5 on it for 2 s. It reads the feed's side-chain presence and peak.
// Message thread: the panel's timer calls watch() every sixth tick.
class SideChainWarning : public juce::Component
{
public:
    explicit SideChainWarning (oc::MeterFeed&);

    // Takes the side chain's peak since the last call and decides, with the
    // EXT KEY switch's state, whether the warning shows.
    void watch (double nowSeconds, bool externalKeyOn);

    bool shown() const noexcept { return warning; }
    // The warning is about a missing side-chain input (rather than silence).
    bool noInput() const noexcept { return missing; }

    // Called when the warning appears or goes.
    std::function<void (bool shown)> onChange;

    void paint (juce::Graphics&) override;

private:
    oc::MeterFeed& feed;
    bool warning = false, missing = false;
    double lastSignalSeconds = -100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideChainWarning)
};
