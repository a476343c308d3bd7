// The key section's columns of side-chain filter controls: how each control
// is made and bound, and where the columns put them.
#include "editor/Panel.h"

#include "editor/Palette.h"

using namespace palette;

// Makes a key knob and its caption label, binds the knob to paramId in the processor's state, and
// hands both to the panel's vectors, which own them. It returns the slider; the label is reached
// through keyLabels.back().
juce::Slider* RivuradEzerPanel::knob (const juce::String& paramId, const juce::String& caption)
{
    auto slider = std::make_unique<juce::Slider>();
    styleKnob (*slider);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, panel::kKeyKnobTextBoxHeight);
    slider->setComponentID ("key." + paramId);

    auto label = std::make_unique<juce::Label> (juce::String(), caption);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, kDim);
    label->setFont (juce::Font (10.5f, juce::Font::bold));
    addAndMakeVisible (*label);
    addAndMakeVisible (*slider);

    // The attachment holds the slider by reference. Moving the unique_ptr into keyKnobs afterwards
    // leaves the slider itself where it is.
    keySliderAttachments.push_back (std::make_unique<SliderAttachment> (processor.state(), paramId, *slider));
    keyLabels.push_back (std::move (label));
    keyKnobs.push_back (std::move (slider));
    return keyKnobs.back().get();
}

// A button that flips its state on each click and is bound through a ButtonAttachment; keyToggles
// owns it.
juce::TextButton* RivuradEzerPanel::toggle (const juce::String& paramId, const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setClickingTogglesState (true);
    styleButton (*button);
    button->setComponentID ("key." + paramId);
    addAndMakeVisible (*button);
    keyButtonAttachments.push_back (std::make_unique<ButtonAttachment> (processor.state(), paramId, *button));
    keyToggles.push_back (std::move (button));
    return keyToggles.back().get();
}

juce::ComboBox* RivuradEzerPanel::combo (const juce::String& paramId)
{
    auto box = std::make_unique<juce::ComboBox>();
    // Item IDs start at 1, so choice index i shows as ID i + 1, which is how ComboBoxAttachment
    // maps them. A parameter that is not a choice leaves the box empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (paramId)))
        box->addItemList (choice->choices, 1);
    styleCombo (*box);
    box->setComponentID ("key." + paramId);
    addAndMakeVisible (*box);
    keyComboAttachments.push_back (std::make_unique<ComboBoxAttachment> (processor.state(), paramId, *box));
    keyCombos.push_back (std::move (box));
    return keyCombos.back().get();
}

void RivuradEzerPanel::setupKey()
{
    // A knob's caption label is the last label made, so it goes in first.
    auto withCaption = [this] (const char* id, const char* caption) {
        auto* k = knob (id, caption);
        return std::vector<juce::Component*> { keyLabels.back().get(), k };
    };
    // Joins the parts into one flat item list in the order given. The column's position in cols
    // decides which kKeyColumns grid layoutKey gives it.
    auto column = [this] (const char* title, std::initializer_list<std::vector<juce::Component*>> parts) {
        Col c;
        c.title = title;
        for (const auto& part : parts)
            c.items.insert (c.items.end(), part.begin(), part.end());
        cols.push_back (std::move (c));
    };
    auto one = [] (juce::Component* c) { return std::vector<juce::Component*> { c }; };

    // This makes eight columns; layoutKey places only as many as kKeyColumnCount allows.
    column ("HIGH-PASS", { withCaption ("scHz", "FREQ"), one (combo ("scSlope")) });
    column ("LOW SHELF", { one (toggle ("lsOn", "ON")), withCaption ("lsHz", "FREQ"), withCaption ("lsDb", "GAIN") });
    column ("BELL", { one (toggle ("bellOn", "ON")), withCaption ("bellHz", "FREQ"), withCaption ("bellDb", "GAIN"),
                      withCaption ("bellQ", "Q") });
    column ("HIGH SHELF", { one (toggle ("hsOn", "ON")), withCaption ("hsHz", "FREQ"), withCaption ("hsDb", "GAIN") });
    column ("LOW-PASS", { one (toggle ("lpOn", "ON")), withCaption ("lpHz", "FREQ"), one (combo ("lpSlope")) });
    column ("EMPHASIS", { withCaption ("emph", "HF dB") });
    // Only a pointer is kept here; keyToggles owns the button.
    extKeyButton = toggle ("extKey", "ON");
    column ("EXT KEY", { one (extKeyButton), withCaption ("extDb", "LEVEL") });
    column ("MONITOR", { one (toggle ("listen", "LISTEN")) });
}

void RivuradEzerPanel::layoutKey()
{
    // Stops at whichever runs out first, cols or the grids.
    for (size_t i = 0; i < cols.size() && i < (size_t) panel::kKeyColumnCount; ++i)
    {
        const auto& grid = panel::kKeyColumns[i];
        auto& col = cols[i];
        const auto title = panel::keyTitleBounds (grid);
        col.titleBounds = { title.x, title.y, title.w, title.h };

        juce::Component* caption = nullptr;
        int control = 0;
        for (auto* item : col.items)
        {
            // A label takes no grid slot. It is held for the control that follows.
            if (auto* label = dynamic_cast<juce::Label*> (item))
            {
                caption = label;
                continue;
            }
            // Controls beyond the grid's count keep the bounds they had.
            if (control >= grid.count)
                break;
            const auto b = panel::keyControlBounds (grid, control++);
            item->setBounds (b.x, b.y, b.w, b.h);
            // Example for LOW SHELF: ON takes slot 0, lsHz slot 1 with its FREQ label placed from
            // that slot, and lsDb slot 2 with GAIN. A label followed by a control that is not a
            // slider stays where it was.
            if (caption != nullptr && dynamic_cast<juce::Slider*> (item) != nullptr)
            {
                const auto l = panel::keyKnobLabelBounds (b);
                caption->setBounds (l.x, l.y, l.w, l.h);
            }
            // Cleared so that each label is placed by at most one control.
            caption = nullptr;
        }
    }
}
