#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Keeps the host's view of the parameters true where the plug-in wrapper does
// not do it by itself (LV2). That wrapper reports a parameter to the host only
// when the parameter's listeners hear of a change, and it drives the bypass
// from the host's "enabled" port alone. So:
//
// - Echo: after instantiation, after a state restore and after the plug-in's
//   own changes (presets, A/B, undo), every parameter's current value is sent
//   to the processor's listeners again; the wrapper, one of them, hands each
//   value to the host on its next audio block.
// - Bypass: the host's port and the "Bypass" parameter both bypass the
//   plug-in. When the port changes, the parameter follows it, so that the
//   host sees the parameter say what the port did; until it has followed,
//   the port alone decides.
//
// Threads: request() and the audio-side calls (audioRan(), active()) are
// lock-free atomic operations, safe on the audio thread. Everything that
// calls listeners (which lock) runs in serve(), on the message thread, polled
// by a timer once start() has been called.
class HostSync : private juce::Timer
{
public:
    HostSync (juce::AudioProcessor& processor, juce::AudioProcessorParameter& bypass);
    ~HostSync() override;

    // Starts polling on the message thread.
    void start();

    // Asks for every parameter's value to be sent again. Any thread. A
    // request made before audio has first run waits for it: until then the
    // wrapper may not yet be listening.
    void request() noexcept;

    // Audio thread: called for every block the host runs.
    void audioRan() noexcept { audioSeen.store (true, std::memory_order_release); }

    // Audio thread: whether the plug-in processes (is not bypassed), given
    // the host's port; reads the parameter. Notes changes of the port.
    bool active (bool portBypassed) noexcept;

    // Message thread: does what is pending (the timer calls it).
    void serve();

    // True on the message thread while serve() sends values that did not
    // change; the processor's own listener ignores those.
    bool echoing() const noexcept;

private:
    void timerCallback() override { serve(); }
    void sendAll();

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& bypass;

    std::atomic<bool> requested { false };
    std::atomic<bool> audioSeen { false };
    std::atomic<bool> sending { false };

    // The port's state and a count of its changes, written by the audio
    // thread (state first, then the count with release order); the count
    // that serve() has made the parameter follow, written by the message
    // thread after setting the parameter (release order).
    std::atomic<bool> portState { false };
    std::atomic<unsigned> portChanges { 0 };
    std::atomic<unsigned> portFollowed { 0 };
    bool lastPort = false; // audio thread only

    JUCE_DECLARE_NON_COPYABLE (HostSync)
};
