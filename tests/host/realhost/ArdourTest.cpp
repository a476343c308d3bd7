#include "../PresetReference.h"
#include "Process.h"
#include "RealHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

// The built LV2 plug-in in Ardour, a real host, run headless by ardour7-lua
// on its "None (Dummy)" audio backend in a home folder of the test's own: the
// session's plug-in reports its latency, Ardour lists every factory preset,
// loading one leaves the plug-in holding that preset's values (as the state
// Ardour saves with the session shows), and the session opened again restores
// them. (ardour7-lua does not scan VST3 plug-ins, which Ardour's GUI does.)
using namespace realhost;

namespace
{
constexpr const char* kPreset = "Mix Bus M/S Glue";

// Runs a Lua script in ardour7-lua; returns what it printed, empty on failure.
std::string runArdour (const std::string& dir, const std::string& script)
{
    const auto file = dir + "/script.lua";
    std::ofstream (file) << "local be = AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
                            "be:set_device_name (\"Silence\")\n"
                         << script;
    Process ardour ({ "ardour7-lua", file }, { { "HOME", dir + "/home" },
                                              { "XDG_CONFIG_HOME", dir + "/home/.config" },
                                              { "LV2_PATH", std::filesystem::path (KESTRA_LV2_PATH).parent_path().string() } });
    ardour.waitForOutput ([] (const std::string& out) { return out.find ("SCRIPT DONE") != std::string::npos; },
                          std::chrono::seconds (180));
    ardour.stop (std::chrono::seconds (20));
    const auto out = ardour.output();
    EXPECT_NE (out.find ("SCRIPT DONE"), std::string::npos) << out;
    return out;
}

// The values of lines "KEY<tab>VALUE" the script printed.
std::vector<std::string> printed (const std::string& out, const std::string& key)
{
    std::vector<std::string> values;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
        if (line.rfind (key + "\t", 0) == 0)
            values.push_back (line.substr (key.size() + 1));
    return values;
}

// The plug-in's state in a saved session snapshot: the snapshot names the
// folder of the plug-in's LV2 state, whose state string is the plug-in's own.
std::unique_ptr<juce::XmlElement> savedPluginState (const juce::File& session, const juce::String& snapshot)
{
    const auto xml = juce::parseXML (session.getChildFile (snapshot + ".ardour"));
    if (xml == nullptr)
        return {};
    juce::XmlElement* found = nullptr;
    std::function<void (juce::XmlElement&)> walk = [&] (juce::XmlElement& e)
    {
        if (e.hasTagName ("Processor") && e.getStringAttribute ("unique-id") == KESTRA_LV2_URI)
            found = &e;
        for (auto* c : e.getChildIterator())
            walk (*c);
    };
    walk (*xml);
    if (found == nullptr || found->getChildByName ("lv2") == nullptr)
        return {};
    const auto stateFile = session.getChildFile ("plugins")
                               .getChildFile (found->getStringAttribute ("id"))
                               .getChildFile (found->getChildByName ("lv2")->getStringAttribute ("state-dir"))
                               .getChildFile ("state.ttl");
    const auto text = stateFile.loadFileAsString()
                          .fromFirstOccurrenceOf ("StateString>", false, false)
                          .fromFirstOccurrenceOf ("\"", false, false)
                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;
    state.fromBase64Encoding (text);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

void expectPresetValues (const juce::XmlElement* state, const hosted::Reference& preset)
{
    ASSERT_NE (state, nullptr) << "no plug-in state in the session";
    EXPECT_EQ (state->getStringAttribute ("preset"), preset.name);
    for (const auto& v : preset.values)
    {
        if (v.id.isEmpty())
            continue;
        const auto* param = state->getChildByAttribute ("id", v.id);
        ASSERT_NE (param, nullptr) << v.id;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), v.plain, 1e-4 * std::max (1.0f, std::abs (v.plain))) << v.id;
    }
}
} // namespace

TEST (Ardour, ListsThePresetsReportsTheLatencyAndRestoresASessionsPreset)
{
    if (! onPath ("ardour7-lua"))
        GTEST_SKIP() << "ardour7-lua is not installed (scripts/setup.sh installs Debian's ardour)";
    const auto refs = hosted::references();
    ASSERT_EQ (refs.size(), 16u);
    const auto* preset = hosted::byName (refs, kPreset);
    ASSERT_NE (preset, nullptr);

    TempDir dir;
    // Ardour lists its "None (Dummy)" backend only when told to.
    const juce::File config (dir.path + "/home/.config/ardour7/config");
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    ASSERT_TRUE (config.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
                                         "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n  </Config>\n</Ardour>\n"));
    const juce::File session (dir.path + "/session");

    const auto created = runArdour (dir.path, "create_session (\"" + session.getFullPathName().toStdString() + "\", \"kestra\", 48000)\n"
        "local track = Session:new_audio_track (2, 2, nil, 1, \"Track\", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()\n"
        "local proc = ARDOUR.LuaAPI.new_plugin (Session, \"" KESTRA_LV2_URI "\", ARDOUR.PluginType.LV2, \"\")\n"
        "assert (not proc:isnil (), \"no plug-in\")\n"
        "track:add_processor_by_index (proc, 0, nil, true)\n"
        "local plugin = proc:to_insert ():plugin (0)\n"
        "print (\"LATENCY\\t\" .. proc:to_insert ():signal_latency ())\n"
        "for p in plugin:get_info ():get_presets (false):iter () do print (\"PRESET\\t\" .. p.label) end\n"
        "print (\"LOADED\\t\" .. tostring (plugin:load_preset (plugin:preset_by_label (\"" + std::string (kPreset) + "\"))))\n"
        "ARDOUR.LuaAPI.usleep (500000)\n"
        "Session:save_state (\"\", false, false, false, false, false)\n"
        "close_session ()\n"
        "print (\"SCRIPT DONE\")\n");
    EXPECT_EQ (printed (created, "LATENCY"), std::vector<std::string> { "29" }) << "at 48 kHz";
    const auto listed = printed (created, "PRESET");
    std::set<std::string> expected;
    for (const auto& r : refs)
        expected.insert (r.name.toStdString());
    EXPECT_EQ (std::set<std::string> (listed.begin(), listed.end()), expected);
    EXPECT_EQ (listed.size(), 16u);
    EXPECT_EQ (printed (created, "LOADED"), std::vector<std::string> { "true" });
    {
        SCOPED_TRACE ("the session as saved");
        expectPresetValues (savedPluginState (session, "kestra").get(), *preset);
    }

    // Opened again, the session restores the plug-in, which then saves the
    // same values into a snapshot of its own.
    runArdour (dir.path, "load_session (\"" + session.getFullPathName().toStdString() + "\", \"kestra\")\n"
        "ARDOUR.LuaAPI.usleep (500000)\n"
        "Session:save_state (\"reopened\", false, false, false, false, false)\n"
        "close_session ()\n"
        "print (\"SCRIPT DONE\")\n");
    SCOPED_TRACE ("the session opened again");
    expectPresetValues (savedPluginState (session, "reopened").get(), *preset);
}
