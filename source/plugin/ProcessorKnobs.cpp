#include "plugin/KeyParamIds.h"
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
    return std::clamp ((int) std::lround (v), 0, last);
}

int slopeDb (int index) noexcept
{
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
    const double hp = keyRaw[keyparams::scHz].read();
    k.hpHz = hp >= kHighPassOffHz ? hp : 0.0;
    k.hpSlope = slopeDb (choice (keyRaw[keyparams::scSlope].read(), 2));
    k.lsOn = keyRaw[keyparams::lsOn].on();
    k.bellOn = keyRaw[keyparams::bellOn].on();
    k.hsOn = keyRaw[keyparams::hsOn].on();
    k.lpOn = keyRaw[keyparams::lpOn].on();
    k.lsHz = keyRaw[keyparams::lsHz].read();
    k.bellHz = keyRaw[keyparams::bellHz].read();
    k.hsHz = keyRaw[keyparams::hsHz].read();
    k.lpHz = keyRaw[keyparams::lpHz].read();
    k.lsDb = keyRaw[keyparams::lsDb].read();
    k.bellDb = keyRaw[keyparams::bellDb].read();
    k.hsDb = keyRaw[keyparams::hsDb].read();
    k.bellQ = keyRaw[keyparams::bellQ].read();
    k.lpSlope = slopeDb (choice (keyRaw[keyparams::lpSlope].read(), 2));
    k.emphDb = keyRaw[keyparams::emph].read();
    k.extKey = keyRaw[keyparams::extKey].on();
    k.extDb = keyRaw[keyparams::extDb].read();
    comp.keyParams = k;

    comp.listenTarget = keyRaw[keyparams::listen].on() ? 1.0 : 0.0;
    comp.mixTarget = std::clamp (raw.mix.read(), 0.0, 1.0);
    comp.match = raw.match.on();
    comp.active = active;
}
