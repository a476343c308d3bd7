#include "InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace interruptcleanup
{
namespace
{
// The signal handler may only touch plain memory and async-signal-safe calls,
// so the path lives in a fixed buffer, published by a flag.
char path[4096];
std::atomic<bool> armed { false };

extern "C" void onSignal (int signalNumber)
{
    if (armed.load())
        ::unlink (path);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
} // namespace

void install()
{
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        std::signal (s, onSignal);
}

void watch (const juce::File& temporary)
{
    armed.store (false);
    const auto full = temporary.getFullPathName().toStdString();
    if (full.empty() || full.size() >= sizeof (path))
        return;
    std::memcpy (path, full.c_str(), full.size() + 1);
    armed.store (true);
}
} // namespace interruptcleanup
