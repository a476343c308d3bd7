/*
 * Runs the preset dialogs one at a time as asynchronous AlertWindows. open takes ownership of a
 * window, shows it modally and hands the answer, with the window, to a then handler; handlers may
 * chain into confirmReplace or tell and end in report, which calls onDone and shows any error. The
 * alive flag, set false in the destructor and copied into each callback, together with the check
 * that the answered window is still the current one, keeps a late answer from reaching a destroyed
 * object or a replaced dialog.
 */
#include "editor/sections/PresetDialogs.h"

#include "plugin/PluginProcessor.h"

namespace
{
// The buttons' return codes: Return answers OK and Escape answers Cancel.
constexpr int kCancel = 0, kOk = 1;
const char* const kName = "name";
const char* const kPreset = "preset";

// The dialogs carry no icon: the look's icons are drawn larger than these
// small windows.
std::unique_ptr<juce::AlertWindow> window (const juce::String& title, const juce::String& message, const juce::String& okText)
{
    auto w = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    w->addButton (okText, kOk, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton ("Cancel", kCancel, juce::KeyPress (juce::KeyPress::escapeKey));
    return w;
}

void choosePreset (juce::AlertWindow& w, const juce::StringArray& names, const juce::String& current)
{
    w.addComboBox (kPreset, names, "Preset");
    // If current is not among the names, indexOf gives -1 and the first preset is selected.
    if (auto* box = w.getComboBoxComponent (kPreset))
        box->setSelectedItemIndex (juce::jmax (0, names.indexOf (current)), juce::dontSendNotification);
}
} // namespace

PresetDialogs::PresetDialogs (RivuradEzerProcessor& p, std::function<void()> done)
    : processor (p), onDone (std::move (done))
{
}

PresetDialogs::~PresetDialogs()
{
    *alive = false;
}

void PresetDialogs::open (std::unique_ptr<juce::AlertWindow> w, Then then)
{
    // Opening a new dialog deletes any dialog still shown; that window's late callback then fails
    // the identity check.
    dialog = std::move (w);
    auto* shown = dialog.get();
    // The last argument false keeps the modal manager from deleting the window on dismissal; the
    // unique_ptr owns it.
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([this, alive = alive, shown, then] (int result) {
        // A dialog deleted unanswered (its owner closed) answers too, late.
        if (! *alive || dialog.get() != shown)
            return;
        // Kept until the answer is handled; the answer may open the next dialog.
        const std::unique_ptr<juce::AlertWindow> closing = std::move (dialog);
        // dialog is already empty here, so then can open the next dialog without deleting the
        // window it reads from.
        then (result, *closing);
    }),
                             false);
    // Typing goes straight into the name, where there is one.
    if (auto* name = shown->getTextEditor (kName))
        name->grabKeyboardFocus();
}

void PresetDialogs::tell (const juce::String& title, const juce::String& message)
{
    auto w = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    // Return and Escape both answer OK; the answer needs no handling.
    w->addButton ("OK", kOk, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    open (std::move (w), [] (int, juce::AlertWindow&) {});
}

void PresetDialogs::report (const juce::Result& r)
{
    // onDone runs on success and failure alike, before any error is shown.
    if (onDone)
        onDone();
    if (r.failed())
        tell ("Presets", r.getErrorMessage());
}

void PresetDialogs::confirmReplace (const juce::String& name, std::function<void (bool)> action)
{
    // With no preset of that name the action runs at once with replace false and no dialog opens.
    if (! processor.userPresets().exists (name))
    {
        action (false);
        return;
    }
    auto w = window ("Replace preset", "A preset named \"" + name + "\" exists already. Replace it?", "Replace");
    open (std::move (w), [action] (int result, juce::AlertWindow&) {
        // On Cancel the action is dropped and nothing is reported.
        if (result == kOk)
            action (true);
    });
}

void PresetDialogs::askToSave (const juce::String& suggestion)
{
    auto w = window ("Save preset", "Save the current settings as a preset of your own.", "Save");
    w->addTextEditor (kName, suggestion, "Name");
    open (std::move (w), [this] (int result, juce::AlertWindow& answered) {
        if (result != kOk)
            return;
        // The name is sanitised first, so a name that sanitises to nothing is refused.
        const auto name = UserPresets::sanitise (answered.getTextEditorContents (kName));
        if (name.isEmpty())
        {
            tell ("Save preset", "A preset needs a name.");
            return;
        }
        // Saving ignores the replace flag; it goes through confirmReplace only to get
        // confirmation.
        confirmReplace (name, [this, name] (bool) { report (processor.saveUserPreset (name)); });
    });
}

void PresetDialogs::askToRename (const juce::StringArray& names, const juce::String& current)
{
    auto w = window ("Rename preset", "Choose a preset of your own and give it a new name.", "Rename");
    choosePreset (*w, names, current);
    // The new-name field starts with the current preset's name when it is one of the user's,
    // otherwise with the first name.
    w->addTextEditor (kName, names.contains (current) ? current : names[0], "New name");
    open (std::move (w), [this, names] (int result, juce::AlertWindow& answered) {
        if (result != kOk)
            return;
        // The old name comes from the combo box's selection at the time of the answer, not from
        // current.
        const auto from = names[answered.getComboBoxComponent (kPreset)->getSelectedItemIndex()];
        const auto to = UserPresets::sanitise (answered.getTextEditorContents (kName));
        if (to.isEmpty())
        {
            tell ("Rename preset", "A preset needs a name.");
            return;
        }
        // Renaming to the same name does nothing and reports nothing.
        if (to == from)
            return;
        confirmReplace (to, [this, from, to] (bool replace) { report (processor.renameUserPreset (from, to, replace)); });
    });
}

void PresetDialogs::askToDelete (const juce::StringArray& names, const juce::String& current)
{
    auto w = window ("Delete preset", "The preset's file is deleted from the presets folder. This cannot be undone.",
                     "Delete");
    choosePreset (*w, names, current);
    open (std::move (w), [this, names] (int result, juce::AlertWindow& answered) {
        if (result == kOk)
            report (processor.userPresets().remove (names[answered.getComboBoxComponent (kPreset)->getSelectedItemIndex()]));
    });
}
