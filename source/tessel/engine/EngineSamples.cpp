#include "tessel/engine/Engine.h"

#include <algorithm>

// The engine's work per sample: the fixed filters, the histories, the active
// chain (and the incoming one during a crossfade), the glides.
namespace tessel
{
namespace
{
// Copies n values to the ring from position `start` on (n at most the ring's
// size): two contiguous stretches at most, around the ring's end.
void toRing (std::vector<double>& ring, int64_t mask, int64_t start, const double* x, int n) noexcept
{
    const size_t first = (size_t) (start & mask);
    const size_t head = std::min ((size_t) n, ring.size() - first);
    std::copy (x, x + head, ring.data() + first);
    std::copy (x + head, x + n, ring.data());
}

// Copies n values from the ring, from position `start` on.
void fromRing (const std::vector<double>& ring, int64_t mask, int64_t start, double* x, int n) noexcept
{
    const size_t first = (size_t) (start & mask);
    const size_t head = std::min ((size_t) n, ring.size() - first);
    std::copy (ring.data() + first, ring.data() + first + head, x);
    std::copy (ring.data(), ring.data() + (n - head), x + head);
}
} // namespace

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
    const bool fading = crossfade == Crossfade::fading;
    if (fading)
    {
        glideStep (b);
        mixAmount = (*curve)[(size_t) xfPos];
    }
    const bool ahead = histPos < fixedEnd;
    for (int c = 0; c < channels; ++c)
    {
        const size_t at = (size_t) (histPos & historyMask);
        if (! ahead)
        {
            const double f = base[c].process (ch[c][index]);
            histBase[c][at] = f;
            histEqOut[c][at] = eqOut[c].process (f);
        }
        const double f = histBase[c][at];
        const double g = histEqOut[c][at];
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
        crossfade = Crossfade::idle;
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
        const bool fading = crossfade == Crossfade::fading;
        // A gliding filter changes its coefficients every sample.
        if (a.gliding() || (fading && b.gliding()))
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

void Engine::runFixed (const float* const* ch, int n) noexcept
{
    const int skip = (int) std::min<int64_t> (std::max<int64_t> (fixedEnd - histPos, 0), n);
    for (int done = skip; done < n;)
    {
        const int len = std::min (n - done, kFixedChunk);
        fixedStretch (ch, done, histPos + done, len);
        done += len;
    }
    fixedEnd = std::max (fixedEnd, histPos + n);
}

// The base and equaliser-out filters over n samples of ch from `index` on
// (n at most kFixedChunk), their outputs into the rings from position `from`
// on. With two channels both filters run in one call, one behind the other.
void Engine::fixedStretch (const float* const* ch, int index, int64_t from, int n) noexcept
{
    double x[2][kFixedChunk], mid[2][kFixedChunk];
    for (int c = 0; c < channels; ++c)
    {
        const float* in = ch[c] + index;
        for (int i = 0; i < n; ++i)
            x[c][i] = in[i];
    }
    if (channels == 2)
    {
        rt::series2 (base, eqOut, x[0], x[1], mid[0], mid[1], n);
        for (int c = 0; c < 2; ++c)
        {
            toRing (histBase[c], historyMask, from, mid[c], n);
            toRing (histEqOut[c], historyMask, from, x[c], n);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            mid[0][i] = base[0].process (x[0][i]);
            x[0][i] = eqOut[0].process (mid[0][i]);
        }
        toRing (histBase[0], historyMask, from, mid[0], n);
        toRing (histEqOut[0], historyMask, from, x[0], n);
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

    // The base and equaliser-out outputs that runFixed() has not made yet.
    const int ahead = (int) std::min<int64_t> (std::max<int64_t> (fixedEnd - start, 0), len);
    if (ahead < len)
        fixedStretch (ch, index + ahead, start + ahead, len - ahead);

    auto feed = [&] (const Chain& chain, double (*x)[kMax])
    {
        for (int c = 0; c < channels; ++c)
            fromRing (chain.useEqOutPath ? histEqOut[c] : histBase[c], historyMask, start, x[c], len);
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
            crossfade = Crossfade::idle;
        }
    }
    histPos += len;
}

} // namespace tessel
