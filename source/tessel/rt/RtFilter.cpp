#include "tessel/rt/RtFilter.h"

namespace tessel::rt
{

void RtFilter::load (const Modal& m) noexcept
{
    int c = 0;
    d = m.coef[c++];
    nFir = m.nFir;
    for (int k = 0; k < nFir; ++k)
        firCoef[k] = m.coef[c++];
    nReal = m.nReal;
    int offset = 0;
    for (int i = 0; i < nReal; ++i)
    {
        realPole[i] = m.realPole[i];
        realMult[i] = m.realMult[i];
        realOffset[i] = offset;
        for (int j = 0; j < realMult[i]; ++j)
            realCoef[offset + j] = m.coef[c++];
        offset += realMult[i];
    }
    nPairs = m.nPairs;
    for (int k = 0; k < nPairs; ++k)
    {
        pairRe[k] = m.pairRe[k];
        pairIm[k] = m.pairIm[k];
        coefRe[k] = m.coef[c++];
        coefIm[k] = m.coef[c++];
    }
    clear();
}

void RtFilter::clear() noexcept
{
    for (int k = 0; k < kCap; ++k)
    {
        firHist[k] = 0.0;
        realState[k] = 0.0;
        stateRe[k] = 0.0;
        stateIm[k] = 0.0;
    }
}

// The per-sample arithmetic below and the block kernel further down perform
// the same operations in the same order, so a filter gives bit-identical
// output whichever of the two runs it.
double RtFilter::process (double x) noexcept
{
    double y = d * x;
    for (int k = 0; k < nFir; ++k)
        y = y + firCoef[k] * firHist[k];
    const int terms = realTerms();
    for (int j = 0; j < terms; ++j)
        y = y + realCoef[j] * realState[j];
    for (int k = 0; k < nPairs; ++k)
        y = y + 2.0 * (coefRe[k] * stateRe[k] - coefIm[k] * stateIm[k]);

    for (int k = nFir - 1; k > 0; --k)
        firHist[k] = firHist[k - 1];
    if (nFir > 0)
        firHist[0] = x;
    for (int i = 0; i < nReal; ++i)
    {
        const double p = realPole[i];
        double* s = realState + realOffset[i];
        for (int j = realMult[i] - 1; j > 0; --j)
            s[j] = s[j - 1] + p * s[j];
        s[0] = x + p * s[0];
    }
    for (int k = 0; k < nPairs; ++k)
    {
        const double re = x + (pairRe[k] * stateRe[k] - pairIm[k] * stateIm[k]);
        const double im = pairRe[k] * stateIm[k] + pairIm[k] * stateRe[k];
        stateRe[k] = re;
        stateIm[k] = im;
    }
    return y;
}

void RtFilter::blend (const Modal& a, const Modal& b, double t) noexcept
{
    const double u = 1.0 - t;
    int c = 0;
    d = u * a.coef[c] + t * b.coef[c];
    ++c;
    for (int k = 0; k < nFir; ++k, ++c)
        firCoef[k] = u * a.coef[c] + t * b.coef[c];
    const int terms = realTerms();
    for (int j = 0; j < terms; ++j, ++c)
        realCoef[j] = u * a.coef[c] + t * b.coef[c];
    for (int k = 0; k < nPairs; ++k)
    {
        coefRe[k] = u * a.coef[c] + t * b.coef[c];
        ++c;
        coefIm[k] = u * a.coef[c] + t * b.coef[c];
        ++c;
    }
}

namespace
{
// Two doubles side by side: the left channel in lane 0, the right in lane 1.
// Every operation acts lane by lane with the scalar code's rounding.
typedef double V2 __attribute__ ((vector_size (16)));

template <bool WriteOut>
void run2 (RtFilter& fl, RtFilter& fr, double* l, double* r, long n) noexcept
{
    constexpr int cap = RtFilter::kCap;
    const int nFir = fl.nFir, nPairs = fl.nPairs, terms = fl.realTerms(), nReal = fl.nReal;

    const V2 d = { fl.d, fr.d };
    V2 firCoef[cap], firHist[cap], realCoef[cap], realState[cap];
    V2 coefRe[cap], coefIm[cap], pairRe[cap], pairIm[cap], stateRe[cap], stateIm[cap];
    for (int k = 0; k < nFir; ++k)
    {
        firCoef[k] = V2 { fl.firCoef[k], fr.firCoef[k] };
        firHist[k] = V2 { fl.firHist[k], fr.firHist[k] };
    }
    for (int j = 0; j < terms; ++j)
    {
        realCoef[j] = V2 { fl.realCoef[j], fr.realCoef[j] };
        realState[j] = V2 { fl.realState[j], fr.realState[j] };
    }
    V2 termPole[cap];
    bool chained[cap];
    for (int i = 0; i < nReal; ++i)
        for (int j = 0; j < fl.realMult[i]; ++j)
        {
            termPole[fl.realOffset[i] + j] = V2 { fl.realPole[i], fr.realPole[i] };
            chained[fl.realOffset[i] + j] = j > 0;
        }
    for (int k = 0; k < nPairs; ++k)
    {
        coefRe[k] = V2 { fl.coefRe[k], fr.coefRe[k] };
        coefIm[k] = V2 { fl.coefIm[k], fr.coefIm[k] };
        pairRe[k] = V2 { fl.pairRe[k], fr.pairRe[k] };
        pairIm[k] = V2 { fl.pairIm[k], fr.pairIm[k] };
        stateRe[k] = V2 { fl.stateRe[k], fr.stateRe[k] };
        stateIm[k] = V2 { fl.stateIm[k], fr.stateIm[k] };
    }
    const V2 two = { 2.0, 2.0 };

    for (long t = 0; t < n; ++t)
    {
        const V2 x = { l[t], r[t] };
        V2 y = d * x;
        for (int k = 0; k < nFir; ++k)
            y = y + firCoef[k] * firHist[k];
        for (int j = 0; j < terms; ++j)
            y = y + realCoef[j] * realState[j];
        for (int k = 0; k < nPairs; ++k)
            y = y + two * (coefRe[k] * stateRe[k] - coefIm[k] * stateIm[k]);

        for (int k = nFir - 1; k > 0; --k)
            firHist[k] = firHist[k - 1];
        if (nFir > 0)
            firHist[0] = x;
        // Each term takes the previous term of its pole (or the input, for a
        // pole's first term) as it was before this sample: hence downwards.
        for (int j = terms - 1; j >= 0; --j)
            realState[j] = (chained[j] ? realState[j - 1] : x) + termPole[j] * realState[j];
        for (int k = 0; k < nPairs; ++k)
        {
            const V2 re = x + (pairRe[k] * stateRe[k] - pairIm[k] * stateIm[k]);
            const V2 im = pairRe[k] * stateIm[k] + pairIm[k] * stateRe[k];
            stateRe[k] = re;
            stateIm[k] = im;
        }
        if constexpr (WriteOut)
        {
            l[t] = y[0];
            r[t] = y[1];
        }
    }

    for (int k = 0; k < nFir; ++k)
    {
        fl.firHist[k] = firHist[k][0];
        fr.firHist[k] = firHist[k][1];
    }
    for (int j = 0; j < terms; ++j)
    {
        fl.realState[j] = realState[j][0];
        fr.realState[j] = realState[j][1];
    }
    for (int k = 0; k < nPairs; ++k)
    {
        fl.stateRe[k] = stateRe[k][0];
        fr.stateRe[k] = stateRe[k][1];
        fl.stateIm[k] = stateIm[k][0];
        fr.stateIm[k] = stateIm[k][1];
    }
}
} // namespace

template <bool WriteOut>
void block2 (RtFilter& left, RtFilter& right, double* l, double* r, long n) noexcept
{
    run2<WriteOut> (left, right, l, r, n);
}

template void block2<true> (RtFilter&, RtFilter&, double*, double*, long) noexcept;
template void block2<false> (RtFilter&, RtFilter&, double*, double*, long) noexcept;

} // namespace tessel::rt
