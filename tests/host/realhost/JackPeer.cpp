/*
 * The test's JACK client opens on a named server without starting one, registers two main outputs,
 * two key outputs and two inputs, and activates with process as its callback. Each JACK cycle,
 * process writes the main and key sines at the levels setLevels stored. While record has raised
 * its flag, it also copies the inputs into the takes until the wanted count. record runs on the
 * test's thread and polls written, which the audio thread publishes with a release store. A failed
 * open or activation leaves client null, which ok reports.
 */
#include "JackPeer.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

namespace realhost
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

std::vector<float> sine (double hz, float amplitude, double rate, size_t frames)
{
    std::vector<float> x (frames);
    double phase = 0.0;
    for (auto& v : x)
    {
        v = amplitude * (float) std::sin (phase);
        // Each frame the phase steps by 2π·hz/rate and wraps at 2π, so it stays small. For
        // example, 1000 Hz at 48000 Hz steps 0.1309 rad, one cycle per 48 frames.
        phase = std::fmod (phase + kTwoPi * hz / rate, kTwoPi);
    }
    return x;
}

JackPeer::JackPeer (const std::string& serverName)
{
    jack_status_t status {};
    // JackNoStartServer makes the open fail when no server runs, and JackServerName makes the
    // fourth argument the server to join.
    client = jack_client_open ("kestra-peer", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               serverName.c_str());
    if (client == nullptr)
        return;
    // The server's rate replaces the 48000 default so the played sines have their stated pitch.
    rate = (double) jack_get_sample_rate (client);
    const char* type = JACK_DEFAULT_AUDIO_TYPE;
    for (int c = 0; c < 2; ++c)
    {
        mainOut[c] = jack_port_register (client, ("main_" + std::to_string (c + 1)).c_str(), type, JackPortIsOutput, 0);
        keyOut[c] = jack_port_register (client, ("key_" + std::to_string (c + 1)).c_str(), type, JackPortIsOutput, 0);
        in[c] = jack_port_register (client, ("in_" + std::to_string (c + 1)).c_str(), type, JackPortIsInput, 0);
    }
    jack_set_process_callback (client, processCallback, this);
    // A client that cannot activate is closed and nulled, so ok, name and hasPort treat the peer
    // as never opened.
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackPeer::~JackPeer()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

std::string JackPeer::name() const
{
    return client != nullptr ? jack_get_client_name (client) : "";
}

bool JackPeer::hasPort (const std::string& fullName) const
{
    return client != nullptr && jack_port_by_name (client, fullName.c_str()) != nullptr;
}

bool JackPeer::connect (const std::string& from, const std::string& to)
{
    const int result = jack_connect (client, from.c_str(), to.c_str());
    // EEXIST counts as success, so a retried connectTo passes over links an earlier attempt made.
    return result == 0 || result == EEXIST;
}

bool JackPeer::connectTo (const std::string& plugin, bool key)
{
    const auto me = name() + ":";
    // The chain stops at the first refused link, and a later retry redoes the links already made.
    bool ok = connect (me + "main_1", plugin + ":audio_in_1") && connect (me + "main_2", plugin + ":audio_in_2")
              && connect (plugin + ":audio_out_1", me + "in_1") && connect (plugin + ":audio_out_2", me + "in_2");
    if (key)
        ok = ok && connect (me + "key_1", plugin + ":audio_in_3") && connect (me + "key_2", plugin + ":audio_in_4");
    return ok;
}

void JackPeer::setLevels (float mainAmplitude, float keyAmplitude)
{
    mainLevel.store (mainAmplitude);
    keyLevel.store (keyAmplitude);
}

bool JackPeer::record (size_t frames, double timeoutSeconds)
{
    // The flag goes down first so the audio thread stops writing into takes before they are
    // resized.
    recording.store (false);
    for (auto& t : takes)
        t.assign (frames, 0.0f);
    written.store (0);
    wanted.store (frames);
    // The release store publishes the sized buffers and counts before the audio thread can see the
    // flag.
    recording.store (true, std::memory_order_release);

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (timeoutSeconds);
    while (written.load (std::memory_order_acquire) < frames)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            recording.store (false);
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    recording.store (false);
    return true;
}

int JackPeer::processCallback (jack_nframes_t n, void* self)
{
    return static_cast<JackPeer*> (self)->process (n);
}

int JackPeer::process (jack_nframes_t n)
{
    const float a = mainLevel.load (std::memory_order_relaxed);
    const float k = keyLevel.load (std::memory_order_relaxed);
    float* m[2] = { (float*) jack_port_get_buffer (mainOut[0], n), (float*) jack_port_get_buffer (mainOut[1], n) };
    float* s[2] = { (float*) jack_port_get_buffer (keyOut[0], n), (float*) jack_port_get_buffer (keyOut[1], n) };
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        const float x = a * (float) std::sin (phaseMain);
        const float y = k * (float) std::sin (phaseKey);
        m[0][i] = m[1][i] = x;
        s[0][i] = s[1][i] = y;
        // The phases carry over between cycles, so each sine runs on unbroken across buffers.
        phaseMain = std::fmod (phaseMain + kTwoPi * kMainHz / rate, kTwoPi);
        phaseKey = std::fmod (phaseKey + kTwoPi * kKeyHz / rate, kTwoPi);
    }

    if (recording.load (std::memory_order_acquire))
    {
        const size_t want = wanted.load (std::memory_order_relaxed);
        size_t at = written.load (std::memory_order_relaxed);
        const float* r[2] = { (const float*) jack_port_get_buffer (in[0], n), (const float*) jack_port_get_buffer (in[1], n) };
        // Each cycle copies at most want minus at frames. For example, with want 1000, at 900 and
        // n 256, it copies 100 frames and stores 1000.
        for (jack_nframes_t i = 0; i < n && at < want; ++i, ++at)
        {
            takes[0][at] = r[0][i];
            takes[1][at] = r[1][i];
        }
        written.store (at, std::memory_order_release);
    }
    return 0;
}
} // namespace realhost
