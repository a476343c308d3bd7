/*
 * Unpacks a Modal's single coefficient array into the filter's separate arrays, runs the filter
 * one sample at a time, and interpolates coefficients between two Modals. load reads coef in
 * column order: direct term, delayed-input terms, each real pole's terms, then each pair's real
 * and imaginary parts. blend walks the same order using the counts load set, so it needs a prior
 * load of the same structure.
 */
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
        // realOffset is the running sum of multiplicities: with multiplicities 2 and 3 the offsets
        // are 0 and 2, and realTerms() gives 2 + 3 = 5.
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
    // A newly loaded filter starts from zero states, including entries beyond the new counts.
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

// The plain reference of the block loops (SideBySide.h): they perform the
// per-sample arithmetic below in the same order, so a filter gives
// bit-identical output whichever runs it.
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

    // The output above uses every state from before this sample; only then do the histories and
    // states advance.
    for (int k = nFir - 1; k > 0; --k)
        firHist[k] = firHist[k - 1];
    if (nFir > 0)
        firHist[0] = x;
    for (int i = 0; i < nReal; ++i)
    {
        const double p = realPole[i];
        double* s = realState + realOffset[i];
        // Runs downwards so each term adds the previous term's value from before this sample; the
        // pole's first term takes the input instead.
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
    // With t = 0 this gives a's coefficients and with t = 1 b's.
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

} // namespace tessel::rt
