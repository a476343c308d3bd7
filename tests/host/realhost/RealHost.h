#pragma once

#include "JackPeer.h"
#include "Process.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The built LV2 plug-in in a real host: jalv on a JACK server that runs with
// the dummy driver, all started and stopped here. jalv's GTK flavour runs on
// a virtual X display with its generic controls, because it is the one that
// takes in what the plug-in reports: its dump of the traffic between plug-in
// and controls ("-d") is how the tests read the host's view of the values.
namespace realhost
{
// What the host shows after a run: the last value the plug-in reported for
// each parameter (by ID), and the recorded output.
struct HostRun
{
    bool ran = false;
    std::string failure;
    std::string log;
    std::map<std::string, float> shown;
    std::vector<float> left, right;
};

struct RunOptions
{
    std::vector<std::string> controls; // jalv's "SYMBOL=VALUE", plain values
    std::string stateDir;              // jalv's -l
    std::string preset;                // jalv's -p
    bool connectKey = false;
    float mainAmplitude = 0.5f;
    float keyAmplitude = 0.0f;
    double seconds = 1.5;
};

class Servers
{
public:
    // Starts JACK (dummy driver, with the given number of capture ports) and
    // the virtual display; on failure, why() says what is missing.
    explicit Servers (int capturePorts = 2);
    ~Servers();

    bool ok() const { return reason.empty(); }
    const std::string& why() const { return reason; }
    double sampleRate() const { return peer != nullptr ? peer->sampleRate() : 48000.0; }
    std::string tempDir() const { return temp.path; }
    // For clients of the tests' own making: the server's name, the display,
    // and the test's own client on the server.
    const std::string& jackServer() const { return serverName; }
    const std::string& displayName() const { return display; }
    JackPeer& jack() { return *peer; }

    HostRun run (const RunOptions& options);

private:
    TempDir temp;
    std::string serverName;
    std::string display;
    std::unique_ptr<Process> jackd;
    std::unique_ptr<Process> xvfb;
    std::unique_ptr<JackPeer> peer;
    std::string reason;
    int runs = 0;
};

// The level of a steady signal over the last part of a recording: the
// median of its 10 ms RMS values, in dB, so that a late block on a loaded
// machine does not move it.
double steadyLevelDb (const std::vector<float>& x, double rate, double lastSeconds = 0.5);

bool onPath (const std::string& program);
} // namespace realhost
