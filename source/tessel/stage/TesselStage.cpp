#include "tessel/stage/TesselStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kFadeSec = 0.02;
// A first sub-block shorter than this tells too little to extrapolate from.
constexpr int kMinWarmSamples = 16;
constexpr int kMaxOrder = 32;
constexpr int kPrerollTaper = 256;

float load (const std::atomic<float>* p) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : std::nanf ("");
}

// A choice: rounded and clamped; a non-finite value reads as `fallback`.
int32_t choice (float v, int hi, int fallback) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return (int32_t) std::clamp (std::round ((double) v), 0.0, (double) hi);
}

double knob (float v) noexcept
{
    return std::isfinite (v) ? std::clamp ((double) v, 0.0, 1.0) : 0.5;
}

// Samples that are no audio never reach the filters: non-finite values, and
// magnitudes of 10000 or more (+80 dBFS), which the filters would otherwise
// carry for seconds in their low-frequency tails.
constexpr float kMaxInput = 10000.0f;

float sanitise (float x) noexcept
{
    return std::abs (x) < kMaxInput ? x : 0.0f;
}
} // namespace

TesselStage::TesselStage() = default;

double TesselStage::nowMs() noexcept
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

tessel::Setting TesselStage::setting() const noexcept
{
    tessel::Setting s;
    s.hf = choice (load (params[hf]), 3, 0);
    s.mid = choice (load (params[mid]), 6, 0);
    s.lf = choice (load (params[lf]), 4, 0);
    const float q = load (params[hiQ]);
    s.hiQ = std::isfinite (q) ? (std::round ((double) q) > 0.0 ? 1 : 0) : 1;
    s.hfGain = knob (load (params[hfGain]));
    s.midGain = knob (load (params[midGain]));
    s.lfGain = knob (load (params[lfGain]));
    s.hp = choice (load (params[hp]), 4, 0);
    s.lp = choice (load (params[lp]), 5, 5);
    const float e = load (params[eqIn]);
    s.eqIn = ! std::isfinite (e) || e >= 0.5f;
    const float f = load (params[filtIn]);
    if (std::isfinite (f) && f < 0.5f)
    {
        s.hp = 0;
        s.lp = 5;
    }
    return s;
}

tessel::Setting TesselStage::engineTarget (tessel::Setting s) noexcept
{
    if (! s.eqIn)
        s.lf = s.hf = s.mid = 0;
    return s;
}

bool TesselStage::stageOn (bool active) const noexcept
{
    return active && load (params[on]) >= 0.5f;
}

bool TesselStage::polarityInverted() const noexcept
{
    const float v = load (params[phase]);
    return std::isfinite (v) && v >= 0.5f;
}

//==============================================================================
void TesselStage::prepare (double fs, int numChannels)
{
    if (engine == nullptr)
        engine = std::make_unique<tessel::Engine>();
    channels = numChannels < 2 ? 1 : 2;
    predesign.prepare (fs);
    lastAudioMs.store (kLongAgoMs);
    engine->predesign = &predesign;
    engine->prepare (fs, channels, engineTarget (setting()));

    for (int c = 0; c < 2; ++c)
    {
        dry[c].assign (kSubBlock, 0.0f);
        wet[c].assign (kSubBlock, 0.0f);
        preroll[c].assign (kPreroll, 0.0f);
    }
    burgF.assign (kSubBlock, 0.0);
    burgB.assign (kSubBlock, 0.0);
    burgSeq.assign (kSubBlock + kPreroll, 0.0);

    onLen = polLen = (int) std::max<long long> (std::llround (kFadeSec * fs), 1);
    onPos = 0;
    isOn = false;
    polarity = polarityInverted();
    polPos = polarity ? polLen : 0;
}

//==============================================================================
void TesselStage::process (float* const* io, int numChannels, int n, bool active, bool running, bool reset) noexcept
{
    if (n <= 0 || engine == nullptr)
        return;
    lastAudioMs.store (nowMs(), std::memory_order_release);
    isOn = stageOn (active);
    polarity = polarityInverted();
    const int nc = std::min (channels, numChannels);
    engine->target = engineTarget (setting());

    if (! running || reset)
    {
        onPos = isOn ? onLen : 0;
        polPos = polarity ? polLen : 0;
    }
    if (running && reset)
    {
        engine->reset();
        if (isOn && n >= kMinWarmSamples)
            warmUp (io, nc, std::min (n, kSubBlock));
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
        drive (w, len);
        mix (io, nc, offset, len);
    }
}

void TesselStage::drive (float* const* buf, int n) noexcept
{
    auto& e = *engine;
    for (int j = 0; j < n;)
    {
        const int into = (int) (e.histPos % e.hop);
        if (into == 0)
            e.hopTick();
        const int len = std::min (n - j, e.hop - into);
        e.run (buf, j, len);
        j += len;
    }
}

void TesselStage::mix (float* const* io, int numChannels, int offset, int n) noexcept
{
    const int onTarget = isOn ? onLen : 0;
    const int polTarget = polarity ? polLen : 0;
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
        const double g = 0.5 - 0.5 * std::cos (kPi * (double) onPos / (double) onLen);
        const double p = std::cos (kPi * (double) polPos / (double) polLen);
        for (int c = 0; c < numChannels; ++c)
        {
            const double d = dry[c][(size_t) i];
            io[c][offset + i] = (float) (d + g * (p * (double) wet[c][(size_t) i] - d));
        }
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
            float* x = dry[c].data();
            for (int i = 0; i < n; ++i)
                x[i] = sanitise (io[c][i]);
            made = makePreroll (x, n, out);
        }
        if (! made)
            std::fill (out, out + kPreroll, 0.0f);
        any = any || made;
    }
    if (! any)
        return false;

    float* p[2] = { preroll[0].data(), preroll[1].data() };
    engine->noDesignWork = true;
    drive (p, kPreroll);
    engine->noDesignWork = false;
    return true;
}

bool TesselStage::makePreroll (const float* x, int n, float* out) noexcept
{
    double* y = burgSeq.data();
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        y[i] = x[n - 1 - i];   // reversed: the predictor runs into the past
        energy += y[i] * y[i];
    }
    if (! std::isfinite (energy) || ! (energy > 1.0e-20))
        return false;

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
        if (! (den > 0.0))
            break;
        const double k = -2.0 * num / den;
        double prev[kMaxOrder + 1];
        std::copy (a, a + m, prev);
        for (int i = 1; i < m; ++i)
            a[i] = prev[i] + k * prev[m - i];
        a[m] = k;
        for (int i = n - 1; i >= m; --i)
        {
            const double fi = f[i];
            f[i] = fi + k * b[i - 1];
            b[i] = b[i - 1] + k * fi;
        }
    }

    for (int t = n; t < n + kPreroll; ++t)
    {
        double v = 0.0;
        for (int i = 1; i <= order; ++i)
            v -= a[i] * y[t - i];
        if (! std::isfinite (v))
            return false;
        y[t] = v;
    }
    for (int j = 0; j < kPreroll; ++j)
        out[kPreroll - 1 - j] = (float) y[n + j];
    for (int k = 0; k < kPrerollTaper; ++k)
        out[k] *= (float) (0.5 - 0.5 * std::cos (((double) k + 0.5) * kPi / kPrerollTaper));
    return true;
}

//==============================================================================
void TesselStage::parameterChanged()
{
    if (loading.load (std::memory_order_acquire))
        return;
    requestIfIdle();
}

void TesselStage::requestIfIdle()
{
    if (nowMs() - lastAudioMs.load (std::memory_order_acquire) < kIdleMs)
        return;
    requests.fetch_add (1, std::memory_order_relaxed);
    predesign.request (setting());
}

TesselStage::LoadingState::LoadingState (TesselStage& s) noexcept : stage (&s)
{
    stage->loading.store (true, std::memory_order_release);
}

TesselStage::LoadingState::~LoadingState()
{
    stage->loading.store (false, std::memory_order_release);
    if (! stage->loading.load (std::memory_order_acquire))
        stage->requestIfIdle();
}
