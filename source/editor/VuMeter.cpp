// The two VU meters: needle ballistics, integrated in steps of at most 1 ms
// so that the needle does not depend on how regularly the timer fires, and
// the meter face drawn over the cream window of the background picture.
#include "editor/Panel.h"

#include "editor/Palette.h"

#include <cmath>

using namespace palette;

namespace
{
constexpr double kSpring = 172.29187599999997;   // 13.126^2 per s^2
constexpr double kDamping = 21.019976399999997;  // 2 * 0.8007 * 13.126 per s
constexpr double kNeedleLow = -0.02, kNeedleHigh = 1.06;
constexpr double kAverageToRms = 1.1107;
constexpr double kAngleScale = 1.720894694328308, kAngleOffset = 0.860447347164154;

// The needle angle of a linear amplitude (1 is the +3 mark).
double angleOf (double amplitude)
{
    return amplitude * kAngleScale - kAngleOffset;
}

juce::Point<float> onDial (juce::Point<float> pivot, double radius, double angle)
{
    return { pivot.x + (float) (radius * std::sin (angle)), pivot.y - (float) (radius * std::cos (angle)) };
}
} // namespace

void RivuradEzerPanel::stepNeedles (double dt)
{
    // Splits dt into steps of at most 1 ms; for example, dt = 0.0167 gives 17 steps of about 0.98
    // ms, and dt = 0 gives one step that moves nothing.
    const int steps = std::max (1, (int) std::ceil (dt / 0.001));
    const double h = dt / steps;
    auto& feed = processor.meters();
    for (size_t u = 0; u < units.size(); ++u)
    {
        auto& unit = units[u];
        const auto taken = levelacc::take (feed.levelAcc[u]);
        // With no new samples, or a non-finite sum, the unit keeps its previous level.
        if (taken.count > 0.0f && std::isfinite (taken.sum))
            unit.level = (double) taken.sum / (double) taken.count;

        double target = 0.0;
        // Mode 0 shows gain reduction: 0 dB points at the 0 mark (amplitude 0.708) and 7 dB at the
        // -7 mark (10^-0.5 = 0.316).
        if (meterMode == 0)
        {
            target = std::pow (10.0, (-3.0 - (double) feed.gainReduction ((int) u)) / 20.0);
        }
        else
        {
            const double rms = unit.level * kAverageToRms;
            // Modes 1 and 2 put an RMS of -18 or -12 dBFS at 0 VU; for example, in mode 1 an RMS
            // of -18 dBFS gives 10^(-3/20) = 0.708, the 0 mark.
            const double reference = meterMode == 1 ? -18.0 : -12.0;
            // Silence leaves the target at 0 (the needle rests at its low stop) and keeps log10
            // away from zero.
            if (rms > 1.0e-9)
                target = std::pow (10.0, (20.0 * std::log10 (rms) - reference - 3.0) / 20.0);
        }

        for (int i = 0; i < steps; ++i)
        {
            // Semi-implicit Euler: velocity is updated first, and the new velocity then moves the
            // needle, which is a damped spring toward the target.
            unit.needleVelocity += h * ((target - unit.needle) * kSpring - kDamping * unit.needleVelocity);
            unit.needle += h * unit.needleVelocity;
            // At a stop the needle is pinned and any velocity pushing further into the stop is
            // dropped, so it neither bounces nor stays stuck there.
            if (unit.needle < kNeedleLow)
            {
                unit.needle = kNeedleLow;
                unit.needleVelocity = std::max (unit.needleVelocity, 0.0);
            }
            else if (unit.needle > kNeedleHigh)
            {
                unit.needle = kNeedleHigh;
                unit.needleVelocity = std::min (unit.needleVelocity, 0.0);
            }
        }
    }
}

void RivuradEzerPanel::paintVu (juce::Graphics& g, const Unit& unit, int index) const
{
    const auto area = unit.vuArea.toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (unit.vuArea);

    // The pivot lies below the face, at 1.32 times its height, so the clip shows only the upper
    // part of the dial.
    const juce::Point<float> pivot { x + w / 2.0f, y + 1.32f * h };
    const double radius = 1.02 * h;

    juce::Path arc;
    // The black arc runs from the -20 mark (angleOf(0.0708) = -0.7386 rad) to the 0 mark
    // (angleOf(0.708) = 0.3579 rad).
    arc.addCentredArc (pivot.x, pivot.y, (float) radius, (float) radius, 0.0f, -0.73861736f, 0.3578528f, true);
    g.setColour (kInk);
    g.strokePath (arc, juce::PathStrokeType (1.6f));

    juce::Path red;
    // The red arc lies 3 px outside the black one and runs from the 0 mark to +3, where angleOf(1)
    // = 0.8604 rad; kAngleOffset is half of kAngleScale, so amplitude 0.5 points straight up.
    red.addCentredArc (pivot.x, pivot.y, (float) radius + 3.0f, (float) radius + 3.0f, 0.0f, 0.3578528f, 0.86044735f, true);
    g.setColour (kRed);
    g.strokePath (red, juce::PathStrokeType (5.0f));

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    for (int db : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        // Each mark sits at amplitude 10^((db - 3) / 20), so +3 dB falls on amplitude 1, the top
        // of the scale.
        const double a = angleOf (std::pow (10.0, (db - 3) / 20.0));
        g.setColour (db > 0 ? kRed : kInk);
        g.drawLine (juce::Line<float> (onDial (pivot, radius, a), onDial (pivot, radius + 9.0, a)), 1.4f);
        // Only -20 and +3 carry a sign; the other marks show their magnitude, so -7 reads "7".
        const juce::String text = db == -20 ? "-20" : db == 3 ? "+3" : juce::String (std::abs (db));
        g.drawText (text, juce::Rectangle<float> (28.0f, 12.0f).withCentre (onDial (pivot, radius + 19.0, a)),
                    juce::Justification::centred, false);
    }

    g.setColour (kInk.withAlpha ((juce::uint8) 0xbf));
    static const char* const kCaptions[] { "GAIN REDUCTION", "OUTPUT  +4", "OUTPUT  +10" };
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // jlimit keeps the caption index within 0 to 2 whatever meterMode holds.
    g.drawText (kCaptions[juce::jlimit (0, 2, meterMode)], juce::Rectangle<float> (x, y + h - 37.0f, w, 14.0f),
                juce::Justification::centred, false);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("VU", juce::Rectangle<float> (pivot.x - 30.0f, y + h - 57.0f, 60.0f, 18.0f), juce::Justification::centred,
                false);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    const bool first = index == 0;
    // Stereo mode 2 labels the meters M and S; any other mode labels them L and R.
    const char* letter = stereoMode == 2 ? (first ? "M" : "S") : (first ? "L" : "R");
    g.drawText (letter, juce::Rectangle<float> (x + 6.0f, y + 4.0f, 24.0f, 16.0f), juce::Justification::centredLeft, false);

    // The needle value is clamped again for drawing, so the needle never goes past the ends of the
    // scale.
    const double a = angleOf (juce::jlimit (kNeedleLow, kNeedleHigh, unit.needle));
    g.setColour (kInk);
    // The needle is drawn from 0.42 of the radius to 6 px beyond the arc, so the part near the
    // pivot is left out.
    g.drawLine (juce::Line<float> (onDial (pivot, 0.42 * radius, a), onDial (pivot, radius + 6.0, a)), 1.8f);
}
