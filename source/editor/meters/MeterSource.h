#pragma once

#include "oc/MeterFeed.h"

#include <functional>

// What the panel's moving parts read from the processor: the compressor's
// meter feed, which the audio thread writes and the message thread reads
// (oc::MeterFeed says how each value is handed over), and the rate the
// processor runs at.
struct MeterSource
{
    oc::MeterFeed& feed;
    std::function<double()> processorRate;

    // The processor's sample rate, or 48000 while it has none.
    double sampleRate() const
    {
        const double rate = processorRate ? processorRate() : 0.0;
        return rate > 0.0 ? rate : 48000.0;
    }
};
