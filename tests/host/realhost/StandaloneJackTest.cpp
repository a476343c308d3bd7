#include "plugin/PluginProcessor.h"
#include "RealHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <cmath>
#include <thread>

// The Standalone as a JACK client on a JACK server of the test's own (dummy
// driver): it shows its main and side-chain input ports and its outputs,
// passes the audio played into it, and the key arriving at its side-chain
// ports drives the gain reduction. Its audio settings and the plug-in's state
// are the ones a user leaves in its settings file after choosing JACK in its
// Audio/MIDI settings and unmuting the input, in a home folder of its own.
#ifdef KESTRA_STANDALONE_PATH
using namespace realhost;
using namespace std::chrono_literals;

namespace
{
// The plug-in's saved state with an external key and more reduction.
juce::String keyedState()
{
    RivuradEzerProcessor p;
    for (const auto& [id, value] : { std::pair { "extKey", 1.0f }, { "reduction", 0.6f } })
        if (auto* q = p.state().getParameter (id))
            q->setValueNotifyingHost (q->convertTo0to1 (value));
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state.toBase64Encoding();
}

bool writeSettings (const juce::File& home)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");
    setup.setAttribute ("audioDeviceInChans", "1111");
    setup.setAttribute ("audioDeviceOutChans", "11");
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (home.getChildFile (".config/KESTRA.settings"), o);
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", keyedState());
    return home.getChildFile (".config").createDirectory() && settings.saveIfNeeded();
}
} // namespace

TEST (StandaloneJack, IsAClientWithSideChainPortsAndPassesAudio)
{
    // Four capture ports, so that the device the Standalone mirrors offers
    // its four inputs.
    Servers servers (4);
    if (! servers.ok())
        GTEST_SKIP() << "JACK cannot run here: " << servers.why();
    TempDir home;
    ASSERT_TRUE (writeSettings (juce::File (home.path)));

    Process app ({ KESTRA_STANDALONE_PATH }, { { "HOME", home.path },
                                              { "XDG_CONFIG_HOME", home.path + "/.config" },
                                              { "DISPLAY", servers.displayName() },
                                              { "JACK_DEFAULT_SERVER", servers.jackServer() },
                                              { "JACK_NO_START_SERVER", "1" } });
    auto& jack = servers.jack();
    const std::string me = jack.name();
    const auto end = std::chrono::steady_clock::now() + 60s;
    bool connected = false;
    while (! connected && app.running() && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for (100ms);
        connected = jack.hasPort ("KESTRA:in_4") && jack.hasPort ("KESTRA:out_2")
                    && jack.connect (me + ":main_1", "KESTRA:in_1") && jack.connect (me + ":main_2", "KESTRA:in_2")
                    && jack.connect (me + ":key_1", "KESTRA:in_3") && jack.connect (me + ":key_2", "KESTRA:in_4")
                    && jack.connect ("KESTRA:out_1", me + ":in_1") && jack.connect ("KESTRA:out_2", me + ":in_2");
    }
    ASSERT_TRUE (connected) << "no JACK client KESTRA with ports in_1..in_4, out_1, out_2\n" << app.output();
    EXPECT_FALSE (jack.hasPort ("KESTRA:in_5"));

    const double rate = servers.sampleRate();
    // The Standalone opens its JACK client before its player takes the
    // plug-in, and plays silence until then: a loaded machine can take
    // seconds over that.
    jack.setLevels (0.1f, 0.0f);
    const auto playing = std::chrono::steady_clock::now() + 30s;
    while (jack.record ((size_t) (0.5 * rate), 60.0) && steadyLevelDb (jack.recorded (0), rate, 0.25) < -100.0
           && std::chrono::steady_clock::now() < playing)
        ;
    auto levelWithKey = [&] (float key)
    {
        jack.setLevels (0.1f, key);
        // The first half second lets the level settle after the change.
        EXPECT_TRUE (jack.record ((size_t) (2.0 * rate), 60.0));
        return std::pair { steadyLevelDb (jack.recorded (0), rate, 1.0), steadyLevelDb (jack.recorded (1), rate, 1.0) };
    };
    const auto [left, right] = levelWithKey (0.0f);
    const auto [keyedLeft, keyedRight] = levelWithKey (0.8f);

    std::cout << "output level (dB, left and right): " << left << ", " << right << "; with the key: " << keyedLeft << ", "
              << keyedRight << "\n";
    // The main input comes through on both sides (0.1 peak is -23 dB RMS).
    EXPECT_GT (left, -40.0);
    EXPECT_LT (left, 0.0);
    EXPECT_NEAR (left, right, 0.1);
    // The key at the side-chain ports pulls the level down.
    EXPECT_GT (left - keyedLeft, 3.0) << "the key must add gain reduction";
    EXPECT_NEAR (keyedLeft, keyedRight, 0.1);
    EXPECT_TRUE (app.running()) << app.output();
}
#else
TEST (StandaloneJack, NeedsTheStandalone)
{
    GTEST_SKIP() << "the Standalone is not built";
}
#endif
