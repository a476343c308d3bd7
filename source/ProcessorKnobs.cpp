#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Positions of the key parameters in keyRaw (host order).
enum KeyIndex
{
    kScHz, kScSlope, kEmph, kExtKey, kExtDb, kListen, kLsOn, kLsHz, kLsDb, kBellOn,
    kBellHz, kBellDb, kBellQ, kHsOn, kHsHz, kHsDb, kLpOn, kLpHz, kLpSlope
};

// Below this the key high-pass is off.
constexpr double kHighPassOffHz = 20.0;

// A raw value as the audio code uses it: a value that is not finite (written
// by a faulty host or a broken state) reads as the parameter's default.
double value (const std::atomic<float>* p, double fallback) noexcept
{
    const float v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? (double) v : fallback;
}

// Switches are on from 0.5; a non-finite value is below it, so off.
bool isOn (const std::atomic<float>* p) noexcept
{
    return p->load (std::memory_order_relaxed) >= 0.5f;
}

// A choice index, rounded and clamped to 0..last.
int choice (const std::atomic<float>* p, int fallback, int last) noexcept
{
    return std::clamp ((int) std::lround (value (p, fallback)), 0, last);
}

int slopeDb (int index) noexcept
{
    constexpr int kSlopes[] = { 6, 12, 24 };
    return kSlopes[std::clamp (index, 0, 2)];
}
} // namespace

void RivuradEzerProcessor::setKnobs (bool active) noexcept
{
    // The parameters' defaults serve as fallbacks for non-finite raw values.
    constexpr double kReductionDefault = 0.277466;
    constexpr double kGainDefault = 0.321869;

    comp.reductionA = std::clamp (value (raw.reduction, kReductionDefault), 0.0, 1.0);
    comp.gainA = std::clamp (value (raw.gain, kGainDefault), 0.0, 1.0);
    comp.limitA = isOn (raw.mode);
    comp.reductionB = std::clamp (value (raw.reduction2, kReductionDefault), 0.0, 1.0);
    comp.gainB = std::clamp (value (raw.gain2, kGainDefault), 0.0, 1.0);
    comp.limitB = isOn (raw.mode2);
    comp.requestedMode = choice (raw.stereo, 0, 2);

    oc::KeyParams k;
    const double hp = value (keyRaw[kScHz], 0.0);
    k.hpHz = hp >= kHighPassOffHz ? hp : 0.0;
    k.hpSlope = slopeDb (choice (keyRaw[kScSlope], 0, 2));
    k.lsOn = isOn (keyRaw[kLsOn]);
    k.bellOn = isOn (keyRaw[kBellOn]);
    k.hsOn = isOn (keyRaw[kHsOn]);
    k.lpOn = isOn (keyRaw[kLpOn]);
    k.lsHz = value (keyRaw[kLsHz], 100.0);
    k.bellHz = value (keyRaw[kBellHz], 1000.0);
    k.hsHz = value (keyRaw[kHsHz], 5000.0);
    k.lpHz = value (keyRaw[kLpHz], 10000.0);
    k.lsDb = value (keyRaw[kLsDb], 0.0);
    k.bellDb = value (keyRaw[kBellDb], 0.0);
    k.hsDb = value (keyRaw[kHsDb], 0.0);
    k.bellQ = value (keyRaw[kBellQ], 1.0);
    k.lpSlope = slopeDb (choice (keyRaw[kLpSlope], 1, 2));
    k.emphDb = value (keyRaw[kEmph], 0.0);
    k.extKey = isOn (keyRaw[kExtKey]);
    k.extDb = value (keyRaw[kExtDb], 0.0);
    comp.keyParams = k;

    comp.listenTarget = isOn (keyRaw[kListen]) ? 1.0 : 0.0;
    comp.mixTarget = std::clamp (value (raw.mix, 1.0), 0.0, 1.0);
    comp.match = isOn (raw.match);
    comp.active = active;
}
