/*
 * Runs a two-path stereo compressor that switches by crossfade between linked stereo, dual
 * left/right and mid/side modes. processBlock cuts each host block into segments, and run takes a
 * path through mid/side encoding, a latency-matched dry and key delay, the key filter, the engine,
 * parallel mix, level-match gain, key listen and decoding. On a mode change the standby path takes
 * the new mode and is seeded with cells carried from the active engine. It then runs on a copy of
 * the input through a wait and a crossfade before it becomes active. beginBlock must run before
 * each processBlock with the same sample count, and meters and histories reach the shared feed
 * through atomics.
 */
#include "oc/StereoComp.h"
#include "oc/math/Constants.h"
#include "oc/math/Ramp.h"

#include <algorithm>
#include <cmath>

#include "oc/calibration/KnobLaws.h"

namespace oc
{
namespace
{
// Fade and hop times in seconds, each turned into a sample count by samplesFor in prepare.
constexpr double kListenSeconds = 0.01;
constexpr double kMixSeconds = 0.05;
constexpr double kMatchFadeSeconds = 0.01;
constexpr double kHistorySeconds = 0.005;

using dsp::sanitise;

// A delay of `length` samples through a ring: out[i] is the ring's sample at
// pos, which the sanitised in[i] replaces, pos moving on by one. Done in
// stretches up to the ring's end, each a pair of plain loops that the
// compiler vectorises. Returns the new position.
int delayThroughRing (float* ring, int length, int pos, const float* in, float* out, int n) noexcept
{
    // Example: length 4, pos 3, n 3 copies one sample at index 3, wraps pos to 0, then copies two
    // at 0 and 1, and returns 2. A length of 0 would keep len at 0 and never end the loop, which
    // is why prepare keeps latency at least 1.
    for (int i = 0; i < n;)
    {
        const int len = std::min (n - i, length - pos);
        for (int k = 0; k < len; ++k)
            out[i + k] = ring[pos + k];
        for (int k = 0; k < len; ++k)
            ring[pos + k] = sanitise (in[i + k]);
        i += len;
        pos += len;
        if (pos == length)
            pos = 0;
    }
    return pos;
}

int samplesFor (double seconds, double fs) noexcept
{
    // Rounds to the nearest sample and never returns less than 1, so the steps derived from it
    // stay finite: 0.01 s at 48 kHz gives 480 and 0.005 s gives 240.
    return std::max (1, (int) std::lround (seconds * fs));
}

} // namespace

StereoComp::StereoComp () = default;

void StereoComp::prepare (double fs, int channels, int hostBlockSize)
{
    // The negated test also catches NaN, which fails fs > 0.0.
    if (! (fs > 0.0))
        fs = 48000.0;
    // Any count below 2 runs mono, and any count above 2 is handled as stereo.
    numChannels = channels < 2 ? 1 : 2;
    // processBlock never hands run more than blockSize samples, so scratch buffers of this size
    // are never overrun.
    blockSize = std::max (hostBlockSize, kMinBlock);

    // The template engine only supplies the latency and the curves that each path engine is
    // prepared with.
    templateEngine.prepare (fs, numChannels, nullptr);
    latency = std::max (templateEngine.latency, 1);

    modeSwitch.prepare (fs);
    // Each step is the reciprocal of a fade length in samples and is handed to rampTowards once
    // per sample. For example, 0.05 s at 48 kHz gives a mix step of 1/2400.
    listenStep = 1.0 / samplesFor (kListenSeconds, fs);
    mixStep = 1.0 / samplesFor (kMixSeconds, fs);
    matchStep = 1.0 / samplesFor (kMatchFadeSeconds, fs);
    feed.grHop = samplesFor (kHistorySeconds, fs);

    for (auto& p : paths)
        preparePath (p, fs);
    levelMatch.prepare (fs, feed);
    // Cleared so that the first beginBlock records a snapshot without restarting level-match
    // learning.
    previousValid = false;
    clear ();
}

void StereoComp::preparePath (Path& p, double fs)
{
    p.engine.prepare (fs, numChannels, &templateEngine.curves ());
    p.keyChain.prepare (fs);
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        // A ring of exactly latency samples returns each written sample latency samples later.
        p.dryRing[ch].assign ((size_t) latency, 0.0f);
        p.keyDelayRing[ch].assign ((size_t) latency, 0.0f);
        for (auto* b : { &p.dry[ch], &p.keyDelayed[ch], &p.keyFiltered[ch], &p.work[ch], &p.extWork[ch], &p.copy[ch] })
            b->assign ((size_t) blockSize, 0.0f);
    }
}

void StereoComp::setPathMode (Path& p, int mode) noexcept
{
    p.mode = mode;
    // Only stereo links the lanes, while dual and mid/side run them independently.
    p.engine.link = mode == stereo;
}

void StereoComp::clearPath (Path& p) noexcept
{
    p.engine.reset ();
    p.keyChain.set (settings.keyParams, false);
    p.keyChain.reset ();
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        std::fill (p.dryRing[ch].begin (), p.dryRing[ch].end (), 0.0f);
        std::fill (p.keyDelayRing[ch].begin (), p.keyDelayRing[ch].end (), 0.0f);
        for (auto* b : { &p.dry[ch], &p.keyDelayed[ch], &p.keyFiltered[ch], &p.work[ch], &p.extWork[ch], &p.copy[ch] })
            std::fill (b->begin (), b->end (), 0.0f);
    }
    p.dryPos = 0;
    p.keyPos = 0;
}

void StereoComp::setExternalKey (const float* key1, const float* key2) noexcept
{
    extKey[0] = key1;
    // A null key2 makes a mono key feed both channels. A null key1 turns the external key off,
    // because run tests only extKey[0].
    extKey[1] = key2 != nullptr ? key2 : key1;
    if (key1 == nullptr)
        extKey[1] = nullptr;
}

void StereoComp::setupEngine (RivuradEzer& e) noexcept
{
    // Lane 1 only runs in an unlinked engine, but is kept on knob set B
    // always, so that a path switched to Dual L/R or Mid/Side starts right.
    e.setPeakReduction (settings.reductionA, 0);
    e.knobs[0].makeup.target = makeupGain (settings.gainA);
    e.knobs[0].limitBlend.target = settings.limitA ? 1.0 : 0.0;
    e.setPeakReduction (settings.reductionB, 1);
    e.knobs[1].makeup.target = makeupGain (settings.gainB);
    e.knobs[1].limitBlend.target = settings.limitB ? 1.0 : 0.0;
    e.active.target = settings.active ? 1.0 : 0.0;
}

void StereoComp::apply () noexcept
{
    for (auto& p : paths)
        setupEngine (p.engine);
}

void StereoComp::clear () noexcept
{
    // Knob targets are set first, before clearPath resets each engine and key chain.
    apply ();
    for (auto& p : paths)
        clearPath (p);
    activePath = 0;
    // A mono instance always runs linked stereo, while stereo takes the requested mode clamped to
    // 0..2.
    const int mode = numChannels == 2 ? std::clamp (settings.requestedMode, 0, 2) : (int) stereo;
    for (auto& p : paths)
        setPathMode (p, mode);
    modeSwitch.reset ();
    learnA = learnB = false;
    srcA = srcB = -1;

    // Listen, mix and match weight jump straight to their goals after a clear, with no ramp.
    listen = settings.listenTarget;
    mix = std::clamp (settings.mixTarget, 0.0, 1.0);
    matchWeight = (settings.match && ! settings.active && levelMatch.learned) ? 1.0 : 0.0;
    levelMatch.restart ();

    grSamples = 0;
    grMax[0] = grMax[1] = 0.0f;
    levelSum[0] = levelSum[1] = 0.0;
}

void StereoComp::beginBlock (int n) noexcept
{
    // Settings are re-applied every block, but key chain parameters are only set again when they
    // differ.
    apply ();
    for (auto& p : paths)
        if (p.keyChain.params () != settings.keyParams)
            p.keyChain.set (settings.keyParams, true);
    levelSum[0] = levelSum[1] = 0.0;
    // publishMeters reports this count, so processBlock must be given the same n.
    levelCount = n;
    if (numChannels == 2)
        followMode ();

    // A snapshot of the settings whose change invalidates what level match has learned.
    const Previous now { settings.reductionA, settings.gainA, settings.reductionB, settings.gainB, settings.mixTarget,
                         settings.limitA, settings.limitB, settings.requestedMode, settings.keyParams, settings.active };
    if (previousValid)
    {
        // active is left out here: toggling bypass alone keeps the learned match, and engaging
        // only calls skipNext.
        const bool changed = now.reductionA != previous.reductionA || now.gainA != previous.gainA
                             || now.reductionB != previous.reductionB || now.gainB != previous.gainB
                             || now.mix != previous.mix || now.limitA != previous.limitA
                             || now.limitB != previous.limitB || now.mode != previous.mode
                             || now.key != previous.key;
        if (changed)
            levelMatch.restart ();
        if (settings.active && ! previous.active)
            levelMatch.skipNext ();
    }
    previous = now;
    previousValid = true;
}

void StereoComp::followMode () noexcept
{
    const int req = std::clamp (settings.requestedMode, 0, 2);
    // follow decides from the requested, active and standby modes whether a new switch begins, and
    // start runs only when it does.
    if (modeSwitch.follow (req, paths[activePath].mode, paths[1 - activePath].mode))
        start (req);
}

void StereoComp::start (int mode) noexcept
{
    // Mono never switches, because clear fixes it to stereo.
    if (numChannels < 2)
        return;
    Path& standby = paths[1 - activePath];
    // The standby is set and cleared before carryCells so that the cells are written into a
    // freshly reset engine, and only then does the wait begin.
    setPathMode (standby, std::clamp (mode, 0, 2));
    clearPath (standby);
    carryCells ();
    modeSwitch.startWait ();
}

const Cell& StereoComp::sourceCell (const Path& p, int index) noexcept
{
    // A source index of -1, used for a linked stereo source, reads cell 0.
    return p.engine.cell (index < 0 ? 0 : index);
}

void StereoComp::carryCells () noexcept
{
    const Path& old = paths[activePath];
    Path& nw = paths[1 - activePath];
    const int b = old.mode;
    // Lane B "reduces more" when it shows more gain reduction, i.e. a lower
    // gain, than lane A.
    const bool bMore = b != stereo && old.engine.lastGain[1] < old.engine.lastGain[0];
    const int more = bMore ? 1 : 0;

    // The knob set a source index uses: B for lane B, A otherwise.
    auto sameSet = [this] (int srcIndex, bool targetIsB) {
        // Only index 1 selects set B, so -1 and 0 both compare set A, and a cell is copied only
        // when reduction and limit match.
        const bool srcIsB = srcIndex == 1;
        const double r1 = srcIsB ? settings.reductionB : settings.reductionA;
        const bool l1 = srcIsB ? settings.limitB : settings.limitA;
        const double r2 = targetIsB ? settings.reductionB : settings.reductionA;
        const bool l2 = targetIsB ? settings.limitB : settings.limitA;
        return r1 == r2 && l1 == l2;
    };

    learnA = learnB = false;
    srcA = srcB = -1;
    // Example: an old dual path with lane 1 at gain 0.5 and lane 0 at 0.8 gives more = 1. A new
    // stereo path then seeds both cells from lane 1 if set B's reduction and limit equal set A's.
    if (nw.mode == stereo)
    {
        srcA = b == stereo ? -1 : more;
        if (sameSet (srcA, false))
        {
            const Cell& c = sourceCell (old, srcA);
            nw.engine.cell (0) = c;
            nw.engine.cell (1) = c;
        }
        else
        {
            // Otherwise the new cells start cleared and receive slow state from the source after
            // the wait, in finishWait.
            learnA = true;
        }
        return;
    }

    if (nw.mode == dual)
    {
        // Dual from dual keeps each lane on its own side, dual from mid/side copies the lane that
        // reduces more into both, and a stereo source gives -1, which reads cell 0.
        srcA = b == stereo ? -1 : (b == dual ? 0 : more);
        srcB = b == stereo ? -1 : (b == dual ? 1 : more);
    }
    else
    {
        // Mid/side gives the stronger lane to mid and the other to side.
        srcA = b == stereo ? -1 : more;
        srcB = b == stereo ? -1 : 1 - more;
    }

    // Lane 0 is compared against set A, and lane 1 in dual against set B.
    if (sameSet (srcA, false))
        nw.engine.cell (0) = sourceCell (old, srcA);
    else
        learnA = true;
    // The side lane never inherits a cell: it would reduce a signal that is
    // usually far quieter than the one that charged the cell.
    if (nw.mode == dual && sameSet (srcB, true))
        nw.engine.cell (1) = sourceCell (old, srcB);
    else
        learnB = true;
}

void StereoComp::transferSlowState (Cell& t, const Cell& s) noexcept
{
    // k is capped at 1, and a source u of about zero gives k = 0, which leaves the target
    // unchanged. Example: t.u 0.5 and s.u 2 give k 0.25, so t.v becomes at least 0.25 times s.v.
    const double k = s.u <= 1e-12 ? 0.0 : std::min (1.0, t.u / s.u);
    // Taking the max only raises the target, so state the cell built during the wait is never
    // lowered.
    t.v = std::max (t.v, k * s.v);
    t.excess = std::max (t.excess, k * s.excess);
    for (int i = 0; i < 3; ++i)
        t.trap[i] = std::max (t.trap[i], k * s.trap[i]);
}

void StereoComp::finishWait () noexcept
{
    // runSegment drives the standby path on the input throughout the wait, so these cells have
    // already charged before taking slow state from the old ones.
    const Path& old = paths[activePath];
    Path& nw = paths[1 - activePath];
    if (nw.mode == stereo)
    {
        if (learnA)
        {
            transferSlowState (nw.engine.cell (0), sourceCell (old, srcA));
            // Both cells of a linked engine are kept identical.
            nw.engine.cell (1) = nw.engine.cell (0);
        }
    }
    else
    {
        if (learnA)
            transferSlowState (nw.engine.cell (0), sourceCell (old, srcA));
        if (learnB)
            transferSlowState (nw.engine.cell (1), sourceCell (old, srcB));
    }
    learnA = learnB = false;
    modeSwitch.startCrossfade ();
}

void StereoComp::settleSwitch () noexcept
{
    // Loops until no event is due, so every event that falls at this point is handled before the
    // next segment.
    for (;;)
    {
        switch (modeSwitch.due ())
        {
            case ModeSwitch::Event::waitEnded:
                finishWait ();
                break;
            case ModeSwitch::Event::fadedIn:
                // The faded-in standby becomes active, and the old path becomes the standby.
                activePath = 1 - activePath;
                modeSwitch.finish ();
                break;
            case ModeSwitch::Event::fadedBack:
            {
                // After a fade back the active path stays, and a new switch starts if the request
                // still differs from its mode.
                modeSwitch.finish ();
                const int req = std::clamp (settings.requestedMode, 0, 2);
                if (req != paths[activePath].mode)
                    start (req);
                break;
            }
            case ModeSwitch::Event::none:
                return;
        }
    }
}

void StereoComp::processBlock (float* const* io, int n) noexcept
{
    int pos = 0;
    while (pos < n)
    {
        settleSwitch ();
        // Segments are capped by blockSize, by the samples left until the switch's next event so
        // that events land on segment edges, and by the rest of the current history hop.
        int len = std::min (n - pos, blockSize);
        if (modeSwitch.running ())
            len = std::min (len, modeSwitch.samplesToEvent ());
        const bool history = feed.grRingOn.load (std::memory_order_relaxed);
        if (history)
            len = std::min (len, feed.grHop - grSamples);
        // Taking at least one sample keeps the loop moving even when a cap comes out at zero.
        len = std::max (len, 1);
        // In mono both pointers name channel 0.
        float* seg[kMaxChannels] = { io[0] + pos, io[numChannels - 1] + pos };
        // pos becomes the offset into the external key buffers.
        runSegment (seg, len, pos);
        if (history)
            accumulateHistory (len);
        pos += len;
    }
    settleSwitch ();
    publishMeters ();
}

void StereoComp::publishMeters () noexcept
{
    // Mono reports channel 0's level on both meters.
    if (numChannels < 2)
        levelSum[1] = levelSum[0];
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        // Gain reduction reads 0 while bypassed, and levels go out as a sum together with the
        // count set in beginBlock.
        feed.grDb[(size_t) ch].store (settings.active ? (float) gainReductionDb (ch) : 0.0f, std::memory_order_relaxed);
        levelacc::add (feed.levelAcc[(size_t) ch], (float) levelSum[ch], (float) levelCount);
    }
}

void StereoComp::runSegment (float* const* io, int n, int offset) noexcept
{
    if (! modeSwitch.running ())
    {
        run (paths[activePath], io, n, offset, true);
        return;
    }

    Path& standby = paths[1 - activePath];
    // The standby works on a copy, so the active path still gets the untouched input in io.
    float* copy[kMaxChannels] = { standby.copy[0].data (), standby.copy[1].data () };
    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (io[ch], io[ch] + n, copy[ch]);
    run (standby, copy, n, offset, false);
    run (paths[activePath], io, n, offset, true);

    // While waiting, the standby output is discarded and only the countdown advances. During the
    // fade, the switch blends io with the standby output in copy.
    if (modeSwitch.current () == ModeSwitch::waiting)
        modeSwitch.advanceWait (n);
    else
        modeSwitch.crossfade (io, copy, numChannels, n);
    settleSwitch ();
}

void StereoComp::run (Path& path, float* const* io, int n, int offset, bool live) noexcept
{
    const int nch = numChannels;
    const bool ms = path.mode == midSide && nch == 2;
    const bool hasExt = extKey[0] != nullptr;

    // 1. Work channels: the buffer itself, or mid and side.
    float* w[kMaxChannels] = { io[0], io[nch - 1] };
    const float* ext[kMaxChannels] = { nullptr, nullptr };
    if (ms)
    {
        w[0] = path.work[0].data ();
        w[1] = path.work[1].data ();
        // Example: L 1.0 and R 0.2 give mid 0.6 and side 0.4, and step 12 turns them back into 1.0
        // and 0.2.
        for (int i = 0; i < n; ++i)
        {
            const float l = io[0][i], r = io[1][i];
            w[0][i] = 0.5f * (l + r);
            w[1][i] = 0.5f * (l - r);
        }
        if (hasExt)
        {
            // The external key is offset by the segment's place in the host block and encoded the
            // same way as the signal.
            const float* e0 = extKey[0] + offset;
            const float* e1 = extKey[1] + offset;
            for (int i = 0; i < n; ++i)
            {
                path.extWork[0][(size_t) i] = 0.5f * (e0[i] + e1[i]);
                path.extWork[1][(size_t) i] = 0.5f * (e0[i] - e1[i]);
            }
            ext[0] = path.extWork[0].data ();
            ext[1] = path.extWork[1].data ();
        }
    }
    else if (hasExt)
    {
        ext[0] = extKey[0] + offset;
        ext[1] = extKey[1] + offset;
    }

    // 2. Dry delay, matching the engines' latency.
    int pos = path.dryPos;
    // Each channel starts from the same dryPos and ends at the same place, so one returned pos
    // serves them all.
    for (int ch = 0; ch < nch; ++ch)
        pos = delayThroughRing (path.dryRing[ch].data (), latency, path.dryPos, w[ch], path.dry[ch].data (), n);
    path.dryPos = pos;

    // 3. Key chain.
    const bool filtered = path.keyChain.isActive ();
    float* kf[kMaxChannels] = { path.keyFiltered[0].data (), path.keyFiltered[1].data () };
    if (filtered)
        path.keyChain.process (w, hasExt ? ext : nullptr, kf, nch, n);

    // 4. Key delay: the listen signal lines up with the engines' output.
    pos = path.keyPos;
    for (int ch = 0; ch < nch; ++ch)
        pos = delayThroughRing (path.keyDelayRing[ch].data (), latency, path.keyPos, filtered ? kf[ch] : w[ch],
                                path.keyDelayed[ch].data (), n);
    path.keyPos = pos;

    // 5. Spectrum feed.
    if (live && feed.keyRingOn.load (std::memory_order_relaxed))
    {
        const float* a = filtered ? kf[0] : w[0];
        const float* b = filtered ? kf[nch - 1] : w[nch - 1];
        // Samples are stored relaxed and the position with release, so a reader that acquires the
        // position sees the samples. The mask needs kKeyRingSize to be a power of two.
        int rp = feed.keyRingPos.load (std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            feed.keyRing[rp].store (nch == 2 ? 0.5f * (sanitise (a[i]) + sanitise (b[i])) : sanitise (a[i]),
                                  std::memory_order_relaxed);
            rp = (rp + 1) & (kKeyRingSize - 1);
        }
        feed.keyRingPos.store (rp, std::memory_order_release);
    }

    // 6. Compression: linked, or left/right or mid/side as independent lanes.
    const float* key[kMaxChannels] = { kf[0], kf[1] };
    path.engine.process (w, n, filtered ? key : nullptr);

    // 7. Parallel mix against the delayed dry signal. The ramps are shared by
    // both paths: a standby path follows the same trajectory without
    // advancing it.
    const double mixGoal = std::clamp (settings.mixTarget, 0.0, 1.0);
    // The ramps are copied locally and only the live path stores them back after key listen, so a
    // standby run repeats the same ramp over the same segment.
    double m = mix;
    // With both values at 1 the wet signal passes unchanged. Example: m 0.25, dry 0.4 and wet 0.2
    // give 0.35.
    if (m < 1.0 || mixGoal < 1.0)
    {
        for (int i = 0; i < n; ++i)
        {
            rampTowards (m, mixGoal, mixStep);
            for (int ch = 0; ch < nch; ++ch)
            {
                const double d = path.dry[ch][(size_t) i];
                w[ch][i] = (float) (d + m * (w[ch][i] - d));
            }
        }
    }

    // 8. Level match learning.
    if (live && settings.match && settings.active && listen == 0.0 && settings.listenTarget == 0.0 && ! modeSwitch.running ())
    {
        // Reached only on the live path with matching on, the compressor engaged, listen and its
        // target both at 0, and no switch running. The factor passed is 2.0 in mid/side and 1.0
        // otherwise.
        const float* dry[kMaxChannels] = { path.dry[0].data (), path.dry[nch - 1].data () };
        levelMatch.learn (dry, w, nch, ms ? 2.0 : 1.0, n, feed);
    }

    // 9. Level match gain, heard while bypassed.
    const double matchGoal = (settings.match && ! settings.active && levelMatch.learned) ? 1.0 : 0.0;
    double mw = matchWeight;
    if (mw > 0.0 || matchGoal > 0.0)
    {
        // extra is the linear gain minus 1, so g moves from 1 to the full match gain as mw ramps.
        // For example, matchDb 6 gives extra of about 0.995, and at mw 0.5 a g of about 1.498.
        const double extra = std::pow (10.0, levelMatch.matchDb / 20.0) - 1.0;
        for (int i = 0; i < n; ++i)
        {
            rampTowards (mw, matchGoal, matchStep);
            const double g = 1.0 + extra * mw;
            for (int ch = 0; ch < nch; ++ch)
                w[ch][i] = (float) (w[ch][i] * g);
        }
    }

    // 10. Output level sums for the meters.
    if (live)
    {
        // The sums are taken after mix and match gain but before key listen, and in mid/side they
        // are of mid and side, not left and right.
        for (int ch = 0; ch < nch; ++ch)
        {
            // Four partial sums, so that the additions do not wait on each
            // other sample after sample.
            double s[4] = { 0.0, 0.0, 0.0, 0.0 };
            int i = 0;
            for (; i + 4 <= n; i += 4)
                for (int k = 0; k < 4; ++k)
                    s[k] += std::abs ((double) w[ch][i + k]);
            for (; i < n; ++i)
                s[0] += std::abs ((double) w[ch][i]);
            levelSum[ch] += (s[0] + s[1]) + (s[2] + s[3]);
        }
    }

    // 11. Key listen.
    double l = listen;
    // At l = 1 the output is replaced by the delayed key, and the loop is skipped while both l and
    // its target are 0.
    if (l > 0.0 || settings.listenTarget > 0.0)
    {
        for (int i = 0; i < n; ++i)
        {
            rampTowards (l, settings.listenTarget, listenStep);
            for (int ch = 0; ch < nch; ++ch)
            {
                const double k = path.keyDelayed[ch][(size_t) i];
                w[ch][i] = (float) (w[ch][i] + l * (k - w[ch][i]));
            }
        }
    }

    if (live)
    {
        mix = m;
        matchWeight = mw;
        listen = l;
    }

    // 12. Back to left and right.
    if (ms)
    {
        for (int i = 0; i < n; ++i)
        {
            const float mid = w[0][i], side = w[1][i];
            io[0][i] = mid + side;
            io[1][i] = mid - side;
        }
    }
}

double StereoComp::channelGain (int ch) const noexcept
{
    // Any channel above 0 reads lane 1.
    return paths[activePath].engine.lastGain[ch > 0 ? 1 : 0];
}

double StereoComp::gainReductionDb (int ch) const noexcept
{
    // The 1e-9 floor caps the reading at 180 dB, and a gain of 0.5 reads about 6.02 dB.
    return -20.0 * std::log10 (std::max (channelGain (ch), 1e-9));
}

void StereoComp::accumulateHistory (int n) noexcept
{
    // The reading is taken once per segment, at its end, and each hop keeps the largest.
    for (int ch = 0; ch < kMaxChannels; ++ch)
        grMax[ch] = std::max (grMax[ch], (float) gainReductionDb (ch));
    grSamples += n;
    if (grSamples >= feed.grHop)
    {
        const int count = feed.grRingCount.load (std::memory_order_relaxed);
        // The slot index and the increment are computed on unsigned values, and the release store
        // of the new count publishes the two values written before it.
        const unsigned idx = (unsigned) count % (unsigned) kGrRingSize;
        feed.grRing[idx][0].store (grMax[0], std::memory_order_relaxed);
        feed.grRing[idx][1].store (grMax[1], std::memory_order_relaxed);
        feed.grRingCount.store ((int) ((unsigned) count + 1u), std::memory_order_release);
        grSamples = 0;
        grMax[0] = grMax[1] = 0.0f;
    }
}
} // namespace oc
