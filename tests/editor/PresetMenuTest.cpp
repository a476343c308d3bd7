// The preset menu with the user's own presets: what it lists when it opens,
// choosing one of them, and the dialogs behind its commands (those need a
// display; ctest runs them on a virtual one).
#include "EditorRig.h"

#include "common/DataHome.h"
#include "editor/sections/PresetRow.h"

#include <dlfcn.h>

using namespace editor_test;

namespace
{
struct PresetMenuTest : ::testing::Test
{
    ScopedDataHome home;
    RivuradEzerProcessor processor;
    std::unique_ptr<RivuradEzerEditor> editor;

    // Two presets of the user's own, one damaged file, then the editor.
    void SetUp() override
    {
        turn ("reduction", 0.2f);
        ASSERT_TRUE (processor.saveUserPreset ("Bright").wasOk());
        turn ("reduction", 0.8f);
        ASSERT_TRUE (processor.saveUserPreset ("alpha").wasOk());
        home.presets().getChildFile ("Broken.kestrapreset").replaceWithText ("not a state");
        turn ("gain", 0.9f);
        editor = std::make_unique<RivuradEzerEditor> (processor);
    }

    void turn (const juce::String& id, float v)
    {
        auto& q = param (processor, id);
        q.beginChangeGesture();
        q.setValueNotifyingHost (v);
        q.endChangeGesture();
        processor.compare().flushGestureEnd();
    }

    juce::Component& panel() { return editor->getPanel(); }
    PresetMenu& menu() { return control<PresetMenu> (panel(), "preset"); }
    PresetRow& row()
    {
        for (auto* c : allInside (panel()))
            if (auto* r = dynamic_cast<PresetRow*> (c))
                return *r;
        throw std::runtime_error ("no preset row");
    }

    // The menu as it shows when opened: sections in brackets, disabled
    // entries in parentheses, separators as "---".
    juce::StringArray opened()
    {
        menu().onOpen();
        juce::StringArray shown;
        for (juce::PopupMenu::MenuItemIterator it (*menu().getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            shown.add (item.isSectionHeader ? "[" + item.text + "]"
                       : item.isSeparator   ? "---"
                       : item.isEnabled     ? item.text
                                            : "(" + item.text + ")");
        }
        return shown;
    }

    int idOf (const juce::String& text)
    {
        for (int i = 0; i < menu().getNumItems(); ++i)
            if (menu().getItemText (i) == text)
                return menu().getItemId (i);
        return 0;
    }
};

// A bare virtual display has no window manager, so the window-manager atoms
// JUCE looks up do not exist and the X server answers some of its requests
// with errors. JUCE leaves the handling of X errors to the host, as plug-ins
// must, and Xlib's default handler would end the test on the first one; the
// test handles them as hosts do, by carrying on.
void carryOnAfterXErrors()
{
    juce::Desktop::getInstance().getDisplays(); // opens the display, loading Xlib
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto set = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
        dlclose (xlib);
    }
}

const auto kSave = juce::String::fromUTF8 ("Save preset\u2026");
const auto kRename = juce::String::fromUTF8 ("Rename\u2026");
const auto kDelete = juce::String::fromUTF8 ("Delete\u2026");
} // namespace

TEST_F (PresetMenuTest, ListsTheUserPresetsAfterTheFactoryOnesThenTheCommands)
{
    auto shown = opened();
    ASSERT_GE (shown.size(), 9);
    EXPECT_EQ (shown[0], "Default");
    EXPECT_EQ (shown.indexOf ("Mix Bus M/S Glue"), shown.size() - 10);
    shown.removeRange (0, shown.size() - 9);
    EXPECT_EQ (shown.joinIntoString ("|"),
               "[User presets]|alpha|Bright|(Broken (skipped: damaged or foreign))|---|"
                   + kSave + "|" + kRename + "|" + kDelete + "|Show presets folder");

    // The folder is read again each time the menu opens.
    home.presets().getChildFile ("Broken.kestrapreset").deleteFile();
    home.presets().getChildFile ("Bright.kestrapreset").copyFileTo (home.presets().getChildFile ("Copy.kestrapreset"));
    shown = opened();
    EXPECT_TRUE (shown.contains ("Copy"));
    EXPECT_FALSE (shown.joinIntoString ("|").contains ("Broken"));

    // Without user presets there is nothing to rename or delete.
    for (auto& f : home.presets().findChildFiles (juce::File::findFiles, false))
        f.deleteFile();
    shown = opened();
    EXPECT_FALSE (shown.contains ("[User presets]"));
    EXPECT_TRUE (shown.contains ("(" + kRename + ")"));
    EXPECT_TRUE (shown.contains ("(" + kDelete + ")"));
    EXPECT_TRUE (shown.contains (kSave));
}

TEST_F (PresetMenuTest, ChoosingAUserPresetLoadsItAsOneUndoStep)
{
    opened();
    const auto before = processor.sound().values;
    menu().setSelectedId (idOf ("Bright"), juce::sendNotificationSync);
    EXPECT_NEAR (param (processor, "reduction").getValue(), 0.2f, 1e-6f);
    EXPECT_EQ (menu().getText(), "Bright");
    processor.compare().flushGestureEnd();
    control<juce::TextButton> (panel(), "undo").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (processor.sound().values, before);

    // The arrow keys step through the presets and stop before the commands.
    menu().setSelectedId (idOf ("Bright"), juce::dontSendNotification);
    for (int i = 0; i < 5; ++i)
        menu().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (menu().getText(), "Bright");
    menu().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (menu().getText(), "alpha");
}

// The commands' dialogs, answered as a user would. They are windows of their
// own, so they run on a display only.
TEST_F (PresetMenuTest, DialogsSaveRenameAndDeleteAskingFirst)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
    carryOnAfterXErrors();

    auto& dialogs = row().dialogs();
    auto answer = [&] (int button) {
        auto* w = dialogs.openDialog();
        ASSERT_NE (w, nullptr);
        w->exitModalState (button);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };
    auto files = [&] {
        juce::StringArray names;
        for (auto& f : home.presets().findChildFiles (juce::File::findFiles, false, "*.kestrapreset"))
            names.add (f.getFileName());
        names.sort (true);
        return names.joinIntoString ("|");
    };

    // Save under a new name, then under a taken one: the second asks first.
    opened();
    menu().setSelectedId (idOf (kSave), juce::sendNotificationSync);
    ASSERT_NE (dialogs.openDialog(), nullptr);
    EXPECT_EQ (menu().getText(), "alpha");
    dialogs.openDialog()->getTextEditor ("name")->setText ("Warm/Air");
    answer (1);
    EXPECT_EQ (files(), "alpha.kestrapreset|Bright.kestrapreset|Broken.kestrapreset|Warm-Air.kestrapreset");
    EXPECT_EQ (menu().getText(), "Warm-Air");

    turn ("gain", 0.1f);
    opened();
    menu().setSelectedId (idOf (kSave), juce::sendNotificationSync);
    dialogs.openDialog()->getTextEditor ("name")->setText ("Bright");
    const auto bright = home.presets().getChildFile ("Bright.kestrapreset").loadFileAsString();
    answer (1);
    ASSERT_NE (dialogs.openDialog(), nullptr) << "no question before replacing";
    answer (0);
    EXPECT_EQ (home.presets().getChildFile ("Bright.kestrapreset").loadFileAsString(), bright);

    // Rename: the sound named after the preset follows it.
    opened();
    menu().setSelectedId (idOf (kRename), juce::sendNotificationSync);
    auto* combo = dialogs.openDialog()->getComboBoxComponent ("preset");
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getText(), "Warm-Air");
    dialogs.openDialog()->getTextEditor ("name")->setText ("Air");
    answer (1);
    EXPECT_EQ (files(), "Air.kestrapreset|alpha.kestrapreset|Bright.kestrapreset|Broken.kestrapreset");
    EXPECT_EQ (menu().getText(), "Air");

    // Delete asks, and Cancel keeps the file.
    opened();
    menu().setSelectedId (idOf (kDelete), juce::sendNotificationSync);
    dialogs.openDialog()->getComboBoxComponent ("preset")->setText ("alpha");
    answer (0);
    EXPECT_TRUE (files().contains ("alpha"));
    opened();
    menu().setSelectedId (idOf (kDelete), juce::sendNotificationSync);
    dialogs.openDialog()->getComboBoxComponent ("preset")->setText ("alpha");
    answer (1);
    EXPECT_EQ (files(), "Air.kestrapreset|Bright.kestrapreset|Broken.kestrapreset");

    // A note, not a crash, when a chosen preset has gone in the meantime.
    opened();
    home.presets().getChildFile ("Bright.kestrapreset").deleteFile();
    const auto state = processor.sound().values;
    menu().setSelectedId (idOf ("Bright"), juce::sendNotificationSync);
    ASSERT_NE (dialogs.openDialog(), nullptr);
    EXPECT_EQ (dialogs.openDialog()->getName(), "Presets");
    answer (1);
    EXPECT_EQ (processor.sound().values, state);
    editor.reset();
}
