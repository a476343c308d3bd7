#include "EditorRig.h"

using namespace editor_test;

namespace
{
void writeSettings (const juce::File& file, const juce::String& uiSize)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    juce::PropertiesFile settings (file, user_settings::options());
    settings.setValue ("uiSize", uiSize);
    ASSERT_TRUE (settings.saveIfNeeded());
}

void writeSettings (const juce::String& uiSize)
{
    writeSettings (settingsFile(), uiSize);
}

juce::String storedSize()
{
    return juce::PropertiesFile (settingsFile(), user_settings::options()).getValue ("uiSize", "absent");
}

// Drags the window's corner by (dx, dy) pixels, as the user's mouse does.
void dragCorner (RivuradEzerEditor& editor, int dx, int dy)
{
    // Through Component, where the mouse callbacks are public.
    juce::Component& corner = editor.getResizeCorner();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start (8.0f, 8.0f);
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &corner, &corner, now, start, now, 1, dragged);
    };
    corner.mouseDown (event (start, false));
    corner.mouseDrag (event (start + juce::Point<float> ((float) dx, (float) dy), true));
    corner.mouseUp (event (start + juce::Point<float> ((float) dx, (float) dy), true));
}

struct EditorWindowTest : ::testing::Test
{
    void SetUp() override { settingsFile().deleteFile(); }
    void TearDown() override { settingsFile().deleteFile(); }
};
} // namespace

// The start size comes from the project, else the user's settings, else
// 100 %, and is clamped to 50..200 %.
TEST_F (EditorWindowTest, OpensAtTheProjectsOrTheUsersSize)
{
    struct Case
    {
        int project;          // 0: no property
        const char* settings; // nullptr: no file
        int width, height;
    };
    const Case cases[] {
        { 0, nullptr, 944, 840 },   { 150, "75", 1416, 1260 }, { 0, "75", 708, 630 },
        { 20, nullptr, 472, 420 },  { 400, nullptr, 1888, 1680 }, { 0, "large", 472, 420 },
        { 0, "400", 1888, 1680 },
    };
    for (const auto& c : cases)
    {
        settingsFile().deleteFile();
        if (c.settings != nullptr)
            writeSettings (c.settings);
        RivuradEzerProcessor processor;
        if (c.project != 0)
            processor.setStateProperty ("uiSize", c.project);
        {
            RivuradEzerEditor editor (processor);
            EXPECT_EQ (editor.getWidth(), c.width) << c.project << " " << (c.settings ? c.settings : "-");
            EXPECT_EQ (editor.getHeight(), c.height);
            EXPECT_EQ ((int) processor.state().state.getProperty ("uiSize"), c.width * 100 / 944);
            EXPECT_FALSE (editor.wasSizeChosenByUser());
        }
        // Opening and closing alone never writes the user's settings.
        EXPECT_EQ (storedSize(), c.settings != nullptr ? juce::String (c.settings) : juce::String ("absent"));
    }
}

// A corner drag ends wherever the fixed aspect puts it; the menu then shows
// the percent as text with no item ticked, and the project remembers it.
TEST_F (EditorWindowTest, CornerDragTo1067PixelsShows113Percent)
{
    RivuradEzerProcessor processor;
    {
        RivuradEzerEditor editor (processor);
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // A host setting the size the window already has chooses nothing.
        editor.setBounds (editor.getBounds().translated (5, 5));
        editor.setSize (944, 840);
        EXPECT_FALSE (editor.wasSizeChosenByUser());

        dragCorner (editor, 1067 - 944, -140);
        EXPECT_TRUE (editor.wasSizeChosenByUser());
        EXPECT_EQ (editor.getWidth(), 1067);
        EXPECT_NEAR (editor.getHeight(), 1067 * 840 / 944.0, 1.0);
        EXPECT_EQ (editor.getScalePercent(), 113);
        auto& menu = editor.getPanel().sizeMenu();
        EXPECT_EQ (menu.getSelectedId(), 0);
        EXPECT_EQ (menu.getText(), "113 %");
        EXPECT_EQ ((int) processor.state().state.getProperty ("uiSize"), 113);
        EXPECT_FLOAT_EQ (editor.getPanel().getTransform().mat00, 1067.0f / 944.0f);
        EXPECT_FLOAT_EQ (editor.getPanel().getTransform().mat11, 1067.0f / 944.0f);

        // Dragging past the limits stops at 50 % and 200 %, and the corner
        // stays in the corner.
        dragCorner (editor, 4000, 4000);
        EXPECT_EQ (editor.getWidth(), 1888);
        EXPECT_EQ (editor.getResizeCorner().getBounds().getBottomRight(), editor.getLocalBounds().getBottomRight());
        dragCorner (editor, -2000, -2000);
        EXPECT_EQ (editor.getWidth(), 472);
    }
    EXPECT_EQ (storedSize(), "50");
}

// Sizes a host sets, by opening the window at a size of its own or fitting
// the editor to its frame, follow into the project but never become the
// user's default; the user's last choice does, whatever the host did after it.
TEST_F (EditorWindowTest, HostResizesAreNotTheUsersChoice)
{
    RivuradEzerProcessor processor;
    {
        RivuradEzerEditor editor (processor);
        editor.setSize (1416, 1260);
        EXPECT_EQ (editor.getScalePercent(), 150);
        EXPECT_EQ ((int) processor.state().state.getProperty ("uiSize"), 150);
        EXPECT_FALSE (editor.wasSizeChosenByUser());
    }
    EXPECT_EQ (storedSize(), "absent");

    {
        RivuradEzerEditor editor (processor);
        auto& menu = editor.getPanel().sizeMenu();
        menu.setSelectedId (100, juce::sendNotificationSync);
        // A host whose window kept its larger size fits the editor to it again.
        editor.setSize (1416, 1260);
        EXPECT_EQ (editor.getChosenPercent(), 100);
    }
    EXPECT_EQ (storedSize(), "100");
}

// Under LV2 the window is the plug-in's to size (hosts then follow it both
// ways); the corner resizes it in every format.
TEST_F (EditorWindowTest, OnlyAnLv2HostLeavesTheSizeToThePlugin)
{
    for (auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3,
                          juce::AudioProcessor::wrapperType_Standalone })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        RivuradEzerProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        RivuradEzerEditor editor (processor);
        EXPECT_EQ (editor.isResizable(), wrapper != juce::AudioProcessor::wrapperType_LV2) << (int) wrapper;
        EXPECT_TRUE (editor.getResizeCorner().isVisible());
    }
}

TEST_F (EditorWindowTest, SizeMenuScalesTheWindowAndTheChoiceIsKeptForTheUser)
{
    RivuradEzerProcessor processor;
    {
        RivuradEzerEditor editor (processor);
        auto& menu = editor.getPanel().sizeMenu();
        ASSERT_EQ (menu.getNumItems(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (menu.getItemText (i), juce::String (50 + 25 * i) + " %");
        EXPECT_EQ (menu.getSelectedId(), 100);

        menu.setSelectedId (125, juce::sendNotificationSync);
        EXPECT_EQ (editor.getWidth(), 1180);
        EXPECT_EQ (editor.getHeight(), 1050);
        EXPECT_EQ ((int) processor.state().state.getProperty ("uiSize"), 125);
        EXPECT_EQ (storedSize(), "absent");
    }
    EXPECT_EQ (storedSize(), "125");

    // A new editor of the same project opens at the project's size, a new
    // project at the user's.
    {
        processor.setStateProperty ("uiSize", 75);
        RivuradEzerEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 708);
    }
    RivuradEzerProcessor fresh;
    RivuradEzerEditor editor (fresh);
    EXPECT_EQ (editor.getWidth(), 1180);
    EXPECT_EQ (editor.getPanel().sizeMenu().getSelectedId(), 125);
}

// The settings file lives under the user's configuration folder: the one
// XDG_CONFIG_HOME names when it is an absolute path, else ~/.config.
TEST_F (EditorWindowTest, SettingsFileFollowsTheConfigurationFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto elsewhere = home.getChildFile ("elsewhere");
    const juce::String saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", "\x01");
    const struct
    {
        const char* xdg; // nullptr: unset
        juce::File expected;
    } cases[] {
        { nullptr, home.getChildFile (".config/VANTO/Kestra/Kestra.settings") },
        { "", home.getChildFile (".config/VANTO/Kestra/Kestra.settings") },
        { "relative/path", home.getChildFile (".config/VANTO/Kestra/Kestra.settings") },
        { elsewhere.getFullPathName().toRawUTF8(), elsewhere.getChildFile ("VANTO/Kestra/Kestra.settings") },
    };
    for (const auto& c : cases)
    {
        if (c.xdg == nullptr)
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", c.xdg, 1);
        EXPECT_EQ (user_settings::file(), c.expected) << (c.xdg ? c.xdg : "unset");

        // A size chosen in a fresh home lands there and nowhere else.
        settingsFile().deleteFile();
        {
            RivuradEzerProcessor processor;
            RivuradEzerEditor editor (processor);
            editor.getPanel().sizeMenu().setSelectedId (75, juce::sendNotificationSync);
        }
        EXPECT_EQ (juce::PropertiesFile (c.expected, user_settings::options()).getValue ("uiSize"), "75");
        c.expected.deleteFile();
    }
    if (saved == "\x01")
        unsetenv ("XDG_CONFIG_HOME");
    else
        setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
    elsewhere.deleteRecursively();
}

// The file earlier versions kept in ~/VANTO is read once: its size moves into
// the new file, and the old file goes, with its folder unless something else
// is in it. A new file, once there, wins over an old one.
TEST_F (EditorWindowTest, TheOldSettingsFileIsReadOnce)
{
    const auto old = user_settings::legacyFile();
    ASSERT_EQ (old.getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/VANTO/RivuradEZER.settings");
    const auto folder = old.getParentDirectory();

    for (const bool othersInFolder : { false, true })
    {
        SCOPED_TRACE (othersInFolder ? "with another file" : "alone");
        settingsFile().deleteFile();
        writeSettings (old, "75");
        const auto other = folder.getChildFile ("notes.txt");
        if (othersInFolder)
            ASSERT_TRUE (other.replaceWithText ("mine"));

        {
            RivuradEzerProcessor processor;
            RivuradEzerEditor editor (processor);
            EXPECT_EQ (editor.getWidth(), 708);
        }
        EXPECT_EQ (storedSize(), "75");
        EXPECT_FALSE (old.exists());
        EXPECT_EQ (folder.isDirectory(), othersInFolder);
        EXPECT_EQ (other.existsAsFile(), othersInFolder);
        folder.deleteRecursively();
    }

    // With both files present the old one is left as it is, and not read.
    writeSettings ("125");
    writeSettings (old, "75");
    {
        RivuradEzerProcessor processor;
        RivuradEzerEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1180);
    }
    EXPECT_TRUE (old.existsAsFile());
    folder.deleteRecursively();
}
