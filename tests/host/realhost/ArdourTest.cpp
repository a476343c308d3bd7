#include "../PresetReference.h"
#include "Process.h"
#include "RealHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

// The built plug-ins in Ardour, a real host, run headless by ardour7-lua on
// its "None (Dummy)" audio backend in a home folder of the test's own.
//
// LV2: the session's plug-in reports its latency, Ardour lists every factory
// preset, loading one leaves the plug-in holding that preset's values (as the
// state Ardour saves with the session shows), and the session opened again
// restores them.
//
// VST3: Ardour learns of VST3 plug-ins from its scanner, which writes what it
// finds into a cache file in Ardour's cache folder; ardour7-lua never scans,
// but reads that cache when its engine starts. The tests run the scanner
// first, as Ardour's own plug-in scan does, and then find in Ardour what a
// user finds: the plug-in with its latency, every factory preset in the
// plug-in's preset list, the values it starts with, and knobs a saved session
// restores. Loading a VST3 preset is a test of its own: Ardour 7.3 never
// returns from it (see the README's host notes).
using namespace realhost;
using namespace std::chrono_literals;

namespace
{
constexpr const char* kPreset = "Mix Bus M/S Glue";
// Where Debian's ardour package keeps the VST3 scanner Ardour runs.
constexpr const char* kVst3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";
constexpr const char* kArdourLibs = "/usr/lib/ardour7";

// Everything Ardour and the plug-ins keep for the user goes under DIR/home.
std::map<std::string, std::string> ardourEnvironment (const std::string& dir)
{
    const auto home = dir + "/home";
    return { { "HOME", home },
             { "XDG_CONFIG_HOME", home + "/.config" },
             { "XDG_CACHE_HOME", home + "/.cache" },
             { "XDG_DATA_HOME", home + "/.local/share" },
             { "LV2_PATH", std::filesystem::path (KESTRA_LV2_PATH).parent_path().string() } };
}

// Ardour lists its "None (Dummy)" backend only when told to.
void configureArdour (const std::string& dir)
{
    const juce::File config (dir + "/home/.config/ardour7/config");
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    ASSERT_TRUE (config.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
                                         "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n  </Config>\n</Ardour>\n"));
}

// Starts ardour7-lua on a script that first picks the silent dummy backend.
std::unique_ptr<Process> startArdour (const std::string& dir, const std::string& script)
{
    const auto file = dir + "/script.lua";
    std::ofstream (file) << "local be = AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
                            "be:set_device_name (\"Silence\")\n"
                         << script;
    // Line-buffered, so that what it prints can be followed while it runs.
    return std::make_unique<Process> (std::vector<std::string> { "stdbuf", "-oL", "-eL", "ardour7-lua", file }, ardourEnvironment (dir));
}

bool printedLine (const std::string& out, const std::string& line)
{
    return out.find (line + "\n") != std::string::npos;
}

// Runs a Lua script in ardour7-lua; returns what it printed.
std::string runArdour (const std::string& dir, const std::string& script)
{
    auto ardour = startArdour (dir, script);
    ardour->waitForOutput ([] (const std::string& out) { return printedLine (out, "SCRIPT DONE"); }, 180s);
    ardour->stop (20s);
    const auto out = ardour->output();
    EXPECT_TRUE (printedLine (out, "SCRIPT DONE")) << out;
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
// The VST3 bundle and its factory presets where scripts/install.sh puts them
// in the home folder, and Ardour's VST3 cache written by Ardour's scanner.
// Returns why, when that cannot be done.
std::string prepareVst3 (const std::string& dir)
{
    if (access (kVst3Scanner, X_OK) != 0)
        return std::string ("Ardour's VST3 scanner is not at ") + kVst3Scanner;
    configureArdour (dir);
    const juce::File home (dir + "/home");
    const auto bundle = home.getChildFile (".vst3/KESTRA.vst3");
    if (! juce::File (KESTRA_VST3_PATH).copyDirectoryTo (bundle))
        return "the VST3 could not be copied";
    // Ardour trusts a cache file only when it is newer than the plug-in's
    // module, to the second; the copy dates from a minute before the scan,
    // as a plug-in installed before a scan does.
    for (const auto& f : bundle.findChildFiles (juce::File::findFiles, true))
        f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
    const auto presets = home.getChildFile (".vst3/presets/VANTO/KESTRA");
    if (! presets.createDirectory())
        return "no preset folder";
    for (const auto& f : juce::File (KESTRA_VST3_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        if (! f.copyFileTo (presets.getChildFile (f.getFileName())))
            return "the presets could not be copied";

    auto env = ardourEnvironment (dir);
    env["LD_LIBRARY_PATH"] = kArdourLibs;
    Process scanner ({ kVst3Scanner, "-f", bundle.getFullPathName().toStdString() }, env);
    scanner.waitForOutput ([] (const std::string&) { return false; }, 60s);
    const int status = scanner.stop (5s);
    const auto cache = home.getChildFile (".cache/ardour7/vst").findChildFiles (juce::File::findFiles, false, "*.v3i");
    if (status != 0 || cache.size() != 1)
        return "Ardour's VST3 scanner wrote no cache: " + scanner.output();
    return {};
}

// Lua that adds the VST3 to a new track of the open session, as "insert" and
// "plugin", and defines values (KEY), which prints "KEY<tab>NAME<tab>VALUE"
// for each of the plug-in's input parameters (VST3 values run from 0 to 1).
const std::string kAddVst3 = "local track = Session:new_audio_track (2, 2, nil, 1, \"Track\", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()\n"
                             "local proc = ARDOUR.LuaAPI.new_plugin (Session, \"KESTRA\", ARDOUR.PluginType.VST3, \"\")\n"
                             "assert (not proc:isnil (), \"no plug-in\")\n"
                             "track:add_processor_by_index (proc, 0, nil, true)\n"
                             "local insert = proc:to_insert ()\n"
                             "local plugin = insert:plugin (0)\n"
                             "local function values (key)\n"
                             "  for i = 0, plugin:parameter_count () - 1 do\n"
                             "    if plugin:parameter_is_input (i) then\n"
                             "      print (key .. \"\\t\" .. plugin:parameter_label (i) .. \"\\t\" .. ARDOUR.LuaAPI.get_plugin_insert_param (insert, i, true))\n"
                             "    end\n"
                             "  end\n"
                             "end\n";

std::string vst3Label (const hosted::Reference& preset)
{
    return preset.vst3Path.upToLastOccurrenceOf (".vstpreset", false, false).toStdString();
}

// The values of lines "KEY<tab>NAME<tab>VALUE", by name.
std::map<std::string, float> printedValues (const std::string& out, const std::string& key)
{
    std::map<std::string, float> values;
    for (const auto& line : printed (out, key))
    {
        const auto tab = line.rfind ('\t');
        if (tab != std::string::npos)
            values[line.substr (0, tab)] = std::strtof (line.c_str() + tab + 1, nullptr);
    }
    return values;
}

void expectPresetValues (const std::map<std::string, float>& shown, const hosted::Reference& preset)
{
    EXPECT_EQ (shown.size(), preset.values.size());
    for (const auto& v : preset.values)
    {
        const auto it = shown.find (v.name.toStdString());
        if (it == shown.end())
            ADD_FAILURE() << "Ardour shows no parameter " << v.name;
        else
            EXPECT_NEAR (it->second, v.normalised, 1e-4) << v.name;
    }
}
} // namespace

TEST (Ardour, Lv2ListsThePresetsReportsTheLatencyAndRestoresASessionsPreset)
{
    if (! onPath ("ardour7-lua"))
        GTEST_SKIP() << "ardour7-lua is not installed (scripts/setup.sh installs Debian's ardour)";
    const auto refs = hosted::references();
    ASSERT_EQ (refs.size(), 16u);
    const auto* preset = hosted::byName (refs, kPreset);
    ASSERT_NE (preset, nullptr);

    TempDir dir;
    configureArdour (dir.path);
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

TEST (Ardour, Vst3ListsThePresetsReportsTheLatencyAndRestoresASessionsKnobs)
{
    if (! onPath ("ardour7-lua"))
        GTEST_SKIP() << "ardour7-lua is not installed (scripts/setup.sh installs Debian's ardour)";
    const auto refs = hosted::references();
    ASSERT_EQ (refs.size(), 16u);
    const auto* defaults = hosted::byName (refs, "Default");
    const auto* preset = hosted::byName (refs, kPreset);
    ASSERT_NE (defaults, nullptr);
    ASSERT_NE (preset, nullptr);

    TempDir dir;
    if (const auto why = prepareVst3 (dir.path); ! why.empty())
        GTEST_SKIP() << why;
    const juce::File session (dir.path + "/session");

    // Every preset by the name the plug-in window's preset list gives it, and
    // the knobs turned to one preset's values through Ardour's own controls.
    std::string labels, knobs;
    for (const auto& r : refs)
        labels += "\"" + vst3Label (r) + "\", ";
    for (const auto& v : preset->values)
        knobs += "[\"" + v.name.toStdString() + "\"] = " + juce::String (v.normalised, 9).toStdString() + ", ";
    const auto created = runArdour (dir.path, "create_session (\"" + session.getFullPathName().toStdString() + "\", \"kestra\", 48000)\n"
        + kAddVst3 +
        "print (\"MODULE\\t\" .. plugin:get_info ().path)\n"
        "print (\"LATENCY\\t\" .. insert:signal_latency ())\n"
        "for p in plugin:get_info ():get_presets (false):iter () do print (\"PRESET\\t\" .. p.label) end\n"
        "for _, label in ipairs ({ " + labels + "}) do\n"
        "  local r = plugin:preset_by_label (label)\n"
        "  print (\"MENU\\t\" .. label .. \"\\t\" .. (r and r.uri or \"none\"))\n"
        "end\n"
        "values (\"STARTS\")\n"
        "local knobs = { " + knobs + "}\n"
        "for i = 0, plugin:parameter_count () - 1 do\n"
        "  local v = knobs[plugin:parameter_label (i)]\n"
        "  if v and plugin:parameter_is_input (i) then ARDOUR.LuaAPI.set_plugin_insert_param (insert, i, v) end\n"
        "end\n"
        "ARDOUR.LuaAPI.usleep (500000)\n"
        "Session:save_state (\"\", false, false, false, false, false)\n"
        "close_session ()\n"
        "print (\"SCRIPT DONE\")\n");

    // The plug-in Ardour found is the one just built, in the user's folder.
    const auto module = printed (created, "MODULE");
    ASSERT_EQ (module.size(), 1u) << created;
    EXPECT_EQ (module[0].rfind (dir.path + "/home/.vst3/KESTRA.vst3/", 0), 0u) << module[0];
    EXPECT_EQ (printed (created, "LATENCY"), std::vector<std::string> { "29" }) << "at 48 kHz";

    std::set<std::string> expected;
    for (const auto& r : refs)
        expected.insert (vst3Label (r));
    const auto listed = printed (created, "PRESET");
    EXPECT_EQ (std::set<std::string> (listed.begin(), listed.end()), expected);
    EXPECT_EQ (listed.size(), 16u);
    const auto menu = printed (created, "MENU");
    EXPECT_EQ (menu.size(), 16u);
    for (const auto& line : menu)
        EXPECT_EQ (line.find ("\tnone"), std::string::npos) << "not in the plug-in's preset list: " << line;
    {
        SCOPED_TRACE ("a new plug-in holds its defaults");
        expectPresetValues (printedValues (created, "STARTS"), *defaults);
    }

    // Opened again, the session gives the plug-in back the knobs' values.
    const auto reopened = runArdour (dir.path, "load_session (\"" + session.getFullPathName().toStdString() + "\", \"kestra\")\n"
        "ARDOUR.LuaAPI.usleep (500000)\n"
        "local insert = Session:route_by_name (\"Track\"):nth_plugin (0):to_insert ()\n"
        "local plugin = insert:plugin (0)\n"
        "for i = 0, plugin:parameter_count () - 1 do\n"
        "  if plugin:parameter_is_input (i) then\n"
        "    print (\"RESTORED\\t\" .. plugin:parameter_label (i) .. \"\\t\" .. ARDOUR.LuaAPI.get_plugin_insert_param (insert, i, true))\n"
        "  end\n"
        "end\n"
        "close_session ()\n"
        "print (\"SCRIPT DONE\")\n");
    SCOPED_TRACE ("the session opened again");
    expectPresetValues (printedValues (reopened, "RESTORED"), *preset);
}

// Ardour's own way of loading a VST3 preset file. Ardour 7.3 takes a lock of
// its VST3 host for the load and takes it again when the plug-in reports, as
// JUCE's VST3 wrapper does while the state is applied, that its parameter
// values changed; the call never returns. On that version the test says so and
// skips; on others it checks the values the preset brings.
TEST (Ardour, Vst3LoadsAPreset)
{
    if (! onPath ("ardour7-lua"))
        GTEST_SKIP() << "ardour7-lua is not installed (scripts/setup.sh installs Debian's ardour)";
    const auto refs = hosted::references();
    const auto* preset = hosted::byName (refs, kPreset);
    ASSERT_NE (preset, nullptr);

    TempDir dir;
    if (const auto why = prepareVst3 (dir.path); ! why.empty())
        GTEST_SKIP() << why;
    auto ardour = startArdour (dir.path, "create_session (\"" + dir.path + "/session\", \"kestra\", 48000)\n"
        + kAddVst3 +
        "print (\"LOADING\")\n"
        "print (\"LOADED\\t\" .. tostring (plugin:load_preset (plugin:preset_by_label (\"" + vst3Label (*preset) + "\"))))\n"
        "values (\"LOADED\")\n"
        "close_session ()\n"
        "print (\"SCRIPT DONE\")\n");
    ASSERT_TRUE (ardour->waitForOutput ([] (const std::string& out) { return printedLine (out, "LOADING"); }, 180s)) << ardour->output();
    // The load itself takes milliseconds, a load of the machine aside.
    const bool returned = ardour->waitForOutput ([] (const std::string& out) { return printedLine (out, "SCRIPT DONE"); }, 20s);
    ardour->stop (5s);
    const auto out = ardour->output();
    if (! returned)
    {
        Process version ({ "ardour7-lua", "--version" }, ardourEnvironment (dir.path));
        version.waitForOutput ([] (const std::string&) { return false; }, 30s);
        version.stop();
        const bool known = version.output().find ("version 7.3.") != std::string::npos;
        ASSERT_TRUE (known) << "loading a VST3 preset did not return within 20 s in " << version.output() << out;
        GTEST_SKIP() << "Ardour 7.3 never returns from loading a VST3 preset (VST3Plugin::load_preset holds the plug-in's "
                        "process lock while JUCE's setComponentState calls restartComponent (kParamValuesChanged), which "
                        "takes that lock again); the preset list and session restore are checked by "
                        "Ardour.Vst3ListsThePresetsReportsTheLatencyAndRestoresASessionsKnobs";
    }
    EXPECT_EQ (printed (out, "LOADED"), std::vector<std::string> { "true" }) << out;
    expectPresetValues (printedValues (out, "LOADED"), *preset);
}
