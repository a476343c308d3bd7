#pragma once

#include <juce_core/juce_core.h>

// Removes the temporary file being written when the user interrupts the run
// (Ctrl-C, a terminal closed, a kill), so nothing half-written is left beside
// the output. Destructors do not run on a signal; this does.
namespace interruptcleanup
{
// Starts handling SIGINT, SIGTERM and SIGHUP; called once at start-up.
void install();

// The file to remove on interruption, or none (an empty File).
void watch (const juce::File& temporary);
} // namespace interruptcleanup
