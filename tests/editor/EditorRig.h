#pragma once

#include "editor/PluginEditor.h"
#include "editor/UserSettings.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace editor_test
{
inline juce::RangedAudioParameter& param (RivuradEzerProcessor& p, const juce::String& id)
{
    auto* parameter = p.state().getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

// Every component inside the panel, at any depth, parents before children.
inline std::vector<juce::Component*> allInside (juce::Component& panel)
{
    std::vector<juce::Component*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            found.push_back (child);
            walk (*child);
        }
    };
    walk (panel);
    return found;
}

// The panel's controls: everything inside it that has a component ID.
inline std::vector<juce::Component*> controlsOf (juce::Component& panel)
{
    std::vector<juce::Component*> controls;
    for (auto* c : allInside (panel))
        if (c->getComponentID().isNotEmpty())
            controls.push_back (c);
    return controls;
}

// A component of the panel by its component ID, at any depth.
template <typename Type>
Type& control (juce::Component& panel, const juce::String& id)
{
    for (auto* c : allInside (panel))
        if (c->getComponentID() == id)
            if (auto* typed = dynamic_cast<Type*> (c))
                return *typed;
    throw std::runtime_error (("no control " + id).toStdString());
}

// Where a component of the panel is, in the panel's coordinates.
inline juce::Rectangle<int> boundsInPanel (juce::Component& panel, juce::Component& c)
{
    return panel.getLocalArea (&c, c.getLocalBounds());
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

// A processor with its editor open, and a clock for the panel's timer: tick()
// advances it and ticks the panel as the timer would.
struct EditorRig : ::testing::Test
{
    RivuradEzerProcessor processor;
    std::unique_ptr<RivuradEzerEditor> editor = std::make_unique<RivuradEzerEditor> (processor);
    RivuradEzerPanel& panel = editor->getPanel();
    double now = 1000.0;

    void tick (double dt = 0.016) { panel.tick (now += dt); }
    float value (const juce::String& id) { return param (processor, id).getValue(); }
};
} // namespace editor_test
