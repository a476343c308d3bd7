#include "plugin/Snapshot.h"

#include <algorithm>
#include <cmath>

namespace params
{
namespace
{
// Below this the key high-pass is off.
constexpr double kHighPassOffHz = 20.0;

// The row's value, or its default when the stored one is not finite.
double plain (const Values& v, Index i) noexcept
{
    const float x = v[(size_t) i];
    return std::isfinite (x) ? (double) x : (double) at (i).def;
}

// A knob kept inside its range.
double within (const Values& v, Index i) noexcept
{
    return std::clamp (plain (v, i), (double) at (i).min, (double) at (i).max);
}

bool on (const Values& v, Index i) noexcept
{
    return plain (v, i) >= 0.5;
}

int index (const Values& v, Index i) noexcept
{
    return (int) std::clamp (std::round (plain (v, i)), 0.0, (double) lastChoice (at (i)));
}

// The slope choices: 6, 12 or 24 dB per octave.
int slopeDb (const Values& v, Index i) noexcept
{
    constexpr int kSlopes[] = { 6, 12, 24 };
    static_assert (lastChoice (at (scSlope)) == 2 && lastChoice (at (lpSlope)) == 2, "three slopes");
    return kSlopes[index (v, i)];
}
} // namespace

oc::KeyParams keyParams (const Values& v) noexcept
{
    oc::KeyParams k;
    const double hp = plain (v, scHz);
    k.hpHz = hp >= kHighPassOffHz ? hp : 0.0;
    k.hpSlope = slopeDb (v, scSlope);
    k.lsOn = on (v, lsOn);
    k.bellOn = on (v, bellOn);
    k.hsOn = on (v, hsOn);
    k.lpOn = on (v, lpOn);
    k.lsHz = plain (v, lsHz);
    k.bellHz = plain (v, bellHz);
    k.hsHz = plain (v, hsHz);
    k.lpHz = plain (v, lpHz);
    k.lsDb = plain (v, lsDb);
    k.bellDb = plain (v, bellDb);
    k.hsDb = plain (v, hsDb);
    k.bellQ = plain (v, bellQ);
    k.lpSlope = slopeDb (v, lpSlope);
    k.emphDb = plain (v, emph);
    k.extKey = on (v, extKey);
    k.extDb = plain (v, extDb);
    return k;
}

tessel::Setting equaliser (const Values& v) noexcept
{
    tessel::Setting s;
    s.hf = index (v, tsHf);
    s.mid = index (v, tsMid);
    s.lf = index (v, tsLf);
    s.hiQ = on (v, tsHiQ) ? 1 : 0;
    s.hfGain = within (v, tsHfGain);
    s.midGain = within (v, tsMidGain);
    s.lfGain = within (v, tsLfGain);
    s.hp = index (v, tsHp);
    s.lp = index (v, tsLp);
    s.eqIn = on (v, tsEqIn);
    if (! on (v, tsFiltIn))
    {
        // The filter section switched out: the neutral setting's filters.
        const tessel::Setting neutral;
        s.hp = neutral.hp;
        s.lp = neutral.lp;
    }
    return s;
}

Snapshot decode (const Values& v, bool active) noexcept
{
    Snapshot s;
    auto& c = s.compressor;
    c.reductionA = within (v, reduction);
    c.gainA = within (v, gain);
    c.limitA = on (v, mode);   // "Limit"
    c.reductionB = within (v, reduction2);
    c.gainB = within (v, gain2);
    c.limitB = on (v, mode2);
    c.requestedMode = index (v, stereo);
    c.keyParams = keyParams (v);
    c.listenTarget = on (v, listen) ? 1.0 : 0.0;
    c.mixTarget = within (v, mix);
    c.match = on (v, match);
    c.active = active;

    auto& e = s.equaliser;
    e.setting = equaliser (v);
    // The stage's own switch reads a value that is not finite as off, unlike
    // the other switches, which read it as their default.
    e.on = active && v[(size_t) tsOn] >= 0.5f;
    e.inverted = on (v, tsPhase);
    return s;
}
} // namespace params
