#include "EditorRig.h"

using namespace editor_test;

namespace
{
void writeSettings (const juce::String& uiSize)
{
    juce::PropertiesFile file (prefOptions());
    file.setValue ("uiSize", uiSize);
    ASSERT_TRUE (file.saveIfNeeded());
}

juce::String storedSize()
{
    return juce::PropertiesFile (prefOptions()).getValue ("uiSize", "absent");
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

        constrainer->setBoundsForComponent (&editor, { 0, 0, 1067, 700 }, false, false, true, true);
        EXPECT_EQ (editor.getWidth(), 1067);
        EXPECT_NEAR (editor.getHeight(), 1067 * 840 / 944.0, 1.0);
        EXPECT_EQ (editor.getScalePercent(), 113);
        auto& menu = editor.getPanel().sizeMenu();
        EXPECT_EQ (menu.getSelectedId(), 0);
        EXPECT_EQ (menu.getText(), "113 %");
        EXPECT_EQ ((int) processor.state().state.getProperty ("uiSize"), 113);
        EXPECT_FLOAT_EQ (editor.getPanel().getTransform().mat00, 1067.0f / 944.0f);
        EXPECT_FLOAT_EQ (editor.getPanel().getTransform().mat11, 1067.0f / 944.0f);

        // Dragging past the limits stops at 50 % and 200 %.
        constrainer->setBoundsForComponent (&editor, { 0, 0, 5000, 5000 }, false, false, true, true);
        EXPECT_EQ (editor.getWidth(), 1888);
        constrainer->setBoundsForComponent (&editor, { 0, 0, 100, 100 }, false, false, true, true);
        EXPECT_EQ (editor.getWidth(), 472);
    }
    EXPECT_EQ (storedSize(), "50");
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
