/*
 * Builds one channel strip and keeps the second unit bound to the right parameters. The
 * constructor binds the knobs and the COMPRESS / LIMIT pair to the unit's own entry in
 * kUnitParameters and gives each control an ID such as "u1.gain". setStereoMode later rebinds the
 * second unit to the first unit's entry while the mode is Stereo, and back to its own when it
 * leaves. paint writes the heading and resized places every child from the unit's design frame.
 */
#include "editor/sections/ChannelUnit.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"
#include "editor/controls/Parameters.h"

using namespace palette;

namespace
{
const char* const kChannelNames[3][2] { { "LEFT", "RIGHT" }, { "LEFT", "RIGHT" }, { "MID", "SIDE" } };
} // namespace

ChannelUnit::ChannelUnit (int i, juce::AudioProcessorValueTreeState& s, oc::MeterFeed& feed)
    : index (i > 0 ? 1 : 0),
      state (s),
      gain (ParameterKnob::Kind::unit, s, kUnitParameters[index].gain, "GAIN"),
      reduction (ParameterKnob::Kind::unit, s, kUnitParameters[index].reduction, "REDUCTION"),
      vu (feed, index)
{
    // The unit's empty places belong to the panel (focus for its shortcuts).
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (vu);
    addAndMakeVisible (gain.knob);
    addAndMakeVisible (reduction.knob);
    addAndMakeVisible (gain.caption);
    addAndMakeVisible (reduction.caption);
    addAndMakeVisible (modes[0]);
    addAndMakeVisible (modes[1]);

    // The IDs follow the clamped index and stay the same when the unit is rebound to other
    // parameters.
    const juce::String prefix = "u" + juce::String (index) + ".";
    gain.knob.setComponentID (prefix + "gain");
    reduction.knob.setComponentID (prefix + "reduction");
    modes[0].setComponentID (prefix + "compress");
    modes[1].setComponentID (prefix + "limit");
    modes.bind (parameterAt (state, kUnitParameters[index].mode));
}

void ChannelUnit::bind (const UnitParameters& p)
{
    gain.knob.bind (p.gain);
    reduction.knob.bind (p.reduction);
    modes.bind (parameterAt (state, p.mode));
}

void ChannelUnit::setStereoMode (int mode)
{
    stereoMode = juce::jlimit (0, 2, mode);
    vu.setStereoMode (stereoMode);
    // True only for the second unit in Stereo (mode 0); rebinding happens only when this changes,
    // e.g. going from Stereo to Dual rebinds unit 1 to gain2, reduction2 and mode2.
    const bool first = index == 1 && stereoMode == 0;
    if (first != showsFirst)
    {
        showsFirst = first;
        // showsFirst starts false, matching the constructor's binding to the unit's own
        // parameters.
        bind (kUnitParameters[first ? 0 : index]);
    }
    repaint();
}

// The heading: the channel's name, and in Stereo what its knobs do.
void ChannelUnit::paint (juce::Graphics& g)
{
    const bool stereo = stereoMode == 0;
    const auto& geometry = panel::kUnits[index];
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // In Stereo the second heading is dimmed, reading e.g. "RIGHT  -  LINKED TO LEFT".
    g.setColour (index == 1 && stereo ? kDim : kText);
    // stereoMode is clamped to 0..2 and index to 0..1, so the lookup stays inside the table.
    const juce::String name = kChannelNames[stereoMode][index];
    const char* role = index == 0 ? "  -  KNOBS FOR BOTH CHANNELS" : "  -  LINKED TO LEFT";
    g.drawText (name + (stereo ? role : ""), panel::rectIn (geometry.frame, geometry.title),
                juce::Justification::centredLeft, true);
}

void ChannelUnit::resized()
{
    const auto& u = panel::kUnits[index];
    vu.setBounds (panel::rectIn (u.frame, u.vu));
    gain.caption.setBounds (panel::rectIn (u.frame, u.gainLabel));
    gain.knob.setBounds (panel::rectIn (u.frame, u.gainKnob));
    reduction.caption.setBounds (panel::rectIn (u.frame, u.reductionLabel));
    reduction.knob.setBounds (panel::rectIn (u.frame, u.reductionKnob));
    modes[0].setBounds (panel::rectIn (u.frame, u.compress));
    modes[1].setBounds (panel::rectIn (u.frame, u.limit));
}
