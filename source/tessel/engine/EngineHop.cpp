#include "tessel/engine/Engine.h"

#include "tessel/DesignStandIn.h"
#include "tessel/Predesign.h"

#include <algorithm>

// The engine's work once per hop: following the target with jobs, the
// designers' slices of work, building the next chain and warming it.
namespace tessel
{
// A hop in four steps: follow the target, design within the budget, build
// the next chain, or else warm the one being brought in. A hop that builds a
// chain does nothing after it.
void Engine::hopTick() noexcept
{
    if (resetPending && rebuildAfterReset())
        return;
    followTarget();
    if (! noDesignWork)
        designWithinBudget();
    if (buildNextChain())
        return;
    if (crossfade == Crossfade::warming)
        warmStep();
}

// After a reset the chain for the target is built at once, without a
// crossfade: with provisional designs (from a chain that has the band
// finished, the predesign cache, or the designer's stand-in) that a job then
// refines. True when it built one.
bool Engine::rebuildAfterReset() noexcept
{
    resetPending = false;
    const Chain& a = chains[active];
    const bool current = sameChain (target, a.setting) && a.bands[0].settled() && a.bands[1].settled();
    if (current)
        return false;

    // Found first, stored after: a chain found as the source may be the one rebuilt.
    rt::Modal modals[kKnobBands];
    bool present[kKnobBands] {}, final[kKnobBands] {};
    for (const KnobBand b : kEveryKnobBand)
    {
        const int i = (int) b;
        const BandDesign d = bandDesign (target, b);
        present[i] = d.row != nullptr;
        if (! present[i])
            continue;
        const ChainBand* src = nullptr;
        for (const Chain* c : { &chains[active], &chains[1 - active] })
            if (src == nullptr && c->band (b).present && c->band (b).final && sameDesign (c->setting, target, b))
                src = &c->band (b);
        if (src != nullptr)
        {
            modals[i] = src->current;
            final[i] = true;
        }
        else
        {
            if (! takeCached (b, d))
                designStandIn (designer (b), *d.row, d.x, d.y, fs);
            designer (b).provisional (modals[i]);
        }
    }

    Chain& n = chains[1 - active];
    n.setting = target;
    for (int i = 0; i < kKnobBands; ++i)
    {
        n.bands[i].current = modals[i];
        n.bands[i].present = present[i];
        n.bands[i].final = final[i];
    }
    build (n);
    active = 1 - active;

    job.setting = target;
    job.chainBuilt = true;
    job.chainIndex = active;
    for (int i = 0; i < kKnobBands; ++i)
    {
        JobBand& j = job.bands[i];
        j.present = present[i];
        j.ready = true;
        j.final = final[i];
        j.need = present[i] && ! final[i];   // the designers go on from the stand-in
    }
    job.pending = job.needsDesigner();
    return true;
}

// One try at the predesign cache, never a wait: true when it held the band's
// provisional design, now copied into the band's designer.
bool Engine::takeCached (KnobBand b, const BandDesign& d) noexcept
{
    if (predesign == nullptr || ! predesign->tryAcquire())
        return false;
    const auto& slot = predesign->slot (b);
    const bool hit = Predesign::holds (slot, *d.row, d.x, d.y, fs);
    if (hit)
        designer (b) = slot.designer;
    predesign->release();
    return hit;
}

// Keeps the job in step with the target: drops the refinement of a chain the
// target has left, and starts the next job when there is something new to
// build and its time has come.
void Engine::followTarget() noexcept
{
    if (job.pending && job.chainBuilt && ! sameChain (target, job.setting))
    {
        for (auto& d : designers)
            d.stop();
        job.pending = false;
        for (auto& band : job.bands)
            band.need = false;
    }
    if (job.pending)
        return;   // a job not yet heard is carried through

    // The chain that counts: the incoming one while a crossfade runs.
    const int k = crossfade == Crossfade::idle ? active : 1 - active;
    const Chain& ck = chains[k];
    if (sameChain (target, ck.setting))
    {
        if (ck.bands[0].awaitsDesign() || ck.bands[1].awaitsDesign())
            startExactJob (k);
    }
    else if (nextJobMayStart())
    {
        startJob (k);
    }
}

// Now, or kLeadHops hops before the running crossfade ends.
bool Engine::nextJobMayStart() const noexcept
{
    return crossfade == Crossfade::idle || (crossfade == Crossfade::fading && xfadeLen - xfPos <= (int64_t) kLeadHops * hop);
}

// A job for the target: each band takes its design from a chain that already
// has the same one (the chain that counts, or the outgoing chain while a
// crossfade runs), else its designer starts.
void Engine::startJob (int k) noexcept
{
    job.setting = target;
    job.pending = true;
    job.chainBuilt = false;
    job.chainIndex = -1;
    for (const KnobBand b : kEveryKnobBand)
    {
        JobBand& j = job.bands[(int) b];
        const BandDesign d = bandDesign (target, b);
        j.present = d.row != nullptr;
        j.need = false;
        j.ready = j.final = true;
        if (! j.present)
            continue;

        const ChainBand* src = nullptr;
        if (chains[k].band (b).present && sameDesign (chains[k].setting, target, b))
            src = &chains[k].band (b);
        else if (crossfade != Crossfade::idle && chains[active].band (b).present
                 && sameDesign (chains[active].setting, target, b))
            src = &chains[active].band (b);
        if (src != nullptr)
        {
            j.modal = src->gliding ? src->target : src->current;
            j.final = src->final || src->gliding;
        }
        else
        {
            j.ready = false;
            j.final = false;
        }
        if (! j.final)
        {
            j.need = true;
            startDesigner (b, d);
        }
    }
}

// The target is chain i's setting: only its provisional bands are designed
// further, to glide into the chain when finished.
void Engine::startExactJob (int i) noexcept
{
    const Chain& c = chains[i];
    job.setting = c.setting;
    job.pending = true;
    job.chainBuilt = true;
    job.chainIndex = i;
    for (const KnobBand b : kEveryKnobBand)
    {
        const ChainBand& band = c.band (b);
        JobBand& j = job.bands[(int) b];
        j.present = band.present;
        j.need = band.awaitsDesign();
        j.final = ! j.need;
        j.ready = true;   // the chain has a design; the job only refines it
        if (j.need)
            startDesigner (b, bandDesign (c.setting, b));
    }
}

// The band whose designer steps next: first one without a usable design yet,
// so that a chain waits for no refinement; then refinement, shelf first, but
// not for a chain still to be built that the target has already left (its
// refinement would be dropped once it is built). -1 when none.
int Engine::nextDesign() const noexcept
{
    for (int i = 0; i < kKnobBands; ++i)
        if (job.bands[i].need && ! job.bands[i].ready)
            return i;
    if (! job.chainBuilt && ! sameChain (target, job.setting))
        return -1;
    for (int i = 0; i < kKnobBands; ++i)
        if (job.bands[i].need)
            return i;
    return -1;
}

// Designer steps within this hop's budget: the urgent one while the sound
// waits for a first design (no chain built for the job, no crossfade
// running), else the background one.
void Engine::designWithinBudget() noexcept
{
    if (nextDesign() < 0)
        return;
    const bool urgent = ! job.chainBuilt && ! job.ready() && crossfade == Crossfade::idle;
    int budget = urgent ? kUrgentBudget : kBackgroundBudget;
    for (;;)
    {
        const KnobBand b = knobBand (nextDesign());
        rt::KnobDesigner& d = designer (b);
        JobBand& j = job.bands[(int) b];
        const bool done = d.step();
        if (! j.ready)
            j.ready = d.provisional (j.modal);
        if (done)
            designFinished (b);
        // A step always counts as some work, so the loop ends whatever
        // the designer reports.
        budget -= std::max (d.workHint, 1);
        if (budget < 1 || nextDesign() < 0 || (urgent && job.ready()))
            break;
    }
}

// A finished design: before the job's chain is built it becomes the job's
// design; after, it glides into that chain's band, unless the band has
// changed since.
void Engine::designFinished (KnobBand b) noexcept
{
    rt::KnobDesigner& d = designer (b);
    JobBand& j = job.bands[(int) b];
    j.need = false;
    if (job.chainBuilt)
    {
        Chain& c = chains[job.chainIndex];
        if (c.band (b).awaitsDesign() && sameDesign (c.setting, job.setting, b))
            startGlide (c, b, d.result);
    }
    else
    {
        j.modal = d.result;
        j.ready = j.final = true;
    }
    d.stop();
    if (job.chainBuilt && ! job.needsDesigner())
        job.pending = false;
}

// The job's chain, once its designs are ready and no crossfade runs: built
// beside the active one and warmed before it fades in. True when it built one.
bool Engine::buildNextChain() noexcept
{
    if (! job.pending || job.chainBuilt || crossfade != Crossfade::idle || ! job.ready())
        return false;
    Chain& n = chains[1 - active];
    n.setting = job.setting;
    for (int i = 0; i < kKnobBands; ++i)
    {
        n.bands[i].current = job.bands[i].modal;
        n.bands[i].present = job.bands[i].present;
        n.bands[i].final = job.bands[i].final;
    }
    build (n);
    const Setting& from = chains[active].setting;
    const bool switchedOn = (from.hp == 0 && n.setting.hp >= 1) || (from.lp == 5 && n.setting.lp < 5);
    curve = switchedOn ? &curveB : &curveA;
    crossfade = Crossfade::warming;
    warmPos = histPos - warmLen;
    job.chainBuilt = true;
    job.chainIndex = 1 - active;
    job.pending = job.needsDesigner();
    return true;
}

// The next slice of history through the incoming chain; when it has caught
// up with the present, the crossfade begins.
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
            n.warm (scratch[0].data(), len);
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
        crossfade = Crossfade::fading;
        xfPos = 0;
    }
}

void Engine::Chain::warm (double* x, long n) noexcept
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

} // namespace tessel
