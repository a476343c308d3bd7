/*
 * Copies the knobs into the compressor's settings. Amounts and mix are clamped to 0..1, switches
 * are read with on(), and choices are rounded and clamped. Frequencies, gains and Q pass through
 * unclamped into a fresh KeyParams that replaces the previous one as a whole.
 */
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this the key high-pass is off.
constexpr double kHighPassOffHz = 20.0;

// A choice index, rounded and clamped to 0..last.
int choice (double v, int last) noexcept
{
    // For example, 1.6 gives 2, -0.4 gives 0, and 7 with last 2 gives 2.
    return std::clamp ((int) std::lround (v), 0, last);
}

int slopeDb (int index) noexcept
{
    constexpr int kSlopes[] = { 6, 12, 24 };
    // Index 0, 1 or 2 gives 6, 12 or 24 dB per octave; any other index is clamped to the nearest
    // end.
    return kSlopes[std::clamp (index, 0, 2)];
}
} // namespace

void RivuradEzerProcessor::setKnobs (bool active) noexcept
{
    comp.settings.reductionA = std::clamp (knob (params::reduction).read(), 0.0, 1.0);
    comp.settings.gainA = std::clamp (knob (params::gain).read(), 0.0, 1.0);
    comp.settings.limitA = knob (params::mode).on();
    comp.settings.reductionB = std::clamp (knob (params::reduction2).read(), 0.0, 1.0);
    comp.settings.gainB = std::clamp (knob (params::gain2).read(), 0.0, 1.0);
    comp.settings.limitB = knob (params::mode2).on();
    comp.settings.requestedMode = choice (knob (params::stereo).read(), 2);

    oc::KeyParams k;
    const double hp = knob (params::scHz).read();
    // For example, 19.9 Hz gives 0 and turns the high-pass off, while 20 Hz and above pass
    // unchanged.
    k.hpHz = hp >= kHighPassOffHz ? hp : 0.0;
    k.hpSlope = slopeDb (choice (knob (params::scSlope).read(), 2));
    k.lsOn = knob (params::lsOn).on();
    k.bellOn = knob (params::bellOn).on();
    k.hsOn = knob (params::hsOn).on();
    k.lpOn = knob (params::lpOn).on();
    k.lsHz = knob (params::lsHz).read();
    k.bellHz = knob (params::bellHz).read();
    k.hsHz = knob (params::hsHz).read();
    k.lpHz = knob (params::lpHz).read();
    k.lsDb = knob (params::lsDb).read();
    k.bellDb = knob (params::bellDb).read();
    k.hsDb = knob (params::hsDb).read();
    k.bellQ = knob (params::bellQ).read();
    k.lpSlope = slopeDb (choice (knob (params::lpSlope).read(), 2));
    k.emphDb = knob (params::emph).read();
    k.extKey = knob (params::extKey).on();
    k.extDb = knob (params::extDb).read();
    comp.settings.keyParams = k;

    comp.settings.listenTarget = knob (params::listen).on() ? 1.0 : 0.0;
    comp.settings.mixTarget = std::clamp (knob (params::mix).read(), 0.0, 1.0);
    comp.settings.match = knob (params::match).on();
    // The active flag is stored with the knobs, so the compressor reads both from the same
    // settings.
    comp.settings.active = active;
}
