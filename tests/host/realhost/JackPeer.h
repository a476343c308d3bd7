#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

// The test's own client on the JACK server: it plays a steady sine into the
// plug-in's main input and, when asked, another into its side-chain input,
// and records what comes back from the plug-in's outputs.
namespace realhost
{
class JackPeer
{
public:
    static constexpr double kMainHz = 1000.0;
    static constexpr double kKeyHz = 200.0;

    explicit JackPeer (const std::string& serverName);
    ~JackPeer();

    bool ok() const { return client != nullptr; }
    double sampleRate() const { return rate; }
    std::string name() const;

    bool hasPort (const std::string& fullName) const;
    bool connect (const std::string& from, const std::string& to);
    // Our main and key outputs to the plug-in's inputs, its outputs to our
    // inputs. Connections made before stay; JACK refuses them all until the
    // other client is active, so callers try again.
    bool connectTo (const std::string& plugin, bool key);

    void setLevels (float mainAmplitude, float keyAmplitude);
    // Records the given number of frames from now on; waits for them.
    bool record (size_t frames, double timeoutSeconds);
    // The recording of one input channel.
    const std::vector<float>& recorded (int channel) const { return takes[(size_t) channel]; }

private:
    static int processCallback (jack_nframes_t n, void* self);
    int process (jack_nframes_t n);

    jack_client_t* client = nullptr;
    jack_port_t* mainOut[2] {};
    jack_port_t* keyOut[2] {};
    jack_port_t* in[2] {};
    double rate = 48000.0;
    double phaseMain = 0.0, phaseKey = 0.0;
    std::atomic<float> mainLevel { 0.5f }, keyLevel { 0.0f };

    // Recording: the buffers are sized before the flag goes up; the audio
    // thread fills them up to the wanted count and then stores the count.
    std::vector<float> takes[2];
    std::atomic<size_t> wanted { 0 };
    std::atomic<size_t> written { 0 };
    std::atomic<bool> recording { false };
};

// The signal the peer plays, generated the same way for the reference render.
std::vector<float> sine (double hz, float amplitude, double rate, size_t frames);
} // namespace realhost
