#include "RealHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace realhost
{
namespace
{
using namespace std::chrono_literals;

// The loaded machine may be slow to start anything; these only bound a failure.
constexpr auto kStartTimeout = 30s;

std::string bundleParent()
{
    return std::filesystem::path (KESTRA_LV2_PATH).parent_path().string();
}

// The values in jalv's dump of what the plug-in sent: blocks headed
// "## Plugin => UI" holding a patch:Set of one property.
std::map<std::string, float> reportedValues (const std::string& log)
{
    std::map<std::string, float> values;
    static const std::regex set (
        "## Plugin => UI[^\\n]*\\n\\[\\]\\s*a patch:Set ;\\s*patch:property <" KESTRA_LV2_URI ":([A-Za-z0-9_]+)> ;\\s*"
        "patch:value \"([^\"]+)\"");
    for (std::sregex_iterator it (log.begin(), log.end(), set), end; it != end; ++it)
        values[(*it)[1].str()] = std::strtof ((*it)[2].str().c_str(), nullptr);
    return values;
}
} // namespace

bool onPath (const std::string& program)
{
    const char* path = std::getenv ("PATH");
    std::stringstream dirs (path != nullptr ? path : "");
    for (std::string dir; std::getline (dirs, dir, ':');)
        if (! dir.empty() && access ((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

double steadyLevelDb (const std::vector<float>& x, double rate, double lastSeconds)
{
    const size_t hop = (size_t) std::lround (0.01 * rate);
    const size_t span = std::min (x.size(), (size_t) std::lround (lastSeconds * rate));
    std::vector<double> levels;
    for (size_t start = x.size() - span; start + hop <= x.size(); start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + hop; ++i)
            sum += (double) x[i] * x[i];
        levels.push_back (10.0 * std::log10 (std::max (sum / (double) hop, 1e-20)));
    }
    if (levels.empty())
        return -200.0;
    std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

Servers::Servers (int capturePorts)
{
    for (const char* program : { "jackd", "jalv.gtk3", "Xvfb", "stdbuf" })
        if (! onPath (program))
        {
            reason = std::string (program) + " is not installed (scripts/setup.sh installs it)";
            return;
        }
    if (temp.path.empty())
    {
        reason = "no temporary folder";
        return;
    }

    // A server of our own, by name, that ends with its last client.
    serverName = "kestra-test-" + std::to_string (getpid());
    const std::map<std::string, std::string> env { { "JACK_NO_AUDIO_RESERVATION", "1" }, { "JACK_NO_START_SERVER", "1" } };
    jackd = std::make_unique<Process> (std::vector<std::string> { "jackd", "-n", serverName, "--no-realtime", "-T", "-t", "10000",
                                                                  "-d", "dummy", "-r", "48000", "-p", "256", "-C",
                                                                  std::to_string (capturePorts) },
                                       env);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    // The attempts before the server is up would each print an error.
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    const auto end = std::chrono::steady_clock::now() + kStartTimeout;
    while (peer == nullptr || ! peer->ok())
    {
        if (! jackd->running() || std::chrono::steady_clock::now() > end)
        {
            peer.reset();
            reason = "the JACK server did not start: " + jackd->output();
            return;
        }
        std::this_thread::sleep_for (100ms);
        peer = std::make_unique<JackPeer> (serverName);
    }

    // A display of our own, away from the low numbers: JUCE, loaded by other
    // tests running beside these, opens display 0 when none is set, and
    // would lose it when this one goes.
    for (int attempt = 0; attempt < 40 && display.empty(); ++attempt)
    {
        const int number = 200 + (int) ((getpid() + attempt * 7) % 700);
        if (access (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), F_OK) == 0)
            continue;
        xvfb = std::make_unique<Process> (std::vector<std::string> { "Xvfb", ":" + std::to_string (number), "-nolisten", "tcp" });
        const auto socket = "/tmp/.X11-unix/X" + std::to_string (number);
        const auto until = std::chrono::steady_clock::now() + kStartTimeout;
        while (xvfb->running() && access (socket.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (50ms);
        if (xvfb->running() && access (socket.c_str(), F_OK) == 0)
            display = ":" + std::to_string (number);
        else
            xvfb->stop();
    }
    if (display.empty())
        reason = "the virtual display did not start: " + (xvfb != nullptr ? xvfb->output() : std::string());
}

Servers::~Servers()
{
    peer.reset();
    if (xvfb != nullptr)
        xvfb->stop();
    if (jackd != nullptr)
        jackd->stop();
    // The server leaves its clients' semaphores behind in shared memory.
    std::error_code ignored;
    if (! serverName.empty())
        for (const auto& e : std::filesystem::directory_iterator ("/dev/shm", ignored))
            if (e.path().filename().string().find ("_" + serverName + "_") != std::string::npos)
                std::filesystem::remove (e.path(), ignored);
}

HostRun Servers::run (const RunOptions& o)
{
    HostRun r;
    peer->setLevels (o.mainAmplitude, o.keyAmplitude);

    // On a loaded machine the server may turn a new client away now and
    // then; jalv then ends at once, and is started again.
    std::unique_ptr<Process> jalv;
    std::string client;
    for (int attempt = 0; attempt < 3 && jalv == nullptr; ++attempt)
    {
        client = "kestra-jalv-" + std::to_string (++runs);
        // -s lists the ports hidden from controls too, among them the host's
        // bypass switch ("enabled"), so that -c can set it.
        std::vector<std::string> argv { "stdbuf", "-oL", "-eL", "jalv.gtk3", "-g", "-s", "-d", "--jack-name=" + client, "-x" };
        for (const auto& c : o.controls)
            argv.push_back ("--control=" + c);
        if (! o.stateDir.empty())
            argv.push_back ("--load=" + o.stateDir);
        if (! o.preset.empty())
            argv.push_back ("--preset=" + o.preset);
        argv.push_back (KESTRA_LV2_URI);

        jalv = std::make_unique<Process> (argv, std::map<std::string, std::string> {
                                                    { "DISPLAY", display },
                                                    { "LV2_PATH", bundleParent() + ":/usr/lib/lv2" },
                                                    { "JACK_DEFAULT_SERVER", serverName },
                                                    { "JACK_NO_START_SERVER", "1" },
                                                    { "NO_AT_BRIDGE", "1" },
                                                    { "GTK_A11Y", "none" } });

        // jalv registers its ports first and activates its client later.
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (! (peer->hasPort (client + ":audio_out_2") && peer->connectTo (client, o.connectKey)))
        {
            if (! jalv->running() || std::chrono::steady_clock::now() > end)
            {
                r.log += jalv->output();
                jalv.reset();
                break;
            }
            std::this_thread::sleep_for (50ms);
        }
    }
    if (jalv == nullptr)
    {
        r.failure = "jalv did not start, or its ports could not be connected";
        return r;
    }

    const size_t frames = (size_t) std::lround (o.seconds * peer->sampleRate());
    const bool recorded = peer->record (frames, 30.0 + 10.0 * o.seconds);
    // The host's controls take in the plug-in's reports some 30 times a second.
    std::this_thread::sleep_for (300ms);
    const bool alive = jalv->running();
    jalv->stop();

    r.log = jalv->output();
    r.shown = reportedValues (r.log);
    r.left = peer->recorded (0);
    r.right = peer->recorded (1);
    if (! recorded)
        r.failure = "the recording did not finish";
    else if (! alive)
        r.failure = "jalv ended during the run";
    r.ran = r.failure.empty();
    return r;
}
} // namespace realhost
