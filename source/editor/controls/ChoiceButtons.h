#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// A row of buttons that each choose one entry of a choice parameter, the
// chosen one lit: the stereo and meter modes, COMPRESS / LIMIT. The buttons
// do not toggle by themselves; a click chooses the entry as one complete
// gesture, and the parameter lights the buttons. Hovering shows the
// parameter's name and value; a right-click opens the parameter's menu. The
// owner adds the buttons to itself and places them. Message thread only.
class ChoiceButtons
{
public:
    explicit ChoiceButtons (std::initializer_list<const char*> texts);
    ~ChoiceButtons();

    // Follows a parameter (the binding before is dropped); the buttons light
    // up for its current value at once.
    void bind (juce::RangedAudioParameter&);

    // Sets the parameter to an entry as one complete gesture.
    void choose (int entry);

    int size() const noexcept { return (int) buttons.size(); }
    juce::TextButton& operator[] (int entry) { return *buttons[(size_t) entry]; }
    // The entry the parameter holds.
    int chosen() const noexcept { return current; }

    // A click on a button; choosing its entry unless set otherwise.
    std::function<void (int entry)> onClick;
    // The parameter's entry changed (also called once by bind).
    std::function<void (int entry)> onChange;

private:
    // One entry's button, which knows the parameter the row is bound to.
    class Button : public juce::TextButton
    {
    public:
        Button (ChoiceButtons& owner, const char* buttonText);
        juce::String getTooltip() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        ChoiceButtons& owner;
    };

    void changed (float value);

    std::vector<std::unique_ptr<Button>> buttons;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int current = 0;
};
