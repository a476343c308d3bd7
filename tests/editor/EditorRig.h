#pragma once

#include "editor/PluginEditor.h"
#include "editor/UserSettings.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editor_test
{
inline juce::RangedAudioParameter& param (RivuradEzerProcessor& p, const juce::String& id)
{
    auto* parameter = p.state().getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

// A component of the panel by its component ID.
template <typename Type>
Type& control (juce::Component& panel, const juce::String& id)
{
    auto* c = dynamic_cast<Type*> (panel.findChildWithID (id));
    if (c == nullptr)
        throw std::runtime_error (("no control " + id).toStdString());
    return *c;
}

// Sets a parameter the way a host's automation does.
inline void automate (RivuradEzerProcessor& p, const juce::String& id, float normalised)
{
    param (p, id).setValueNotifyingHost (normalised);
}

// The panel drawn as the window shows it at a scale (1 = 100 %).
inline juce::Image render (juce::Component& panel, float scale)
{
    return panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
}

inline juce::File settingsFile()
{
    return user_settings::file();
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace editor_test
