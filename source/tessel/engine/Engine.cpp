/*
 * Configures the engine for a sample rate and builds its filter chains. prepare derives hop sizes,
 * crossfade and glide curves and history rings from the rate. It then loads the base and
 * equaliser-out filters, designs the first chain's knob bands to completion, and builds both
 * chains. build lines up a chain's high-pass, knob-band and low-pass filters and loads them for
 * both channels. A glide moves a knob band from its current design to a target one step per call;
 * one starts only when both share poles and coefficient count.
 */
#include "tessel/engine/Engine.h"

#include "dsp/Constants.h"

#include <algorithm>
#include <cmath>

// The engine's configuration, chains and glides.
namespace tessel
{
namespace
{
using dsp::kPi;

int64_t roundSamples (double seconds, double fs)
{
    // Rounds to whole samples but never below 1, so curves built from these lengths are never
    // empty.
    return std::max<int64_t> ((int64_t) std::llround (seconds * fs), 1);
}

// Running sum of the weights, normalised so that the curve ends at exactly 1.
void normalise (std::vector<double>& w)
{
    // E.g. weights 1, 2, 1 become 1, 3, 4 and then 0.25, 0.75, 1; all-zero weights give a curve of
    // 1s.
    double sum = 0.0;
    for (auto& v : w)
    {
        sum += v;
        v = sum;
    }
    for (auto& v : w)
        v = sum > 0.0 ? v / sum : 1.0;
    if (! w.empty())
        w.back() = 1.0;
}
} // namespace

bool Engine::sameChain (const Setting& a, const Setting& b) noexcept
{
    // Switches that pick rows or fixed filters must match exactly.
    if (a.hp != b.hp || a.lf != b.lf || a.hf != b.hf || a.mid != b.mid || a.lp != b.lp || a.eqIn != b.eqIn)
        return false;
    // Equal knobs: the common case of a setting left alone, asked every hop.
    if (a.hiQ == b.hiQ && a.lfGain == b.lfGain && a.hfGain == b.hfGain && a.midGain == b.midGain)
        return true;
    // Different knobs can still give the same design when the rows ignore them or the band is
    // absent.
    return sameDesign (a, b, KnobBand::shelf) && sameDesign (a, b, KnobBand::bell);
}

//==============================================================================
void Engine::prepare (double sampleRate, int numChannels, const Setting& setting)
{
    fs = sampleRate;
    channels = numChannels < 2 ? 1 : 2;
    // hop is 32, 64 or 128 samples for rates up to 50 kHz, up to 100 kHz, and above; dh is 16, 24
    // or 32 in the same way.
    hop = fs <= 50000.0 ? 32 : (fs <= 100000.0 ? 64 : 128);
    const int64_t dh = fs <= 50000.0 ? 16 : (fs <= 100000.0 ? 24 : 32);
    warmLen = (int64_t) std::ceil (kWarmSec * fs);
    // Integer form of hop + ceil(warmLen / dh); e.g. warmLen 480, dh 16, hop 32 gives 1007 / 16 =
    // 62.
    warmPerHop = (warmLen + dh * (hop + 1) - 1) / dh;
    xfadeLen = roundSamples (kCrossfadeSec, fs);
    glideLen = roundSamples (kGlideSec, fs);

    // Curve A: a linear rise with raised-cosine corners of the taper length.
    const int64_t taper = std::max<int64_t> (std::min<int64_t> (std::llround (kTaperSec * fs), xfadeLen / 2), 1);
    curveA.assign ((size_t) xfadeLen, 1.0);
    for (int64_t k = 0; k < xfadeLen; ++k)
    {
        // dist is the distance to the nearer end, so both ends rise along a half raised cosine
        // over taper samples while the middle stays 1. Their running sum becomes a linear rise
        // with rounded corners.
        const int64_t dist = std::min (k, xfadeLen - 1 - k);
        if (dist < taper)
            curveA[(size_t) k] = 0.5 - 0.5 * std::cos (((double) dist + 0.5) * kPi / (double) taper);
    }
    normalise (curveA);

    // Curve B, for a filter being switched on: silent for the fade delay, then
    // a rise that starts slowly and ends with a rounded corner.
    const double delay = std::min (std::max (kFadeDelaySec * fs, 0.0), 0.9 * (double) xfadeLen);
    curveB.assign ((size_t) xfadeLen, 0.0);
    for (int64_t k = 0; k < xfadeLen; ++k)
    {
        // base runs from about 0 at the delay to 1 at the end. The running sum of
        // base^(exponent-1) grows roughly like base^exponent, slowly at first.
        const double base = ((double) k + 0.5 - delay) / ((double) xfadeLen - delay);
        double w = base > 0.0 ? std::pow (base, kFadeExponent - 1.0) : 0.0;
        const int64_t i = xfadeLen - 1 - k;
        // The last taper samples are scaled down so the normalised curve flattens into 1.
        if (i < taper)
            w *= 0.5 - 0.5 * std::cos (((double) i + 0.5) * kPi / (double) taper);
        curveB[(size_t) k] = w;
    }
    normalise (curveB);

    glideCurve.resize ((size_t) glideLen);
    for (int64_t k = 0; k < glideLen; ++k)
        glideCurve[(size_t) k] = 0.5 - 0.5 * std::cos (kPi * (double) (k + 1) / (double) glideLen);
    glideCurve.back() = 1.0;
    curve = &curveA;

    // The rings hold what a warm-up reads behind the present, and what
    // runFixed() writes ahead of it.
    int64_t size = 1;
    // The ring is the smallest power of two covering the span, so positions wrap with &
    // historyMask.
    while (size < warmLen + 2 * warmPerHop + 2 * hop + kMaxAhead)
        size *= 2;
    historyMask = size - 1;
    for (int c = 0; c < 2; ++c)
    {
        histBase[c].assign ((size_t) size, 0.0);
        histEqOut[c].assign ((size_t) size, 0.0);
        scratch[c].assign ((size_t) std::max<int64_t> (1024, warmPerHop), 0.0);
    }

    bank = cachedBank (fs);
    for (int c = 0; c < 2; ++c)
    {
        base[c].load (bank.base);
        eqOut[c].load (bank.eqOut);
    }

    // The first chain gets finished designs of its knob bands at once.
    Chain& c0 = chains[0];
    // The first chain starts empty and gets fully designed bands, so they are marked present and
    // final from the outset.
    c0 = Chain {};
    c0.setting = setting;
    for (const KnobBand b : kEveryKnobBand)
    {
        const BandDesign d = bandDesign (setting, b);
        if (d.row == nullptr)
            continue;
        ChainBand& band = c0.band (b);
        designStatic (b, d, band.current);
        band.present = band.final = true;
    }
    chains[1] = Chain {};
    build (c0);
    build (chains[1]);
    active = 0;
    target = setting;
    job = Job {};
    // reset runs last: it clears histories and filter states, stops the designers and zeroes the
    // positions.
    reset();
}

void Engine::designStatic (KnobBand b, const BandDesign& d, rt::Modal& out) noexcept
{
    rt::KnobDesigner& des = designer (b);
    startDesigner (b, d);
    while (! des.step())
    {
    }
    // The designer is stopped after its result is copied out.
    out = des.result;
    des.stop();
}

void Engine::startDesigner (KnobBand b, const BandDesign& d) noexcept
{
    designer (b).begin (*d.row, d.x, d.y, fs);
}

//==============================================================================
void Engine::build (Chain& c) noexcept
{
    c.useEqOutPath = ! c.setting.eqIn;
    int n = 0;
    const auto& s = c.setting;
    // Series order: high-pass, then present knob bands in KnobBand order, then low-pass. index
    // records each band's place so glides reach its filter.
    if (s.hp >= 1)
        c.series[n++] = &bank.hp[s.hp];
    for (ChainBand& band : c.bands)
    {
        band.index = -1;
        band.gliding = false;
        if (band.present)
        {
            band.index = n;
            c.series[n++] = &band.current;
        }
    }
    if (s.lp <= 4)
        c.series[n++] = s.hp == 0 ? &bank.lp[s.lp] : &bank.pair[s.hp - 1][s.lp];
    c.count = n;
    // Both channels are loaded even when the engine runs mono.
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < 2; ++ch)
            c.filters[ch][i].load (*c.series[i]);
}

void Engine::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (histBase[c].begin(), histBase[c].end(), 0.0);
        std::fill (histEqOut[c].begin(), histEqOut[c].end(), 0.0);
        base[c].clear();
        eqOut[c].clear();
    }
    for (auto& chain : chains)
    {
        for (auto& row : chain.filters)
            for (auto& f : row)
                f.clear();
        // Glides are completed rather than dropped, so each band's design and filters end at its
        // target.
        finishGlides (chain);
    }
    crossfade = Crossfade::idle;
    for (auto& d : designers)
        d.stop();
    job.pending = false;
    for (auto& band : job.bands)
        band.need = false;
    histPos = 0;
    fixedEnd = 0;
    resetPending = true;
}

void Engine::finishGlides (Chain& c) noexcept
{
    for (ChainBand& band : c.bands)
    {
        if (! band.gliding)
            continue;
        band.current = band.target;
        for (int ch = 0; ch < 2; ++ch)
            c.filters[ch][band.index].blend (band.target, band.target, 1.0);
        band.gliding = false;
    }
}

void Engine::glideStep (Chain& c) noexcept
{
    for (ChainBand& band : c.bands)
    {
        if (! band.gliding)
            continue;
        // glidePos advances one entry per call; after glideLen calls the band settles on its
        // target and is marked final.
        const double a = glideCurve[(size_t) band.glidePos];
        for (int ch = 0; ch < channels; ++ch)
            c.filters[ch][band.index].blend (band.current, band.target, a);
        if (++band.glidePos >= glideLen)
        {
            band.current = band.target;
            band.gliding = false;
            band.final = true;
        }
    }
}

void Engine::startGlide (Chain& c, KnobBand b, const rt::Modal& modal) noexcept
{
    ChainBand& band = c.band (b);
    // Blending needs matching poles and coefficient counts; otherwise the band is only marked
    // final and keeps its current design.
    if (rt::samePoles (modal, band.current) && modal.nCoef == band.current.nCoef)
    {
        band.target = modal;
        band.gliding = true;
        band.glidePos = 0;
    }
    else
    {
        band.final = true;
    }
}

} // namespace tessel
