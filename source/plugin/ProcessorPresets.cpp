#include "plugin/PluginProcessor.h"

#include "plugin/FactoryPresets.h"

#include <cmath>

// Choosing a factory preset and telling whether the parameters still match
// the one whose name the state carries.
namespace
{
constexpr float kChangeTolerance = 1.0e-6f;
constexpr float kMatchTolerance = 1.0e-4f;

struct Setting
{
    juce::RangedAudioParameter* param;
    float value;         // normalised
    bool secondChannel;  // only matters when the channels have their own knobs
};

// The settings of a row in the order they are applied: the row's columns,
// with the equaliser's fixed switches in their places among them, then the
// key filter parameters at their defaults.
std::vector<Setting> settingsOf (const juce::AudioProcessorValueTreeState& apvts, const presets::Row& row)
{
    std::vector<Setting> out;
    auto add = [&] (params::Index index, float plain, bool second)
    {
        if (auto* p = apvts.getParameter (params::idOf (index)))
            out.push_back ({ p, p->convertTo0to1 (plain), second });
    };

    for (int c = 0; c < presets::kNumColumns; ++c)
    {
        const auto index = presets::kColumns[(size_t) c];
        if (index == params::tsHp)
            add (presets::kFixed[0].param, presets::kFixed[0].value, false);
        add (index, row.value (c), presets::isSecondChannel (c));
    }
    for (size_t f = 1; f < presets::kFixed.size(); ++f)
        add (presets::kFixed[f].param, presets::kFixed[f].value, false);
    for (auto index : presets::kKeyDefaults)
        if (auto* p = apvts.getParameter (params::idOf (index)))
            out.push_back ({ p, p->getDefaultValue(), false });
    return out;
}

juce::Result factoryNameRefused (const juce::String& name)
{
    return juce::Result::fail ("\"" + name + "\" is the name of a factory preset; choose another.");
}
} // namespace

bool RivuradEzerProcessor::isFactoryPresetName (const juce::String& name)
{
    for (const auto& row : presets::kRows)
        if (name == row.name)
            return true;
    return false;
}

void RivuradEzerProcessor::choosePreset (int row)
{
    if (row < 1 || row > presets::kNumRows)
        return;
    const auto& preset = presets::kRows[(size_t) row - 1];

    // Ordinary gestures, so that the change is one step of the undo history.
    for (const auto& s : settingsOf (apvts, preset))
    {
        if (std::abs (s.param->getValue() - s.value) > kChangeTolerance)
        {
            s.param->beginChangeGesture();
            s.param->setValueNotifyingHost (s.value);
            s.param->endChangeGesture();
        }
    }
    setStateProperty ("preset", juce::String (preset.name));
    hostSync.request();
}

bool RivuradEzerProcessor::presetMatches (int index) const
{
    if (index < 0 || index >= presets::kNumRows)
        return false;
    const auto& row = presets::kRows[(size_t) index];
    const bool separateChannels = row.value (presets::kStereoColumn) != 0.0f;

    for (const auto& s : settingsOf (apvts, row))
    {
        if (s.secondChannel && ! separateChannels)
            continue;
        if (! (std::abs (s.param->getValue() - s.value) <= kMatchTolerance))
            return false;
    }
    return true;
}

RivuradEzerProcessor::PresetReading RivuradEzerProcessor::readPreset() const
{
    PresetReading r;
    const auto name = sound().preset;

    if (name.isEmpty() || name == presets::kRows[0].name)
        r.index = 0;
    else
        for (int k = 1; k < presets::kNumRows; ++k)
            if (name == presets::kRows[(size_t) k].name)
                r.index = k;

    if (r.index < 0)
    {
        r.text = name;
        return r;
    }
    r.modified = ! presetMatches (r.index);
    r.text = juce::String (presets::kRows[(size_t) r.index].name) + (r.modified ? " *" : "");
    return r;
}

juce::Result RivuradEzerProcessor::saveUserPreset (const juce::String& name)
{
    const auto clean = UserPresets::sanitise (name);
    if (clean.isEmpty())
        return juce::Result::fail ("A preset needs a name.");
    if (isFactoryPresetName (clean))
        return factoryNameRefused (clean);

    // The file names the sound after itself, as the menu will show it.
    const auto before = sound().preset;
    setStateProperty ("preset", clean);
    juce::MemoryBlock state;
    getStateInformation (state);
    const auto saved = userFolder.save (clean, state);
    if (saved.failed())
        setStateProperty ("preset", before);
    return saved;
}

juce::Result RivuradEzerProcessor::loadUserPreset (const juce::String& name)
{
    const auto reading = userFolder.read (name);
    if (! reading.state.has_value())
        return juce::Result::fail ("The preset \"" + name + "\" is " + reading.problem + ".");
    auto loaded = soundIn (reading.state->getData(), (int) reading.state->getSize());
    if (! loaded.has_value())
        return juce::Result::fail ("The preset \"" + name + "\" is damaged or foreign.");

    // The factory presets' way: complete gestures on the parameters that
    // differ, then the name, so that the history records one step.
    loaded->preset = name;
    makeLive (*loaded);
    hostSync.request();
    return juce::Result::ok();
}

juce::Result RivuradEzerProcessor::renameUserPreset (const juce::String& from, const juce::String& to, bool replace)
{
    const auto clean = UserPresets::sanitise (to);
    if (isFactoryPresetName (clean))
        return factoryNameRefused (clean);
    const auto renamed = userFolder.rename (from, clean, replace);
    if (renamed.wasOk() && sound().preset == from)
        setStateProperty ("preset", clean);
    return renamed;
}
