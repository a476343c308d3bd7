/*
 * Copies the host's parameters into the compressor's fields, clamping levels to 0..1, rounding
 * choice parameters to whole indices and turning slope choices into dB per octave. The key
 * filter's settings are gathered in a local KeyParams and given to comp in one assignment. Nothing
 * else is stored here.
 */
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Positions of the key parameters in keyRaw (host order).
enum KeyIndex
{
    // Nineteen positions, kScHz = 0 to kLpSlope = 18; keyRaw must hold its entries in this same
    // order, or each setting reads a neighbour's value.
    kScHz, kScSlope, kEmph, kExtKey, kExtDb, kListen, kLsOn, kLsHz, kLsDb, kBellOn,
    kBellHz, kBellDb, kBellQ, kHsOn, kHsHz, kHsDb, kLpOn, kLpHz, kLpSlope
};

// Below this the key high-pass is off.
constexpr double kHighPassOffHz = 20.0;

// A choice index, rounded and clamped to 0..last.
int choice (double v, int last) noexcept
{
    // Examples: 1.6 gives 2; 3.4 with last = 2 gives 2; -0.7 rounds to -1 and gives 0.
    return std::clamp ((int) std::lround (v), 0, last);
}

int slopeDb (int index) noexcept
{
    // An index outside 0..2 takes the nearest end, so 5 gives 24 and -1 gives 6.
    constexpr int kSlopes[] = { 6, 12, 24 };
    return kSlopes[std::clamp (index, 0, 2)];
}
} // namespace

void RivuradEzerProcessor::setKnobs (bool active) noexcept
{
    comp.reductionA = std::clamp (raw.reduction.read(), 0.0, 1.0);
    comp.gainA = std::clamp (raw.gain.read(), 0.0, 1.0);
    comp.limitA = raw.mode.on();
    comp.reductionB = std::clamp (raw.reduction2.read(), 0.0, 1.0);
    comp.gainB = std::clamp (raw.gain2.read(), 0.0, 1.0);
    comp.limitB = raw.mode2.on();
    comp.requestedMode = choice (raw.stereo.read(), 2);

    oc::KeyParams k;
    const double hp = keyRaw[kScHz].read();
    // A setting of 15 Hz gives 0, the high-pass off; 120 Hz is passed on as it is.
    k.hpHz = hp >= kHighPassOffHz ? hp : 0.0;
    k.hpSlope = slopeDb (choice (keyRaw[kScSlope].read(), 2));
    k.lsOn = keyRaw[kLsOn].on();
    k.bellOn = keyRaw[kBellOn].on();
    k.hsOn = keyRaw[kHsOn].on();
    k.lpOn = keyRaw[kLpOn].on();
    k.lsHz = keyRaw[kLsHz].read();
    k.bellHz = keyRaw[kBellHz].read();
    k.hsHz = keyRaw[kHsHz].read();
    k.lpHz = keyRaw[kLpHz].read();
    k.lsDb = keyRaw[kLsDb].read();
    k.bellDb = keyRaw[kBellDb].read();
    k.hsDb = keyRaw[kHsDb].read();
    k.bellQ = keyRaw[kBellQ].read();
    k.lpSlope = slopeDb (choice (keyRaw[kLpSlope].read(), 2));
    k.emphDb = keyRaw[kEmph].read();
    k.extKey = keyRaw[kExtKey].on();
    k.extDb = keyRaw[kExtDb].read();
    comp.keyParams = k;

    comp.listenTarget = keyRaw[kListen].on() ? 1.0 : 0.0;
    comp.mixTarget = std::clamp (raw.mix.read(), 0.0, 1.0);
    comp.match = raw.match.on();
    // active is stored as given, with no check against bypass here.
    comp.active = active;
}
