/*
 * Implements the wait and crossfade timers declared in the header as a three-state machine. The
 * caller polls due and samplesToEvent, then advances the wait or runs crossfade in chunks no
 * longer than samplesToEvent. When an event comes up, it calls startCrossfade or finish.
 */
#include "oc/ModeSwitch.h"

#include <algorithm>
#include <cmath>

namespace oc
{
namespace
{
constexpr double kWaitSeconds = 0.03;
constexpr double kFadeSeconds = 0.02;
} // namespace

void ModeSwitch::prepare (double fs) noexcept
{
    waitLen = (int) std::lround (kWaitSeconds * fs);
    // At 48 kHz the wait is 1440 samples and the fade 960. The fade is kept at one sample or more
    // because crossfade divides by it.
    fadeLen = std::max (1, (int) std::lround (kFadeSeconds * fs));
    reset ();
}

void ModeSwitch::reset () noexcept
{
    state = idle;
    waitLeft = 0;
    fadeCount = 0;
    fadeDir = 1;
}

bool ModeSwitch::follow (int requested, int activeMode, int standbyMode) noexcept
{
    if (state == idle)
        return requested != activeMode;
    if (state == waiting)
    {
        if (requested == activeMode)
        {
            state = idle;
            return false;
        }
        // A request for neither path's mode asks to start over with the standby set up anew; a
        // request for the standby's mode lets the wait continue.
        return requested != standbyMode;
    }
    fadeDir = requested == standbyMode ? 1 : -1;
    return false;
}

void ModeSwitch::startWait () noexcept
{
    state = waiting;
    waitLeft = waitLen;
    fadeDir = 1;
    fadeCount = 0;
}

void ModeSwitch::startCrossfade () noexcept
{
    state = crossfading;
    fadeCount = 0;
    fadeDir = 1;
}

ModeSwitch::Event ModeSwitch::due () const noexcept
{
    if (state == waiting && waitLeft <= 0)
        return Event::waitEnded;
    if (state == crossfading && fadeDir > 0 && fadeCount >= fadeLen)
        return Event::fadedIn;
    if (state == crossfading && fadeDir < 0 && fadeCount <= 0)
        return Event::fadedBack;
    return Event::none;
}

int ModeSwitch::samplesToEvent () const noexcept
{
    if (state == waiting)
        return std::max (waitLeft, 0);
    if (state == crossfading)
        return fadeDir > 0 ? fadeLen - fadeCount : fadeCount;
    return 0;
}

void ModeSwitch::crossfade (float* const* live, const float* const* standby, int nch, int n) noexcept
{
    const double inv = 1.0 / fadeLen;
    for (int i = 0; i < n; ++i)
    {
        fadeCount = std::clamp (fadeCount + fadeDir, 0, fadeLen);
        const double w = fadeCount * inv;
        // Smooth-step 3w^2 - 2w^3 gives s = 0.5 at w = 0.5 and has zero slope at both ends.
        // fadeCount moves first, so a fade in already starts at w = 1 / fadeLen.
        const double s = w * w * (3.0 - 2.0 * w);
        for (int ch = 0; ch < nch; ++ch)
            live[ch][i] = (float) (live[ch][i] + s * ((double) standby[ch][i] - live[ch][i]));
    }
}
} // namespace oc
