#include "HostLoad.h"

#include "editor/PanelGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <vector>

// The built VST3's editor on a display, as a host shows it through JUCE's
// VST3 hosting, driven by a pointer and a keyboard (xdotool, X's own input
// events): each gesture of the hand reaches the host as one begin/end pair
// of its parameter, and a click that moves nothing tells the host nothing.
// The right-click menu is asked of the host through the VST3 interface.
// Needs a display (ctest runs it on a virtual one: kestra_host_gestures).
using namespace hosted;

namespace
{
// What the host hears: gestures by parameter name, in order.
struct Ear : juce::AudioProcessorListener
{
    std::vector<std::string> events;
    std::string take()
    {
        std::string joined;
        for (const auto& e : events)
            joined += (joined.empty() ? "" : ", ") + e;
        events.clear();
        return joined;
    }
    static std::string nameOf (juce::AudioProcessor* p, int index)
    {
        return p->getParameters()[index]->getName (64).toStdString();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("begin " + nameOf (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("end " + nameOf (p, index));
    }
};

// Runs xdotool with the host's message loop going, so that the plug-in's
// window handles the events as they arrive.
bool xdotool (const juce::StringArray& args)
{
    juce::ChildProcess child;
    juce::StringArray command { "xdotool" };
    command.addArray (args);
    if (! child.start (command, 0))
        return false;
    waitFor ([&] { return ! child.isRunning(); }, 20000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    return child.getExitCode() == 0;
}

// X has one error handler per process, and the test's JUCE and the plug-in's
// own copy of it each install theirs and put back the one they found when
// they close, so that the process can end up with the library's default,
// which ends it on the first error. Without a window manager JUCE's windows
// ask X about properties only a window manager creates, which X answers with
// errors JUCE means to ignore; so does this handler.
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

juce::AudioProcessorParameter* named (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* q : p.getParameters())
        if (q->getName (64) == name)
            return q;
    return nullptr;
}

// A fresh home for the plug-in's settings while a test runs, so that the
// editor opens at 100 % whatever other tests chose.
struct FreshHome
{
    FreshHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
        {
            const char* v = std::getenv (name);
            saved.emplace_back (name, v != nullptr ? std::optional<std::string> (v) : std::nullopt);
        }
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }
    ~FreshHome()
    {
        for (const auto& [name, v] : saved)
            v ? setenv (name, v->c_str(), 1) : unsetenv (name);
        home.deleteRecursively();
    }
    juce::File home = juce::File::createTempFile ("kestra-gestures-home");
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

class HostGestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (ctest runs this on a virtual one where xvfb-run is installed)";
        if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
        home = std::make_unique<FreshHome>();
        plugin = load (Format::vst3);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 256);
        plugin->addListener (&ear);

        window.reset (plugin->createEditor());
        ASSERT_NE (window, nullptr);
        window->setTopLeftPosition (kLeft, kTop);
        ignoreXErrors();
        window->addToDesktop (0);
        window->setVisible (true);
        // The plug-in's view is attached to the window and drawn.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        ignoreXErrors();
        ASSERT_EQ (window->getWidth(), panel::kDesignWidth) << "the editor opens at 100 %";
    }

    void TearDown() override
    {
        if (plugin == nullptr)
            return;
        plugin->removeListener (&ear);
        if (window != nullptr)
            plugin->editorBeingDeleted (window.get());
        window.reset();
        plugin.reset();
        home.reset();
    }

    // A point of the panel's design on the screen.
    juce::String x (double designX) const { return juce::String (kLeft + juce::roundToInt (designX)); }
    juce::String y (double designY) const { return juce::String (kTop + juce::roundToInt (designY)); }
    // The centre of a knob's turning part (above its text box).
    juce::StringArray moveToKnob (const panel::Box& knob) const
    {
        return { "mousemove", x (knob.centreX()), y (knob.y + (knob.h - panel::kKnobTextBoxHeight) / 2) };
    }
    float value (const char* name) { return named (*plugin, name)->getValue(); }

    static constexpr int kLeft = 40, kTop = 30;
    std::unique_ptr<FreshHome> home;
    Ear ear;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST_F (HostGestures, EachGestureReachesTheHostAsOneBeginEndPair)
{
    const auto& reduction = panel::kUnits[0].reductionKnob;
    const auto& mix = panel::kMixKnob;
    const auto reductionStart = value ("Reduction");
    ear.take();

    // A click that does not move the knob tells the host nothing.
    ASSERT_TRUE (xdotool (moveToKnob (reduction)));
    ASSERT_TRUE (xdotool ({ "click", "1" }));
    EXPECT_EQ (ear.take(), "");
    EXPECT_EQ (value ("Reduction"), reductionStart);

    // A drag upwards, in several moves.
    ASSERT_TRUE (xdotool (moveToKnob (reduction)));
    juce::StringArray drag { "mousedown", "1" };
    for (int i = 1; i <= 6; ++i)
        drag.addArray ({ "mousemove_relative", "--", "0", "-10", "sleep", "0.05" });
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdotool (drag));
    EXPECT_EQ (ear.take(), "begin Reduction, end Reduction");
    EXPECT_GT (value ("Reduction"), reductionStart + 0.1f);

    // A double-click returns it to its default.
    ASSERT_TRUE (xdotool (moveToKnob (reduction)));
    ASSERT_TRUE (xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    EXPECT_EQ (ear.take(), "begin Reduction, end Reduction");
    EXPECT_FLOAT_EQ (value ("Reduction"), named (*plugin, "Reduction")->getDefaultValue());

    // Three wheel notches, then a rest: one gesture.
    ASSERT_TRUE (xdotool (moveToKnob (mix)));
    ASSERT_TRUE (xdotool ({ "click", "--repeat", "3", "--delay", "60", "5" }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (900);
    EXPECT_EQ (ear.take(), "begin Mix, end Mix");
    EXPECT_NEAR (value ("Mix"), 0.97f, 1e-5f);

    // A value typed into the text box below the knob.
    ASSERT_TRUE (xdotool ({ "mousemove", x (mix.centreX()), y (mix.bottom() - panel::kKnobTextBoxHeight / 2), "click", "1" }));
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a", "type", "--delay", "40", "45 %" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_EQ (ear.take(), "begin Mix, end Mix");
    EXPECT_NEAR (value ("Mix"), 0.45f, 1e-5f);

    // The arrow keys on the knob that has the focus: one burst.
    ASSERT_TRUE (xdotool (moveToKnob (mix)));
    ASSERT_TRUE (xdotool ({ "click", "1" }));
    ASSERT_TRUE (xdotool ({ "key", "--delay", "60", "Up", "Up", "Up", "Right" }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (900);
    EXPECT_EQ (ear.take(), "begin Mix, end Mix");
    EXPECT_NEAR (value ("Mix"), 0.49f, 1e-5f);

    // A right-click opens the knob's menu, with the host's items where the
    // host has any (JUCE's host has none); Escape closes it untouched, and
    // its "Reset to default" is one gesture.
    ASSERT_TRUE (xdotool (moveToKnob (mix)));
    ASSERT_TRUE (xdotool ({ "click", "3" }));
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    EXPECT_EQ (ear.take(), "");
    EXPECT_NEAR (value ("Mix"), 0.49f, 1e-5f);
    ASSERT_TRUE (xdotool ({ "click", "3" }));
    ASSERT_TRUE (xdotool ({ "key", "--delay", "100", "Down", "Return" }));
    EXPECT_EQ (ear.take(), "begin Mix, end Mix");
    EXPECT_FLOAT_EQ (value ("Mix"), named (*plugin, "Mix")->getDefaultValue());
}
