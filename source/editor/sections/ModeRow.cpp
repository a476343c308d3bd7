/*
 * Builds the mode row and keeps the stereo parameters consistent when the mode changes. The stereo
 * and meter ChoiceButtons are bound to their parameters and report changes through the two
 * callbacks. A click on a stereo button goes through chooseStereoMode, which copies the shared
 * settings before the mode moves, and setAsGesture makes each copied value one begin, set and end
 * gesture for the host.
 */
#include "editor/sections/ModeRow.h"

#include "editor/PanelBoxes.h"
#include "editor/controls/Parameters.h"
#include "editor/sections/ChannelUnit.h"

namespace
{
// Sets a parameter to a normalised value as one complete gesture, unless it
// is there already.
void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // A tolerance on normalised values; a parameter already at the value gets no gesture at all.
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-6f)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

ModeRow::ModeRow (juce::AudioProcessorValueTreeState& s, std::function<void (int)> stereoChanged,
                  std::function<void (int)> meterChanged)
    : state (s), bypass ("BYPASS", s, params::bypass)
{
    setInterceptsMouseClicks (false, true);
    for (int i = 0; i < 3; ++i)
    {
        // Each button's ID is the parameter's ID followed by a dot and the button's index 0, 1 or
        // 2.
        stereo[i].setComponentID (juce::String (params::idOf (params::stereo)) + "." + juce::String (i));
        meter[i].setComponentID (juce::String (params::idOf (params::meter)) + "." + juce::String (i));
        addAndMakeVisible (stereo[i]);
        addAndMakeVisible (meter[i]);
    }
    bypass.setComponentID (params::idOf (params::bypass));
    addAndMakeVisible (bypass);
    // The title is a TextButton used as a label: it takes neither clicks nor keyboard focus.
    title.setInterceptsMouseClicks (false, false);
    title.setWantsKeyboardFocus (false);
    addAndMakeVisible (title);

    // Only the stereo buttons route their clicks through chooseStereoMode.
    stereo.onClick = [this] (int mode) { chooseStereoMode (mode); };
    stereo.onChange = std::move (stereoChanged);
    meter.onChange = std::move (meterChanged);
    stereo.bind (parameterAt (state, params::stereo));
    meter.bind (parameterAt (state, params::meter));
}

void ModeRow::chooseStereoMode (int mode)
{
    auto& parameter = parameterAt (state, params::stereo);
    // The current mode is read back in the parameter's real range and rounded to an index.
    const int current = juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
    if (mode == current)
        return;
    // Leaving Stereo, the second channel starts from the settings both
    // channels shared.
    if (current == 0)
    {
        const auto& first = kUnitParameters[0];
        const auto& second = kUnitParameters[1];
        // Normalised values are copied as they stand, first to second, each as its own gesture;
        // this happens before choose, so the second unit already holds them when the mode changes.
        for (const auto& [from, to] : { std::pair { first.reduction, second.reduction }, std::pair { first.gain, second.gain },
                                        std::pair { first.mode, second.mode } })
            setAsGesture (parameterAt (state, to), parameterAt (state, from).getValue());
    }
    stereo.choose (mode);
}

void ModeRow::resized()
{
    const auto& row = panel::kModeRow;
    title.setBounds (panel::rectIn (row, panel::kTitleBar));
    stereo[0].setBounds (panel::rectIn (row, panel::kStereoButton));
    stereo[1].setBounds (panel::rectIn (row, panel::kDualButton));
    stereo[2].setBounds (panel::rectIn (row, panel::kMidSideButton));
    meter[0].setBounds (panel::rectIn (row, panel::kGrButton));
    meter[1].setBounds (panel::rectIn (row, panel::kPlus4Button));
    meter[2].setBounds (panel::rectIn (row, panel::kPlus10Button));
    bypass.setBounds (panel::rectIn (row, panel::kBypassButton));
}
