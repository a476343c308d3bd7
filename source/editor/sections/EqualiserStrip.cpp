/*
 * Builds the equaliser strip's controls from two tables and places them by position: the i-th
 * entry of kKnobs goes into the i-th knob place of the strip geometry and the j-th entry of
 * kSwitches into the j-th button place, so each table's order must match the geometry's. Every
 * control gets the ID "ts." followed by its parameter's ID, and the strip owns each one through a
 * unique_ptr.
 */
#include "editor/sections/EqualiserStrip.h"

#include "editor/PanelBoxes.h"

namespace
{
struct KnobRow
{
    params::Index parameter;
    const char* caption;
    bool stepped;
};

// In the order of the strip's knob places: left column, then right, row by row.
constexpr KnobRow kKnobs[8] {
    { params::tsHf, "HIGH FREQ", true }, { params::tsHfGain, "HIGH", false },
    { params::tsMid, "MID FREQ", true }, { params::tsMidGain, "MID", false },
    { params::tsLf, "LOW FREQ", true },  { params::tsLfGain, "LOW", false },
    { params::tsHp, "HIGH PASS", true }, { params::tsLp, "LOW PASS", true },
};

struct SwitchRow
{
    params::Index parameter;
    const char* text;
};

constexpr SwitchRow kSwitches[5] {
    { params::tsOn, "ON" }, { params::tsEqIn, "EQ IN" }, { params::tsFiltIn, "FILTER IN" }, { params::tsHiQ, "HI-Q" },
    { params::tsPhase, "PHASE" },
};

const juce::String kIdPrefix = "ts.";
} // namespace

EqualiserStrip::EqualiserStrip (juce::AudioProcessorValueTreeState& state)
{
    // Clicks on the strip's empty space fall through to the panel; its children still get theirs.
    setInterceptsMouseClicks (false, true);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& row = kKnobs[i];
        // The frequency and filter knobs are stepped; the three gain knobs turn freely.
        const auto kind = row.stepped ? ParameterKnob::Kind::equaliserStepped : ParameterKnob::Kind::equaliser;
        auto& k = *(knobs[i] = std::make_unique<CaptionedKnob> (kind, state, row.parameter, row.caption));
        k.knob.setComponentID (kIdPrefix + params::idOf (row.parameter));
        addAndMakeVisible (k.knob);
        addAndMakeVisible (k.caption);
    }
    for (size_t j = 0; j < switches.size(); ++j)
    {
        const auto& row = kSwitches[j];
        auto& s = *(switches[j] = std::make_unique<ParameterToggle> (row.text, state, row.parameter));
        s.setComponentID (kIdPrefix + params::idOf (row.parameter));
        addAndMakeVisible (s);
    }
}

void EqualiserStrip::resized()
{
    const auto& strip = panel::kStripFrame;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Knob and caption share the index, so kStripKnobs[i] must describe the place of
        // kKnobs[i].
        knobs[i]->knob.setBounds (panel::rectIn (strip, panel::kStripKnobs[i].slider));
        knobs[i]->caption.setBounds (panel::rectIn (strip, panel::kStripKnobs[i].label));
    }
    for (size_t j = 0; j < switches.size(); ++j)
        switches[j]->setBounds (panel::rectIn (strip, panel::kStripButtons[j]));
}
