#pragma once

#include "EditorRig.h"

#include <string>
#include <vector>

// A user's hand on the panel's controls, and what a host hears of it. The
// hand sends a component the mouse events JUCE would send it: a press and
// release, a drag in small moves, a double-click's four events, wheel notches
// at distinct times.
namespace editor_test
{
class Hand
{
public:
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down,
                                   int clicks, bool dragged, juce::Time time)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, time, down, time, clicks, dragged);
    }

    // Presses the knob's centre, moves the pointer by (dx, dy) in eight
    // steps, and lets go. Shift as given, for the whole drag or from its
    // second half on.
    void drag (juce::Component& c, float dx, float dy, bool shift = false, bool shiftFromHalf = false)
    {
        const auto start = c.getLocalBounds().getCentre().toFloat();
        const auto time = next();
        auto mods = [&] (bool on) {
            return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (on ? juce::ModifierKeys::shiftModifier : 0));
        };
        c.mouseDown (event (c, start, mods (shift && ! shiftFromHalf), start, 1, false, time));
        for (int i = 1; i <= 8; ++i)
        {
            const bool held = shift && (! shiftFromHalf || i > 4);
            c.mouseDrag (event (c, start.translated (dx * (float) i / 8.0f, dy * (float) i / 8.0f), mods (held), start, 1,
                                true, time));
        }
        c.mouseUp (event (c, start.translated (dx, dy), mods (shift), start, 1, true, time));
    }

    // A press and release without moving.
    void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        const auto time = next();
        c.mouseDown (event (c, at, mods, at, 1, false, time));
        c.mouseUp (event (c, at, mods, at, 1, false, time));
    }

    // The events of a double-click, in JUCE's order.
    void doubleClick (juce::Component& c)
    {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        const auto time = next();
        c.mouseDown (event (c, at, left, at, 1, false, time));
        c.mouseUp (event (c, at, left, at, 1, false, time));
        c.mouseDown (event (c, at, left, at, 2, false, time));
        c.mouseDoubleClick (event (c, at, left, at, 2, false, time));
        c.mouseUp (event (c, at, left, at, 2, false, time));
    }

    // One wheel event: deltaY as a wheel reports it (a notch of a wheel that
    // clicks is 50/256; smooth wheels report fractions).
    void wheel (juce::Component& c, float deltaY, bool shift = false, bool smooth = false)
    {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        w.isSmooth = smooth;
        const juce::ModifierKeys mods (shift ? juce::ModifierKeys::shiftModifier : 0);
        c.mouseWheelMove (event (c, at, mods, at, 0, false, next()), w);
    }

    static constexpr float kNotch = 50.0f / 256.0f;

private:
    // Each gesture at its own time: JUCE drops a wheel event with the time of
    // the one before.
    juce::Time next() { return juce::Time (now += 50); }
    juce::int64 now = juce::Time::currentTimeMillis();
};

// The gestures a host hears from the processor, in order ("begin gain",
// "end gain"), and how many value changes reached it.
class HostEar : private juce::AudioProcessorListener
{
public:
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    // What was heard since the last call, joined by ", ".
    std::string take()
    {
        std::string joined;
        for (const auto& e : events)
            joined += (joined.empty() ? "" : ", ") + e;
        events.clear();
        return joined;
    }
    int changes = 0;

private:
    std::string idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return p->getParameterID().toStdString();
        return "?";
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};
} // namespace editor_test
