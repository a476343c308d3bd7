#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

// Drives a processor the way a user and a host do: parameter gestures on the
// message thread (the test runner's main thread), then the message loop runs
// so that deferred work, such as marking the end of a gesture, happens.
namespace driver
{
inline juce::RangedAudioParameter& param (RivuradEzerProcessor& p, const char* id)
{
    auto* q = p.state().getParameter (id);
    if (q == nullptr)
        ADD_FAILURE() << "no parameter " << id;
    return *q;
}

inline void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// One complete user gesture that moves a parameter to a normalised value.
inline void turn (RivuradEzerProcessor& p, const char* id, float normalised)
{
    auto& q = param (p, id);
    q.beginChangeGesture();
    q.setValueNotifyingHost (normalised);
    q.endChangeGesture();
}

// Sets a parameter by its value in its own range, without a gesture.
inline void setPlain (RivuradEzerProcessor& p, const char* id, float plain)
{
    auto& q = param (p, id);
    q.setValueNotifyingHost (q.convertTo0to1 (plain));
}

inline float plain (RivuradEzerProcessor& p, const char* id)
{
    auto& q = param (p, id);
    return q.convertFrom0to1 (q.getValue());
}

inline std::vector<float> allValues (RivuradEzerProcessor& p)
{
    std::vector<float> v;
    for (auto* q : p.getParameters())
        v.push_back (q->getValue());
    return v;
}

inline juce::MemoryBlock save (RivuradEzerProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void load (RivuradEzerProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock envelope (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline bool sameSound (const RivuradEzerProcessor::Sound& a, const RivuradEzerProcessor::Sound& b, float tolerance = 1.0e-6f)
{
    if (a.preset != b.preset || a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (std::abs (a.values[i] - b.values[i]) <= tolerance))
            return false;
    return true;
}
} // namespace driver
