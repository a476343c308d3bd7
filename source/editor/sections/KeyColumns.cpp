/*
 * Builds the key section's columns and lays them out on their design grid. The constructor creates
 * each control through knob, toggle or choice, which own it in a vector of unique_ptr, make it
 * visible and return raw pointers; these pointers are gathered into Column entries in reading
 * order. resized walks each column's items, giving every control that is not a caption the next
 * grid slot and its preceding caption the label place of that knob; paint draws the column titles.
 */
#include "editor/sections/KeyColumns.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"

using namespace palette;

namespace
{
const juce::String kIdPrefix = "key.";
} // namespace

KeyColumns::KeyColumns (juce::AudioProcessorValueTreeState& s) : state (s)
{
    setInterceptsMouseClicks (false, true);
    using namespace params;
    using Items = std::vector<juce::Component*>;
    auto column = [this] (std::initializer_list<Items> parts) {
        Column c;
        // cols.size() is the index of the column being built, so the titles come from the grid in
        // the order of the calls below.
        c.title = panel::kKeyColumns[cols.size()].title;
        for (const auto& part : parts)
            c.items.insert (c.items.end(), part.begin(), part.end());
        cols.push_back (std::move (c));
    };
    auto one = [] (juce::Component* c) { return Items { c }; };

    column ({ knob (scHz, "FREQ"), one (choice (scSlope)) });
    column ({ one (toggle (lsOn, "ON")), knob (lsHz, "FREQ"), knob (lsDb, "GAIN") });
    column ({ one (toggle (bellOn, "ON")), knob (bellHz, "FREQ"), knob (bellDb, "GAIN"), knob (bellQ, "Q") });
    column ({ one (toggle (hsOn, "ON")), knob (hsHz, "FREQ"), knob (hsDb, "GAIN") });
    column ({ one (toggle (lpOn, "ON")), knob (lpHz, "FREQ"), one (choice (lpSlope)) });
    column ({ knob (emph, "HF dB") });
    // Kept so externalKey() can reach this switch; it points into toggles and stays valid as that
    // vector grows.
    externalKeySwitch = toggle (extKey, "ON");
    column ({ one (externalKeySwitch), knob (extDb, "LEVEL") });
    column ({ one (toggle (listen, "LISTEN")) });

    // Tab goes through the columns in reading order, not by the controls'
    // heights (a column's switch sits lower than its knobs).
    int order = 0;
    // Captions get no focus order; the first control gets 1.
    for (const auto& col : cols)
        for (auto* item : col.items)
            if (dynamic_cast<juce::Label*> (item) == nullptr)
                item->setExplicitFocusOrder (++order);
}

// A knob and its caption, the caption first in reading order.
std::vector<juce::Component*> KeyColumns::knob (params::Index index, const char* caption)
{
    // emplace_back returns the new unique_ptr; the knob lives on the heap, so the pointers
    // returned stay valid however the vector grows.
    auto& k = *knobs.emplace_back (std::make_unique<CaptionedKnob> (ParameterKnob::Kind::key, state, index, caption));
    k.knob.setComponentID (kIdPrefix + params::idOf (index));
    addAndMakeVisible (k.caption);
    addAndMakeVisible (k.knob);
    // Caption first: resized relies on a Label standing right before its knob.
    return { &k.caption, &k.knob };
}

ParameterToggle* KeyColumns::toggle (params::Index index, const char* text)
{
    auto& t = *toggles.emplace_back (std::make_unique<ParameterToggle> (text, state, index));
    t.setComponentID (kIdPrefix + params::idOf (index));
    addAndMakeVisible (t);
    return &t;
}

ParameterChoiceBox* KeyColumns::choice (params::Index index)
{
    auto& c = *choices.emplace_back (std::make_unique<ParameterChoiceBox> (state, index));
    c.setComponentID (kIdPrefix + params::idOf (index));
    addAndMakeVisible (c);
    return &c;
}

juce::Point<int> KeyColumns::origin()
{
    return { panel::kKeyColumnsArea.x, panel::kKeyColumnsArea.y };
}

void KeyColumns::paint (juce::Graphics& g)
{
    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    // titleBounds are in panel coordinates (set in resized), so the area's origin is subtracted to
    // draw in this component's own coordinates.
    for (const auto& col : cols)
        g.drawText (col.title, col.titleBounds - origin(), juce::Justification::centred, false);
}

// Places every column from its design grid: a caption is remembered and
// placed with the knob after it.
void KeyColumns::resized()
{
    // Columns beyond either the built list or the design grid are left unplaced.
    for (size_t i = 0; i < cols.size() && i < (size_t) panel::kKeyColumnCount; ++i)
    {
        const auto& grid = panel::kKeyColumns[i];
        auto& col = cols[i];
        col.titleBounds = panel::rect (panel::keyTitleBounds (grid));

        juce::Component* caption = nullptr;
        int control = 0;
        for (auto* item : col.items)
        {
            if (auto* label = dynamic_cast<juce::Label*> (item))
            {
                caption = label;
                continue;
            }
            // Controls beyond the grid's slot count keep whatever bounds they had.
            if (control >= grid.count)
                break;
            const auto b = panel::keyControlBounds (grid, control++);
            item->setBounds (panel::rectIn (panel::kKeyColumnsArea, b));
            // A caption is placed only when the control right after it is a slider, and forgotten
            // after any control, so a caption before a switch or choice box stays unplaced.
            if (caption != nullptr && dynamic_cast<juce::Slider*> (item) != nullptr)
                caption->setBounds (panel::rectIn (panel::kKeyColumnsArea, panel::keyKnobLabelBounds (b)));
            caption = nullptr;
        }
    }
}
