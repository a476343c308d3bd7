#include "tessel/engine/Engine.h"

#include "dsp/Constants.h"
#include "tessel/model/BaryRows.h"
#include "tessel/DesignStandIn.h"
#include "tessel/Predesign.h"

#include <algorithm>
#include <cmath>

namespace tessel
{
namespace
{
using dsp::kPi;

int64_t roundSamples (double seconds, double fs)
{
    return std::max<int64_t> ((int64_t) std::llround (seconds * fs), 1);
}

// Running sum of the weights, normalised so that the curve ends at exactly 1.
void normalise (std::vector<double>& w)
{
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

const model::Bary& shelfRow (const Setting& s) noexcept
{
    return model::kNetR[(size_t) (s.hp * 20 + s.lf * 4 + s.hf)];
}

const model::Bary& midRow (const Setting& s) noexcept
{
    return model::kMid[(size_t) (s.hiQ * 6 + std::max (s.mid, 1) - 1)];
}

bool Engine::sameShelf (const Setting& a, const Setting& b) noexcept
{
    if (a.hp != b.hp || a.lf != b.lf || a.hf != b.hf)
        return false;
    const auto& row = shelfRow (a);
    return (row.useX == 0 || a.lfGain == b.lfGain) && (row.useY == 0 || a.hfGain == b.hfGain);
}

bool Engine::sameMid (const Setting& a, const Setting& b) noexcept
{
    if (a.mid != b.mid)
        return false;
    return a.mid < 1 || (a.hiQ == b.hiQ && a.midGain == b.midGain);
}

bool Engine::same (const Setting& a, const Setting& b) noexcept
{
    return sameShelf (a, b) && sameMid (a, b) && a.lp == b.lp && a.eqIn == b.eqIn;
}

//==============================================================================
void Engine::prepare (double sampleRate, int numChannels, const Setting& setting)
{
    fs = sampleRate;
    channels = numChannels < 2 ? 1 : 2;
    hop = fs <= 50000.0 ? 32 : (fs <= 100000.0 ? 64 : 128);
    const int64_t dh = fs <= 50000.0 ? 16 : (fs <= 100000.0 ? 24 : 32);
    warmLen = (int64_t) std::ceil (kWarmSec * fs);
    warmPerHop = (warmLen + dh * (hop + 1) - 1) / dh;
    xfadeLen = roundSamples (kCrossfadeSec, fs);
    glideLen = roundSamples (kGlideSec, fs);

    // Curve A: a linear rise with raised-cosine corners of the taper length.
    const int64_t taper = std::max<int64_t> (std::min<int64_t> (std::llround (kTaperSec * fs), xfadeLen / 2), 1);
    curveA.assign ((size_t) xfadeLen, 1.0);
    for (int64_t k = 0; k < xfadeLen; ++k)
    {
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
        const double base = ((double) k + 0.5 - delay) / ((double) xfadeLen - delay);
        double w = base > 0.0 ? std::pow (base, kFadeExponent - 1.0) : 0.0;
        const int64_t i = xfadeLen - 1 - k;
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

    int64_t size = 1;
    while (size < warmLen + 2 * warmPerHop + 2 * hop)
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
    c0 = Chain {};
    c0.setting = setting;
    const auto& shelf = shelfRow (setting);
    if (shelf.n > 0)
    {
        designStatic (designerA, &shelf, setting.lfGain, setting.hfGain, c0.currentA);
        c0.hasA = c0.finalA = true;
    }
    if (setting.mid >= 1)
    {
        designStatic (designerB, &midRow (setting), setting.midGain, 0.5, c0.currentB);
        c0.hasB = c0.finalB = true;
    }
    chains[1] = Chain {};
    build (c0);
    build (chains[1]);
    active = 0;
    target = setting;
    job = Job {};
    reset();
}

void Engine::designStatic (rt::KnobDesigner& d, const model::Bary* row, double x, double y, rt::Modal& out) noexcept
{
    startDesigner (d, row, x, y);
    while (! d.step())
    {
    }
    out = d.result;
    d.state = 0;
}

void Engine::startDesigner (rt::KnobDesigner& d, const model::Bary* row, double x, double y) noexcept
{
    d.begin (*row, x, y, fs);
}

//==============================================================================
void Engine::build (Chain& c) noexcept
{
    c.indexA = c.indexB = -1;
    c.glidingA = c.glidingB = false;
    c.useEqOutPath = ! c.setting.eqIn;
    int n = 0;
    const auto& s = c.setting;
    if (s.hp >= 1)
        c.series[n++] = &bank.hp[s.hp];
    if (c.hasA)
    {
        c.indexA = n;
        c.series[n++] = &c.currentA;
    }
    if (c.hasB)
    {
        c.indexB = n;
        c.series[n++] = &c.currentB;
    }
    if (s.lp <= 4)
        c.series[n++] = s.hp == 0 ? &bank.lp[s.lp] : &bank.pair[s.hp - 1][s.lp];
    c.count = n;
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
        finishGlides (chain);
    }
    xfState = 0;
    designerA.state = 0;
    designerB.state = 0;
    job.pending = false;
    job.needA = job.needB = false;
    histPos = 0;
    resetPending = true;
}

void Engine::finishGlides (Chain& c) noexcept
{
    if (c.glidingA)
    {
        c.currentA = c.targetA;
        for (int ch = 0; ch < 2; ++ch)
            c.filters[ch][c.indexA].blend (c.targetA, c.targetA, 1.0);
        c.glidingA = false;
    }
    if (c.glidingB)
    {
        c.currentB = c.targetB;
        for (int ch = 0; ch < 2; ++ch)
            c.filters[ch][c.indexB].blend (c.targetB, c.targetB, 1.0);
        c.glidingB = false;
    }
}

void Engine::glideStep (Chain& c) noexcept
{
    if (c.glidingA)
    {
        const double a = glideCurve[(size_t) c.glidePosA];
        for (int ch = 0; ch < channels; ++ch)
            c.filters[ch][c.indexA].blend (c.currentA, c.targetA, a);
        if (++c.glidePosA >= glideLen)
        {
            c.currentA = c.targetA;
            c.glidingA = false;
            c.finalA = true;
        }
    }
    if (c.glidingB)
    {
        const double a = glideCurve[(size_t) c.glidePosB];
        for (int ch = 0; ch < channels; ++ch)
            c.filters[ch][c.indexB].blend (c.currentB, c.targetB, a);
        if (++c.glidePosB >= glideLen)
        {
            c.currentB = c.targetB;
            c.glidingB = false;
            c.finalB = true;
        }
    }
}

void Engine::startGlide (Chain& c, bool, const rt::Modal& modal) noexcept
{
    if (rt::samePoles (modal, c.currentA) && modal.nCoef == c.currentA.nCoef)
    {
        c.targetA = modal;
        c.glidingA = true;
        c.glidePosA = 0;
    }
    else
    {
        c.finalA = true;
    }
}

void Engine::startExactJob (int i) noexcept
{
    const Chain& c = chains[i];
    job.setting = c.setting;
    job.pending = true;
    job.chainBuilt = true;
    job.chainIndex = i;
    job.hasA = c.hasA;
    job.hasB = c.hasB;
    job.needA = c.hasA && ! c.finalA && ! c.glidingA;
    job.needB = c.hasB && ! c.finalB && ! c.glidingB;
    job.finalA = ! job.needA;
    job.finalB = ! job.needB;
    if (job.needA)
        startDesigner (designerA, &shelfRow (c.setting), c.setting.lfGain, c.setting.hfGain);
    if (job.needB)
        startDesigner (designerB, &midRow (c.setting), c.setting.midGain, 0.5);
}

//==============================================================================
bool Engine::takeCached (bool bandA, const model::Bary* row, double x, double y) noexcept
{
    if (predesign == nullptr || ! predesign->tryAcquire())
        return false;
    const auto& slot = bandA ? predesign->slotA() : predesign->slotB();
    const bool hit = Predesign::holds (slot, *row, x, y, fs);
    if (hit)
        (bandA ? designerA : designerB) = slot.designer;
    predesign->release();
    return hit;
}

void Engine::hopTick() noexcept
{
    // 1. After a reset the chain for the target is built at once.
    if (resetPending)
    {
        resetPending = false;
        const Chain& a = chains[active];
        const bool current = same (target, a.setting) && (! a.hasA || a.finalA) && (! a.hasB || a.finalB);
        if (! current)
        {
            Chain& n = chains[1 - active];
            rt::Modal modalA, modalB;
            bool hasA = false, hasB = false, finalA = false, finalB = false;

            const auto& shelf = shelfRow (target);
            if (shelf.n > 0)
            {
                hasA = true;
                const Chain* src = nullptr;
                for (const Chain* c : { &chains[active], &chains[1 - active] })
                    if (src == nullptr && c->hasA && c->finalA && sameShelf (c->setting, target))
                        src = c;
                if (src != nullptr)
                {
                    modalA = src->currentA;
                    finalA = true;
                }
                else
                {
                    if (! takeCached (true, &shelf, target.lfGain, target.hfGain))
                        designStandIn (designerA, shelf, target.lfGain, target.hfGain, fs);
                    designerA.provisional (modalA);
                }
            }
            if (target.mid >= 1)
            {
                hasB = true;
                const auto& row = midRow (target);
                const Chain* src = nullptr;
                for (const Chain* c : { &chains[active], &chains[1 - active] })
                    if (src == nullptr && c->hasB && c->finalB && sameMid (c->setting, target))
                        src = c;
                if (src != nullptr)
                {
                    modalB = src->currentB;
                    finalB = true;
                }
                else
                {
                    if (! takeCached (false, &row, target.midGain, 0.5))
                        designStandIn (designerB, row, target.midGain, 0.5, fs);
                    designerB.provisional (modalB);
                }
            }

            n.setting = target;
            n.currentA = modalA;
            n.currentB = modalB;
            n.hasA = hasA;
            n.hasB = hasB;
            n.finalA = finalA;
            n.finalB = finalB;
            build (n);
            active = 1 - active;

            job.setting = target;
            job.chainBuilt = true;
            job.chainIndex = active;
            job.hasA = hasA;
            job.hasB = hasB;
            job.readyA = job.readyB = true;
            job.finalA = finalA;
            job.finalB = finalB;
            job.needA = hasA && ! finalA;
            job.needB = hasB && ! finalB;
            job.pending = job.needA || job.needB;
            return;
        }
    }

    // 2. The chain that counts: the incoming one while a crossfade runs.
    const int k = xfState == 0 ? active : 1 - active;

    // 3. A newer target abandons the job.
    if (job.pending && ! same (target, job.setting))
    {
        designerA.state = 0;
        designerB.state = 0;
        job.pending = false;
        job.needA = job.needB = false;
    }

    // 4. A new job.
    if (! job.pending)
    {
        const Chain& ck = chains[k];
        if (same (target, ck.setting))
        {
            if ((ck.hasA && ! ck.finalA && ! ck.glidingA) || (ck.hasB && ! ck.finalB && ! ck.glidingB))
                startExactJob (k);
        }
        else
        {
            job.setting = target;
            job.pending = true;
            job.chainBuilt = false;
            job.chainIndex = -1;

            const auto& shelf = shelfRow (target);
            job.hasA = shelf.n > 0;
            job.needA = false;
            job.readyA = job.finalA = true;
            if (job.hasA)
            {
                const Chain* src = nullptr;
                if (ck.hasA && sameShelf (ck.setting, target))
                    src = &ck;
                else if (xfState != 0 && chains[active].hasA && sameShelf (chains[active].setting, target))
                    src = &chains[active];
                if (src != nullptr)
                {
                    job.modalA = src->glidingA ? src->targetA : src->currentA;
                    job.finalA = src->finalA || src->glidingA;
                }
                else
                {
                    job.readyA = false;
                    job.finalA = false;
                }
                if (! job.finalA)
                {
                    job.needA = true;
                    startDesigner (designerA, &shelf, target.lfGain, target.hfGain);
                }
            }

            job.hasB = target.mid >= 1;
            job.needB = false;
            job.readyB = job.finalB = true;
            if (job.hasB)
            {
                const Chain* src = nullptr;
                if (ck.hasB && sameMid (ck.setting, target))
                    src = &ck;
                else if (xfState != 0 && chains[active].hasB && sameMid (chains[active].setting, target))
                    src = &chains[active];
                if (src != nullptr)
                {
                    job.modalB = src->glidingB ? src->targetB : src->currentB;
                    job.finalB = src->finalB || src->glidingB;
                }
                else
                {
                    job.readyB = false;
                    job.finalB = false;
                }
                if (! job.finalB)
                {
                    job.needB = true;
                    startDesigner (designerB, &midRow (target), target.midGain, 0.5);
                }
            }
        }
    }

    // 5. Designer work within this hop's budget.
    if (! noDesignWork && (job.needA || job.needB))
    {
        const bool urgent = ! job.chainBuilt && ! (job.readyA && job.readyB) && xfState == 0;
        double budget = urgent ? kUrgentBudget : kBackgroundBudget;
        for (;;)
        {
            const bool bandA = job.needA;
            rt::KnobDesigner& d = bandA ? designerA : designerB;
            bool& ready = bandA ? job.readyA : job.readyB;
            bool& need = bandA ? job.needA : job.needB;
            bool& fin = bandA ? job.finalA : job.finalB;
            rt::Modal& modal = bandA ? job.modalA : job.modalB;

            const bool done = d.step();
            if (! ready && d.state >= 5)
            {
                ready = d.provisional (modal);
            }
            if (done)
            {
                need = false;
                if (job.chainBuilt)
                {
                    Chain& c = chains[job.chainIndex];
                    if (bandA)
                    {
                        if (c.hasA && ! c.finalA && ! c.glidingA && sameShelf (c.setting, job.setting))
                            startGlide (c, true, d.result);
                    }
                    else if (c.hasB && ! c.finalB && ! c.glidingB && sameMid (c.setting, job.setting))
                    {
                        if (rt::samePoles (d.result, c.currentB) && d.result.nCoef == c.currentB.nCoef)
                        {
                            c.targetB = d.result;
                            c.glidingB = true;
                            c.glidePosB = 0;
                        }
                        else
                        {
                            c.finalB = true;
                        }
                    }
                }
                else
                {
                    modal = d.result;
                    ready = fin = true;
                }
                d.state = 0;
                if (job.chainBuilt && ! job.needA && ! job.needB)
                    job.pending = false;
            }
            // A step always counts as some work, so the loop ends whatever
            // the designer reports.
            budget -= std::max (d.workHint, 1);
            if (budget < 1.0 || (! job.needA && ! job.needB) || (urgent && job.readyA && job.readyB))
                break;
        }
    }

    // 6. The next chain, once its designs are ready and no crossfade runs.
    if (job.pending && ! job.chainBuilt && xfState == 0 && job.readyA && job.readyB)
    {
        Chain& n = chains[1 - active];
        n.setting = job.setting;
        n.currentA = job.modalA;
        n.currentB = job.modalB;
        n.hasA = job.hasA;
        n.hasB = job.hasB;
        n.finalA = job.finalA;
        n.finalB = job.finalB;
        build (n);
        const Setting& from = chains[active].setting;
        const bool switchedOn = (from.hp == 0 && n.setting.hp >= 1) || (from.lp == 5 && n.setting.lp < 5);
        curve = switchedOn ? &curveB : &curveA;
        xfState = 1;
        warmPos = histPos - warmLen;
        job.chainBuilt = true;
        job.chainIndex = 1 - active;
        job.pending = job.needA || job.needB;
        return;
    }

    // 7. Warming the incoming chain from the history.
    if (xfState == 1)
        warmStep();
}

void Engine::warmStep() noexcept
{
    Chain& n = chains[1 - active];
    const int64_t end = std::min (warmPos + warmPerHop, histPos);
    const long len = (long) (end - warmPos);
    if (len > 0 && n.count > 0)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto& h = n.useEqOutPath ? histEqOut[ch] : histBase[ch];
            double* s = scratch[ch].data();
            for (long i = 0; i < len; ++i)
            {
                const int64_t pos = warmPos + i;
                s[i] = pos < 0 ? 0.0 : h[(size_t) (pos & historyMask)];
            }
        }
        if (channels == 1)
            n.warm (0, scratch[0].data(), len);
        else
        {
            for (int i = 0; i + 1 < n.count; ++i)
                rt::block2<true> (n.filters[0][i], n.filters[1][i], scratch[0].data(), scratch[1].data(), len);
            rt::block2<false> (n.filters[0][n.count - 1], n.filters[1][n.count - 1], scratch[0].data(), scratch[1].data(), len);
        }
    }
    warmPos = end;
    if (end == histPos)
    {
        xfState = 2;
        xfPos = 0;
    }
}

void Engine::Chain::warm (int, double* x, long n) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        rt::RtFilter& f = filters[0][i];
        if (i + 1 < count)
            for (long t = 0; t < n; ++t)
                x[t] = f.process (x[t]);
        else
            for (long t = 0; t < n; ++t)
                f.process (x[t]);
    }
}

//==============================================================================
void Engine::runChain (Chain& c, int channel, double& x) noexcept
{
    for (int i = 0; i < c.count; ++i)
        x = c.filters[channel][i].process (x);
}

void Engine::sample (float* const* ch, int index) noexcept
{
    Chain& a = chains[active];
    Chain& b = chains[1 - active];
    glideStep (a);
    double mixAmount = 0.0;
    const bool fading = xfState == 2;
    if (fading)
    {
        glideStep (b);
        mixAmount = (*curve)[(size_t) xfPos];
    }
    for (int c = 0; c < channels; ++c)
    {
        const double x = ch[c][index];
        const double f = base[c].process (x);
        const double g = eqOut[c].process (f);
        const size_t at = (size_t) (histPos & historyMask);
        histBase[c][at] = f;
        histEqOut[c][at] = g;
        double y = a.useEqOutPath ? g : f;
        runChain (a, c, y);
        if (fading)
        {
            double o = b.useEqOutPath ? g : f;
            runChain (b, c, o);
            y = y + mixAmount * (o - y);
        }
        ch[c][index] = (float) y;
    }
    if (fading && ++xfPos >= xfadeLen)
    {
        active = 1 - active;
        xfState = 0;
    }
    ++histPos;
}

void Engine::run (float* const* ch, int index, int n) noexcept
{
    constexpr int kMax = 128;
    for (int done = 0; done < n;)
    {
        const Chain& a = chains[active];
        const Chain& b = chains[1 - active];
        const bool fading = xfState == 2;
        // A gliding filter changes its coefficients every sample.
        if (a.glidingA || a.glidingB || (fading && (b.glidingA || b.glidingB)))
        {
            sample (ch, index + done);
            ++done;
            continue;
        }
        int len = std::min (n - done, kMax);
        if (fading)
            len = (int) std::min<int64_t> (len, xfadeLen - xfPos);
        runBlock (ch, index + done, len, fading);
        done += len;
    }
}

// A stretch in which no coefficient changes: each filter runs over the whole
// stretch in turn, both channels side by side. The arithmetic per sample is
// exactly that of sample().
void Engine::runBlock (float* const* ch, int index, int len, bool fading) noexcept
{
    constexpr int kMax = 128;
    double xa[2][kMax], xb[2][kMax];
    Chain& a = chains[active];
    Chain& b = chains[1 - active];
    const int64_t start = histPos;
    auto at = [&] (int i) { return (size_t) ((start + i) & historyMask); };

    for (int c = 0; c < channels; ++c)
    {
        const float* in = ch[c] + index;
        for (int i = 0; i < len; ++i)
            xa[c][i] = in[i];
    }
    if (channels == 2)
    {
        rt::block2<true> (base[0], base[1], xa[0], xa[1], len);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < len; ++i)
                histBase[c][at (i)] = xa[c][i];
        rt::block2<true> (eqOut[0], eqOut[1], xa[0], xa[1], len);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < len; ++i)
                histEqOut[c][at (i)] = xa[c][i];
    }
    else
    {
        for (int i = 0; i < len; ++i)
        {
            const double f = base[0].process (xa[0][i]);
            histBase[0][at (i)] = f;
            histEqOut[0][at (i)] = eqOut[0].process (f);
        }
    }

    auto feed = [&] (const Chain& chain, double (*x)[kMax])
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto& h = chain.useEqOutPath ? histEqOut[c] : histBase[c];
            for (int i = 0; i < len; ++i)
                x[c][i] = h[at (i)];
        }
    };
    auto through = [&] (Chain& chain, double (*x)[kMax])
    {
        if (channels == 2)
            for (int k = 0; k < chain.count; ++k)
                rt::block2<true> (chain.filters[0][k], chain.filters[1][k], x[0], x[1], len);
        else
            for (int k = 0; k < chain.count; ++k)
            {
                rt::RtFilter& f = chain.filters[0][k];
                for (int i = 0; i < len; ++i)
                    x[0][i] = f.process (x[0][i]);
            }
    };
    feed (a, xa);
    through (a, xa);
    if (fading)
    {
        feed (b, xb);
        through (b, xb);
        const double* mix = curve->data() + xfPos;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < len; ++i)
                xa[c][i] = xa[c][i] + mix[i] * (xb[c][i] - xa[c][i]);
    }

    for (int c = 0; c < channels; ++c)
    {
        float* out = ch[c] + index;
        for (int i = 0; i < len; ++i)
            out[i] = (float) xa[c][i];
    }
    if (fading)
    {
        xfPos += len;
        if (xfPos >= xfadeLen)
        {
            active = 1 - active;
            xfState = 0;
        }
    }
    histPos += len;
}

} // namespace tessel
