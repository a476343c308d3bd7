#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RivuradEzerProcessor;

// The dialogs of the user presets: save, rename and delete (each asking
// before it replaces or deletes a file), and the notes when something cannot
// be done. They are JUCE's alert windows run asynchronously (hosts forbid
// modal loops); one is open at a time, and closing the editor closes it.
// Message thread.
class PresetDialogs
{
public:
    // onDone: a dialog changed the presets or the sound's name.
    PresetDialogs (RivuradEzerProcessor&, std::function<void()> onDone);
    ~PresetDialogs();

    // Asks for a name and saves the live settings under it (suggesting the
    // current name when the sound is named after a user preset).
    void askToSave (const juce::String& suggestion);
    // Asks which preset and the new name.
    void askToRename (const juce::StringArray& names, const juce::String& current);
    // Asks which preset, and deletes it on the confirmation.
    void askToDelete (const juce::StringArray& names, const juce::String& current);
    // A note that something could not be done.
    void tell (const juce::String& title, const juce::String& message);

    // The dialog that is open, if any (for tests and the window's owner).
    juce::AlertWindow* openDialog() const noexcept { return dialog.get(); }

private:
    using Then = std::function<void (int result, juce::AlertWindow&)>;
    void open (std::unique_ptr<juce::AlertWindow>, Then);
    // Asks before replacing an existing preset, then runs the action.
    void confirmReplace (const juce::String& name, std::function<void (bool replace)> action);
    void report (const juce::Result&);

    RivuradEzerProcessor& processor;
    std::function<void()> onDone;
    std::unique_ptr<juce::AlertWindow> dialog;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
