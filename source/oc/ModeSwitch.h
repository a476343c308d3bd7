#pragma once

namespace oc
{
// The timing of a stereo mode change between the compressor's two paths: the
// standby path, set up in the new mode, first runs silently for a wait (30 ms)
// so that its filters and cells settle, and is then crossfaded in over 20 ms
// with a smooth-step curve. A crossfade can turn back half way when the mode
// asked for changes again. The paths themselves belong to the caller, which
// asks what is due and acts on it.
class ModeSwitch
{
public:
    enum State { idle = 0, waiting = 1, crossfading = 2 };

    // What the caller has to do before it processes further.
    enum class Event
    {
        none,
        waitEnded,   // hand over the cells' slow state, then startCrossfade
        fadedIn,     // the standby is now the active path; then finish
        fadedBack    // the crossfade returned to the active path; then finish
    };

    // Sizes the wait and the crossfade for the rate fs and goes idle.
    void prepare (double fs) noexcept;
    // Idle, nothing pending.
    void reset () noexcept;

    // Follows the requested mode, given the modes of the active and the
    // standby path: cancels a wait that is no longer wanted and points a
    // running crossfade towards the path whose mode is asked for. Returns
    // whether a new switch is to start (the caller sets the standby up in the
    // requested mode and calls startWait).
    bool follow (int requested, int activeMode, int standbyMode) noexcept;

    void startWait () noexcept;
    void startCrossfade () noexcept;
    void finish () noexcept { state = idle; }

    bool running () const noexcept { return state != idle; }
    State current () const noexcept { return (State) state; }
    Event due () const noexcept;
    // Samples until the wait or the crossfade ends (0 when idle).
    int samplesToEvent () const noexcept;

    // n samples of the wait have passed.
    void advanceWait (int n) noexcept { waitLeft -= n; }
    // n samples of the crossfade: live (the active path's output, nch
    // channels) moves towards standby, sample by sample.
    void crossfade (float* const* live, const float* const* standby, int nch, int n) noexcept;

private:
    friend struct StereoCompInside;

    int state = idle;
    int waitLen = 1440;
    int waitLeft = 0;
    int fadeDir = 1;
    int fadeLen = 960;
    int fadeCount = 0;  // position = fadeCount / fadeLen
};
} // namespace oc
