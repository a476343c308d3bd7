#include "plugin/PluginProcessor.h"

#include "plugin/StateCodec.h"

#include <array>
#include <cmath>

// The saved state: the processor's parameters and the compare's stored slot,
// written and read in StateCodec's format. Loading is tolerant: values that
// cannot be used fall back to the parameter's default, parameters the state
// does not name return to their defaults, and the undo history is dropped.
namespace
{
const juce::Identifier kPreset ("preset");
const juce::Identifier kParamTag ("PARAM");
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

// The normalised value to load for a stored plain value v. Converting to the
// normalised range and back does not always give the same number on skewed
// ranges, and the value tree derives the value it saves from the normalised
// one, so a state would drift by a last digit each time it is loaded and
// saved again. Searched a few steps around the computed value, closest first:
// a value that gives v and converts back to itself; failing that, one that
// gives v (enough for a stored slot, which saves its plain value) or one that
// converts back to itself (needed for a live parameter, which then saves the
// same value every time).
float stableNormalised (const juce::RangedAudioParameter& p, float v, bool live)
{
    if (! std::isfinite (v))
        return p.getDefaultValue();
    const float n = juce::jlimit (0.0f, 1.0f, p.convertTo0to1 (v));
    auto givesV = [&] (float c) { return p.convertFrom0to1 (c) == v; };
    auto stable = [&] (float c) { return p.convertTo0to1 (p.convertFrom0to1 (c)) == c; };

    std::array<float, 33> candidates;
    candidates[0] = n;
    float down = n, up = n;
    for (size_t k = 1; k < candidates.size(); k += 2)
    {
        up = std::nextafter (up, 1.0f);
        down = std::nextafter (down, 0.0f);
        candidates[k] = up;
        candidates[k + 1] = down;
    }
    for (float c : candidates)
        if (givesV (c) && stable (c))
            return c;
    for (float c : candidates)
        if (live ? stable (c) : givesV (c))
            return c;
    return n;
}

// The value of a parameter a state does not name: its default, except that
// the equaliser, which older states know nothing of, stays out.
float unnamedValue (const juce::RangedAudioParameter& p)
{
    return p.getParameterID() == params::idOf (params::tsOn) ? 0.0f : p.getDefaultValue();
}

statecodec::DefaultOf defaultsOf (const juce::AudioProcessorValueTreeState& apvts)
{
    return [&apvts] (const juce::String& id) -> std::optional<double>
    {
        if (auto* p = apvts.getParameter (id))
            return (double) p->convertFrom0to1 (p->getDefaultValue());
        return std::nullopt;
    };
}
} // namespace

juce::Identifier RivuradEzerProcessor::stateType() const
{
    const juce::ScopedLock lock (treeLock);
    return apvts.state.getType();
}

bool RivuradEzerProcessor::isSavedState (const void* data, int size) const
{
    return statecodec::read (data, size, stateType(), defaultsOf (apvts)).has_value();
}

std::optional<RivuradEzerProcessor::Sound> RivuradEzerProcessor::soundIn (const void* data, int size) const
{
    const auto loaded = statecodec::read (data, size, stateType(), defaultsOf (apvts));
    if (! loaded.has_value())
        return std::nullopt;

    // As setStateInformation sets them: the first value stored for each
    // parameter, and the rest as for a parameter the state does not name.
    Sound s;
    s.preset = loaded->tree.getProperty (kPreset).toString();
    for (auto* p : tracked)
    {
        const auto stored = loaded->tree.getChildWithProperty (kId, p->getParameterID());
        s.values.push_back (stored.hasType (kParamTag) && stored.hasProperty (kValue)
                                ? stableNormalised (*p, (float) stored.getProperty (kValue), true)
                                : unnamedValue (*p));
    }
    return s;
}

RivuradEzerProcessor::Sound RivuradEzerProcessor::sound() const
{
    Sound s;
    s.values.reserve (tracked.size());
    for (auto* p : tracked)
        s.values.push_back (p->getValue());
    const juce::ScopedLock lock (presetLock);
    s.preset = presetName;
    return s;
}

void RivuradEzerProcessor::setStateProperty (const juce::Identifier& name, const juce::var& value)
{
    {
        const juce::ScopedLock lock (treeLock);
        apvts.state.setProperty (name, value, nullptr);
    }
    if (name == kPreset)
    {
        const juce::ScopedLock lock (presetLock);
        presetName = value.toString();
    }
}

void RivuradEzerProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    statecodec::State saved;
    {
        // The tree lock also keeps the tree's own properties ("preset" and
        // the editor's) from changing while the copy is taken.
        const juce::ScopedLock lock (treeLock);
        saved.tree = apvts.copyState();
    }

    const auto stored = history.stored();
    auto& other = saved.other.emplace();
    other.shown = stored.shown;
    other.preset = stored.sound.preset;
    for (size_t i = 0; i < tracked.size(); ++i)
    {
        const auto& values = stored.sound.values;
        const float normalised = i < values.size() ? values[i] : tracked[i]->getDefaultValue();
        other.values.emplace_back (tracked[i]->getParameterID(), (double) tracked[i]->convertFrom0to1 (normalised));
    }
    statecodec::write (std::move (saved), dest);
}

void RivuradEzerProcessor::setStateInformation (const void* data, int size)
{
    // The stage holds back designs for the changes the load makes, and asks once
    // at its end (also when the data is refused).
    stage.beginLoading();
    const juce::ScopeGuard endLoading { [this] { stage.endLoading (params::equaliser (values())); } };

    auto loaded = statecodec::read (data, size, stateType(), defaultsOf (apvts));
    if (! loaded.has_value())
        return;

    // The parameters the state names, taken before the tree goes live: the
    // value-tree state adds a child of its own for every missing one.
    juce::StringArray named;
    for (const auto& child : loaded->tree)
        if (child.hasType (kParamTag))
            named.add (child.getProperty (kId).toString());
    juce::String loadedPreset;
    std::vector<std::pair<juce::RangedAudioParameter*, float>> plainValues;
    {
        const juce::ScopedLock lock (treeLock);
        apvts.replaceState (loaded->tree);
        loadedPreset = apvts.state.getProperty (kPreset).toString();
        for (const auto& child : apvts.state)
            if (child.hasType (kParamTag) && child.hasProperty (kValue))
                if (auto* p = apvts.getParameter (child.getProperty (kId).toString()))
                    plainValues.emplace_back (p, (float) child.getProperty (kValue));
    }
    for (const auto& [p, v] : plainValues)
    {
        const float n = stableNormalised (*p, v, true);
        if (p->getValue() != n)
            p->setValueNotifyingHost (n);
    }
    {
        const juce::ScopedLock lock (presetLock);
        presetName = loadedPreset;
    }

    // Parameters the state does not mention return to their defaults; the
    // equaliser stage, which older states know nothing of, stays out.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || ranged->getParameterID().isEmpty())
            continue;
        if (! named.contains (ranged->getParameterID()))
            ranged->setValueNotifyingHost (unnamedValue (*ranged));
    }

    // The stored slot: a copy of the loaded settings unless the state has its own.
    Sound stored = sound();
    int shown = 0;
    if (loaded->other.has_value())
    {
        shown = loaded->other->shown;
        stored.preset = loaded->other->preset;
        for (size_t i = 0; i < tracked.size(); ++i)
        {
            auto* p = tracked[i];
            const double v = loaded->other->valueOf (p->getParameterID());
            stored.values[i] = std::isfinite (v) ? stableNormalised (*p, (float) v, false) : p->getDefaultValue();
        }
    }
    history.restore (std::move (stored), shown);

    ++stateCounter;
    hostSync.request();
}
