/*
 * Runs the equaliser's filter engine in place on the host's audio and fades it in and out.
 * process() records the input in a ring, cuts the block into kSubBlock pieces, has drive() run the
 * engine over the samples still heard, and has mix() blend dry and wet with raised-cosine on/off
 * and cosine polarity ramps. After a reset, warmUp() feeds the engine a past extrapolated
 * backwards from the first samples. On waking from rest, replayPast() feeds it the recorded ring
 * instead. On the message thread, design requests pass to the predesign cache only while no state
 * is loading and process() has not stamped lastAudioMs within kIdleMs.
 */
#include "tessel/stage/TesselStage.h"

#include "dsp/Constants.h"
#include "dsp/Sanitise.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
using dsp::kPi;
using dsp::sanitise;

// Fade length: llround(0.02 * 48000) gives 960 samples at 48 kHz.
constexpr double kFadeSec = 0.02;
// A first sub-block shorter than this tells too little to extrapolate from.
constexpr int kMinWarmSamples = 16;
// Caps the predictor order and sizes the fixed coefficient arrays in makePreroll.
constexpr int kMaxOrder = 32;
// The oldest samples of a synthetic past, which rise from near zero so the engine does not start
// on a step.
constexpr int kPrerollTaper = 256;
} // namespace

TesselStage::TesselStage() = default;

double TesselStage::nowMs() noexcept
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

tessel::Setting TesselStage::engineTarget (tessel::Setting s) noexcept
{
    // With the section switched out, the shelves and bell are zeroed, and the engine targets only
    // what remains.
    if (! s.eqIn)
        s.lf = s.hf = s.mid = 0;
    return s;
}

//==============================================================================
void TesselStage::prepare (double fs, int numChannels, const Controls& controls)
{
    if (engine == nullptr)
        engine = std::make_unique<tessel::Engine>();
    channels = numChannels < 2 ? 1 : 2;
    predesign.prepare (fs);
    // Until process() stamps a real time, the stage reads as idle, so design requests go through.
    lastAudioMs.store (kLongAgoMs);
    engine->predesign = &predesign;
    engine->prepare (fs, channels, engineTarget (controls.setting));

    for (int c = 0; c < 2; ++c)
    {
        dry[c].assign (kSubBlock, 0.0f);
        wet[c].assign (kSubBlock, 0.0f);
        preroll[c].assign (kPreroll, 0.0f);
    }
    burgF.assign (kSubBlock, 0.0);
    burgB.assign (kSubBlock, 0.0);
    burgSeq.assign (kSubBlock + kPreroll, 0.0);

    // Both fades use the same length. The floor of 1 keeps the divisions in mix() away from zero
    // at any rate.
    onLen = polLen = (int) std::max<long long> (std::llround (kFadeSec * fs), 1);
    onPos = 0;
    isOn = false;
    resting = false;
    // Doubling from kPreroll keeps pastLen a power of two, for the masks, and a whole number of
    // prerolls, for replayPast. At 48 kHz, 0.15 s is 7200 samples, so 4096 becomes 8192.
    pastLen = kPreroll;
    while (pastLen < kPastSec * fs)
        pastLen *= 2;
    for (auto& p : past)
        p.assign ((size_t) pastLen, 0.0f);
    pastAt = 0;
    polarity = controls.inverted;
    // The polarity fade starts at its target, so the first block has no polarity ramp.
    polPos = polarity ? polLen : 0;
}

//==============================================================================
void TesselStage::process (float* const* io, int numChannels, int n, const Controls& controls, bool running, bool reset) noexcept
{
    if (n <= 0 || engine == nullptr)
        return;
    // Read by wantsSetting and requestIfIdle, which hold design requests off for kIdleMs after any
    // block.
    lastAudioMs.store (nowMs(), std::memory_order_release);
    isOn = controls.on;
    polarity = controls.inverted;
    const int nc = std::min (channels, numChannels);
    engine->target = engineTarget (controls.setting);

    // On the first block or a reset, both fades jump to their targets with no ramp.
    if (! running || reset)
    {
        onPos = isOn ? onLen : 0;
        polPos = polarity ? polLen : 0;
    }
    if (running && reset)
    {
        engine->reset();
        clearPast();    // the input's past ends here
        // The warm-up sees at most kSubBlock samples, the size of the dry scratch and the Burg
        // buffers.
        if (isOn && n >= kMinWarmSamples)
            warmUp (io, nc, std::min (n, kSubBlock));
    }

    // Switched out, the engine runs only while the fade-out is still heard
    // (its first onPos samples) and then rests: its filters, histories and
    // designs stand still and the host's samples pass untouched. Switched in
    // again, it first replays the input's last pastLen samples, so its
    // filters hold what they would have held had it run all along (their
    // memory is far shorter), and fades in. Resting and waking fall on the
    // same samples whatever the host's blocks.
    if (running && ! reset && isOn && resting)
        replayPast();
    // The ring records every block, resting or not, so a later wake has the latest input to
    // replay.
    resting = false;
    remember (io, nc, n);
    // Switched out, only the first onPos samples still carry wet signal. For example, with onPos =
    // 300 and n = 512, the engine runs 300 samples while mix() ramps onPos to 0.
    const int heard = isOn ? n : std::min (n, onPos);
    if (heard == 0)
    {
        // The engine does not run, but a polarity ramp still pending falls through to mix(). There
        // g is 0, so the output stays dry while polPos steps to its target, and a later block can
        // then return here.
        resting = true;
        if (polPos == (polarity ? polLen : 0))
            return;    // fully off: the host's samples pass untouched
    }

    float* w[2] = { wet[0].data(), wet[1].data() };
    for (int offset = 0; offset < n; offset += kSubBlock)
    {
        const int len = std::min (kSubBlock, n - offset);
        for (int c = 0; c < 2; ++c)
        {
            if (c < nc)
            {
                const float* in = io[c] + offset;
                for (int i = 0; i < len; ++i)
                    dry[c][(size_t) i] = wet[c][(size_t) i] = sanitise (in[i]);
            }
            else
                std::fill (wet[c].begin(), wet[c].begin() + len, 0.0f);
        }
        // This sub-block's share of heard: heard = 1500 gives 1024, then 476.
        const int driven = std::clamp (heard - offset, 0, len);
        if (driven > 0)
            drive (w, driven);
        mix (io, nc, offset, len);
    }
}

void TesselStage::clearPast() noexcept
{
    for (auto& p : past)
        std::fill (p.begin(), p.end(), 0.0f);
    pastAt = 0;
}

void TesselStage::remember (const float* const* io, int numChannels, int n) noexcept
{
    // Only the last pastLen samples count.
    const int from = std::max (0, n - pastLen);
    for (int c = 0; c < 2; ++c)
    {
        int at = pastAt;
        float* ring = past[c].data();
        for (int i = from; i < n; ++i)
        {
            // A channel the host lacks is recorded as silence.
            ring[at] = c < numChannels ? sanitise (io[c][i]) : 0.0f;
            at = (at + 1) & (pastLen - 1);
        }
    }
    // pastAt advances by the count written, so it again marks the oldest sample, the next to be
    // overwritten.
    pastAt = (pastAt + (n - from)) & (pastLen - 1);
}

void TesselStage::replayPast() noexcept
{
    // The replay runs from the oldest sample to the newest, ending just before the current block's
    // input, since process() calls this before remember().
    for (int done = 0; done < pastLen; done += kPreroll)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float* ring = past[c].data();
            float* out = preroll[c].data();
            for (int i = 0; i < kPreroll; ++i)
                out[i] = ring[(pastAt + done + i) & (pastLen - 1)];
        }
        runPreroll();
    }
}

void TesselStage::runPreroll() noexcept
{
    float* p[2] = { preroll[0].data(), preroll[1].data() };
    // Preroll output is never heard, so design work is held back for the real audio that follows.
    engine->noDesignWork = true;
    drive (p, kPreroll);
    engine->noDesignWork = false;
}

void TesselStage::drive (float* const* buf, int n) noexcept
{
    auto& e = *engine;
    // Each stretch is at most Engine::kMaxAhead samples, and the fixed filters run over it before
    // the hop-paced part does.
    for (int from = 0; from < n; from += tessel::Engine::kMaxAhead)
    {
        // The fixed filters first, over the whole stretch: the hop ticks do
        // not touch them.
        const int end = std::min (n, from + tessel::Engine::kMaxAhead);
        const float* stretch[2] = { buf[0] + from, buf[1] + from };
        e.runFixed (stretch, end - from);
        for (int j = from; j < end;)
        {
            // into is how far histPos lies past the last hop boundary. With hop = 64 and histPos =
            // 100, into is 36, no tick happens, and this run stops 28 samples later at the
            // boundary.
            const int into = (int) (e.histPos % e.hop);
            if (into == 0)
                e.hopTick();
            const int len = std::min (end - j, e.hop - into);
            e.run (buf, j, len);
            j += len;
        }
    }
}

void TesselStage::mix (float* const* io, int numChannels, int offset, int n) noexcept
{
    const int onTarget = isOn ? onLen : 0;
    const int polTarget = polarity ? polLen : 0;
    // The fast paths cover settled fades: fully off leaves io alone, and on with normal polarity
    // copies wet. Settled inversion still takes the loop, where g = 1 and p = -1 give -wet.
    if (onPos == onTarget && polPos == polTarget)
    {
        if (onPos == 0)
            return;   // fully off: the host's samples pass untouched
        if (polPos == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                std::copy (wet[c].begin(), wet[c].begin() + n, io[c] + offset);
            return;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        // g rises from 0 to 1 along a half cosine, and p goes from +1 to -1. Halfway through the
        // on fade with normal polarity, the output is half dry and half wet.
        const double g = 0.5 - 0.5 * std::cos (kPi * (double) onPos / (double) onLen);
        const double p = std::cos (kPi * (double) polPos / (double) polLen);
        for (int c = 0; c < numChannels; ++c)
        {
            const double d = dry[c][(size_t) i];
            io[c][offset + i] = (float) (d + g * (p * (double) wet[c][(size_t) i] - d));
        }
        // Each position steps one sample toward its target, reaching it in at most onLen or polLen
        // samples.
        onPos += onPos < onTarget ? 1 : (onPos > onTarget ? -1 : 0);
        polPos += polPos < polTarget ? 1 : (polPos > polTarget ? -1 : 0);
    }
}

//==============================================================================
// After a reset during playback the engine's filters would start from rest
// and ring in. Instead it hears a synthetic past: the first sub-block,
// extrapolated backwards in time by a linear predictor (Burg's method).
bool TesselStage::warmUp (float* const* io, int numChannels, int n) noexcept
{
    bool any = false;
    for (int c = 0; c < 2; ++c)
    {
        float* out = preroll[c].data();
        bool made = false;
        if (c < numChannels)
        {
            // dry serves as scratch for the sanitised first sub-block.
            float* x = dry[c].data();
            for (int i = 0; i < n; ++i)
                x[i] = sanitise (io[c][i]);
            made = makePreroll (x, n, out);
        }
        if (! made)
            std::fill (out, out + kPreroll, 0.0f);
        any = any || made;
    }
    // With no usable past on either channel, the engine starts from rest.
    if (! any)
        return false;

    runPreroll();
    return true;
}

bool TesselStage::makePreroll (const float* x, int n, float* out) noexcept
{
    double* y = burgSeq.data();
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Reversed, so that predicting forward in y walks backwards in real time.
        y[i] = x[n - 1 - i];   // reversed: the predictor runs into the past
        energy += y[i] * y[i];
    }
    // Silent or non-finite input gives no predictor, and the caller zeroes this channel's preroll.
    if (! std::isfinite (energy) || ! (energy > 1.0e-20))
        return false;

    // The order is a quarter of the input, capped at kMaxOrder: 16 samples give order 4, and 1024
    // give 32.
    const int order = n / 4 < 2 ? 1 : std::min (n / 4, kMaxOrder);
    double a[kMaxOrder + 1] = { 1.0 };
    double* f = burgF.data();
    double* b = burgB.data();
    for (int i = 0; i < n; ++i)
        f[i] = b[i] = y[i];
    for (int m = 1; m <= order; ++m)
    {
        double num = 0.0, den = 0.0;
        for (int i = m; i < n; ++i)
        {
            num += f[i] * b[i - 1];
            den += f[i] * f[i] + b[i - 1] * b[i - 1];
        }
        // If the recursion stops early, the higher coefficients stay at their initial zero, so the
        // prediction below still uses a valid lower order.
        if (! (den > 0.0))
            break;
        const double k = -2.0 * num / den;
        double prev[kMaxOrder + 1];
        std::copy (a, a + m, prev);
        for (int i = 1; i < m; ++i)
            a[i] = prev[i] + k * prev[m - i];
        a[m] = k;
        // Going downwards lets b[i - 1] still hold the previous stage's error when f[i] and b[i]
        // use it.
        for (int i = n - 1; i >= m; --i)
        {
            const double fi = f[i];
            f[i] = fi + k * b[i - 1];
            b[i] = b[i - 1] + k * fi;
        }
    }

    // This needs burgSeq to hold n + kPreroll values, which n ≤ kSubBlock guarantees.
    for (int t = n; t < n + kPreroll; ++t)
    {
        double v = 0.0;
        for (int i = 1; i <= order; ++i)
            v -= a[i] * y[t - i];
        if (! std::isfinite (v))
            return false;
        y[t] = v;
    }
    // Reversed back, so out ends with the sample just before x[0] and begins with the oldest.
    for (int j = 0; j < kPreroll; ++j)
        out[kPreroll - 1 - j] = (float) y[n + j];
    for (int k = 0; k < kPrerollTaper; ++k)
        out[k] *= (float) (0.5 - 0.5 * std::cos (((double) k + 0.5) * kPi / kPrerollTaper));
    return true;
}

//==============================================================================
void TesselStage::settingChanged (const tessel::Setting& current)
{
    if (loading.load (std::memory_order_acquire))
        return;
    requestIfIdle (current);
}

bool TesselStage::wantsSetting() const noexcept
{
    return ! loading.load (std::memory_order_acquire)
           && nowMs() - lastAudioMs.load (std::memory_order_acquire) >= kIdleMs;
}

void TesselStage::requestIfIdle (const tessel::Setting& current)
{
    if (nowMs() - lastAudioMs.load (std::memory_order_acquire) < kIdleMs)
        return;
    requests.fetch_add (1, std::memory_order_relaxed);
    predesign.request (current);
}

void TesselStage::beginLoading() noexcept
{
    loading.store (true, std::memory_order_release);
}

void TesselStage::endLoading (const tessel::Setting& loaded)
{
    // The flag is cleared first, or settingChanged would drop the request for the loaded setting.
    loading.store (false, std::memory_order_release);
    settingChanged (loaded);
}
