// The needle's ballistics are integrated in steps of at most 1 ms, so that
// the needle does not depend on how regularly the timer fires.
#include "editor/meters/VuMeter.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"

#include <cmath>

using namespace palette;

namespace
{
// 172.29187599999997;   // 13.126^2 per s^2
constexpr double kSpring = 172.29187599999997;   // 13.126^2 per s^2
constexpr double kDamping = 21.019976399999997;  // 2 * 0.8007 * 13.126 per s
// Clamp limits of the needle position, in the same amplitude units as angleOf, so the needle can
// rest a little below zero and overshoot the +3 mark by 6 percent.
constexpr double kNeedleLow = -0.02, kNeedleHigh = 1.06;
constexpr double kAverageToRms = 1.1107;
// The offset is half the scale, so amplitude 0.5 points straight up (angle 0 in onDial), amplitude
// 0 lies at minus the offset and amplitude 1, the +3 mark, at plus the offset.
constexpr double kAngleScale = 1.720894694328308, kAngleOffset = 0.860447347164154;

// The needle angle of a linear amplitude (1 is the +3 mark).
double angleOf (double amplitude)
{
    return amplitude * kAngleScale - kAngleOffset;
}

// Angles are radians clockwise from straight up; screen y grows downwards, hence the minus on the
// cosine.
juce::Point<float> onDial (juce::Point<float> pivot, double radius, double angle)
{
    return { pivot.x + (float) (radius * std::sin (angle)), pivot.y - (float) (radius * std::cos (angle)) };
}
} // namespace

// Any positive channel number picks the second channel and everything else the first; the meter
// lets every click through to what lies behind it.
VuMeter::VuMeter (oc::MeterFeed& f, int ch) : feed (f), channel (ch > 0 ? 1 : 0)
{
    setInterceptsMouseClicks (false, false);
}

void VuMeter::setMeterMode (int mode)
{
    meterMode = juce::jlimit (0, 2, mode);
    repaint();
}

void VuMeter::setStereoMode (int mode)
{
    stereoMode = juce::jlimit (0, 2, mode);
    repaint();
}

void VuMeter::step (double dt)
{
    // When the feed has nothing new (count zero) or the sum is not finite, the last mean level is
    // kept, so the needle keeps aiming where it was.
    const auto taken = levelacc::take (feed.levelAcc[(size_t) channel]);
    if (taken.count > 0.0f && std::isfinite (taken.sum))
        meanLevel = (double) taken.sum / (double) taken.count;

    double target = 0.0;
    if (meterMode == 0)
    {
        // Mode 0 puts the needle on the dB mark of the same size as the feed's gain reduction: 0
        // lands on the 0 mark (amplitude 10^(-3/20), about 0.708) and 7 on the -7 mark.
        target = std::pow (10.0, (-3.0 - (double) feed.gainReduction (channel)) / 20.0);
    }
    else
    {
        const double rms = meanLevel * kAverageToRms;
        // The reference sets which output reads 0 VU: with -18 an RMS of -18 dBFS gives
        // 10^(-3/20), the 0 mark, and each further dB moves one dB up the scale. An RMS at or
        // below 1e-9 leaves the target at 0.
        const double reference = meterMode == 1 ? -18.0 : -12.0;
        if (rms > 1.0e-9)
            target = std::pow (10.0, (20.0 * std::log10 (rms) - reference - 3.0) / 20.0);
    }

    // For example dt = 0.0167 s gives 17 steps of about 0.98 ms; a zero or negative dt still takes
    // one step of that length.
    const int steps = std::max (1, (int) std::ceil (dt / 0.001));
    const double h = dt / steps;
    for (int i = 0; i < steps; ++i)
    {
        // The velocity is updated first and the position then moves with the new velocity.
        velocity += h * ((target - position) * kSpring - kDamping * velocity);
        position += h * velocity;
        // At either stop the needle is held and only a velocity pointing back into the scale is
        // kept, so it leaves the stop as soon as the target pulls it back.
        if (position < kNeedleLow)
        {
            position = kNeedleLow;
            velocity = std::max (velocity, 0.0);
        }
        else if (position > kNeedleHigh)
        {
            position = kNeedleHigh;
            velocity = std::min (velocity, 0.0);
        }
    }
    repaint();
}

void VuMeter::paint (juce::Graphics& g)
{
    const auto& own = panel::kUnits[channel].vu;
    panel::drawInDesignCoordinates (g, own);
    const auto area = panel::rect (own).toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The pivot lies below the box (1.32 of its height) and the radius is just over the height, so
    // only the top of the circle falls inside.
    const juce::Point<float> pivot { x + w / 2.0f, y + 1.32f * h };
    const double radius = 1.02 * h;

    juce::Path arc;
    // The ink arc runs from the -20 mark (angleOf(10^(-23/20)), about -0.7386) to the 0 mark
    // (angleOf(10^(-3/20)), about 0.3579).
    arc.addCentredArc (pivot.x, pivot.y, (float) radius, (float) radius, 0.0f, -0.73861736f, 0.3578528f, true);
    g.setColour (kInk);
    g.strokePath (arc, juce::PathStrokeType (1.6f));

    juce::Path red;
    // The red band, just outside the ink arc, goes on from the 0 mark to the +3 mark, whose angle
    // equals kAngleOffset.
    red.addCentredArc (pivot.x, pivot.y, (float) radius + 3.0f, (float) radius + 3.0f, 0.0f, 0.3578528f, 0.86044735f, true);
    g.setColour (kRed);
    g.strokePath (red, juce::PathStrokeType (5.0f));

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    for (int db : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        // Each mark sits at the amplitude 3 dB below its label, so the +3 mark is amplitude 1, the
        // same scale the needle uses.
        const double a = angleOf (std::pow (10.0, (db - 3) / 20.0));
        g.setColour (db > 0 ? kRed : kInk);
        g.drawLine (juce::Line<float> (onDial (pivot, radius, a), onDial (pivot, radius + 9.0, a)), 1.4f);
        // Only the two ends carry a sign; the other labels show the magnitude alone.
        const juce::String text = db == -20 ? "-20" : db == 3 ? "+3" : juce::String (std::abs (db));
        g.drawText (text, juce::Rectangle<float> (28.0f, 12.0f).withCentre (onDial (pivot, radius + 19.0, a)),
                    juce::Justification::centred, false);
    }

    g.setColour (kInk.withAlpha ((juce::uint8) 0xbf));
    static const char* const kCaptions[] { "GAIN REDUCTION", "OUTPUT  +4", "OUTPUT  +10" };
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // setMeterMode keeps meterMode in 0..2, so it indexes the three captions directly.
    g.drawText (kCaptions[meterMode], juce::Rectangle<float> (x, y + h - 37.0f, w, 14.0f), juce::Justification::centred,
                false);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("VU", juce::Rectangle<float> (pivot.x - 30.0f, y + h - 57.0f, 60.0f, 18.0f), juce::Justification::centred,
                false);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    const bool first = channel == 0;
    const char* letter = stereoMode == 2 ? (first ? "M" : "S") : (first ? "L" : "R");
    g.drawText (letter, juce::Rectangle<float> (x + 6.0f, y + 4.0f, 24.0f, 16.0f), juce::Justification::centredLeft, false);

    // Clamped again for drawing; the needle runs from 0.42 of the radius out to just past the
    // ticks' inner ends.
    const double a = angleOf (juce::jlimit (kNeedleLow, kNeedleHigh, position));
    g.setColour (kInk);
    g.drawLine (juce::Line<float> (onDial (pivot, 0.42 * radius, a), onDial (pivot, radius + 6.0, a)), 1.8f);
}
