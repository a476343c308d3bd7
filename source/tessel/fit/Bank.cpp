/*
 * Designs every fixed-control filter of one sample rate with the default options and converts each
 * fit to modal form. cachedBank puts designBank behind a per-rate cache, so each rate is designed
 * once and later callers share the result.
 */
#include "tessel/fit/Bank.h"

#include "dsp/RateCache.h"
#include "tessel/Analog.h"
#include "tessel/fit/Design.h"
#include "tessel/model/BaryRows.h"

namespace tessel
{

Bank designBank (double fs)
{
    const DesignOpts opts;   // 40 phase rounds, 40 LM iterations, second pass
    auto fitted = [&] (const Analog& a) { return toModal (design (a, fs, opts)); };

    Bank b;
    b.fs = fs;
    b.base = fitted (fixedSection (0, 0));
    // hp[0] stays default-constructed because index 0 is the unused no-high-pass slot.
    for (int i = 1; i <= 4; ++i)
        b.hp[i] = fitted (bary (1, model::kHighPass[(size_t) i], 0.5, 0.5));
    for (int i = 0; i <= 4; ++i)
        b.lp[i] = fitted (fixedSection (4, i + 1));
    b.eqOut = fitted (fixedSection (6, 6));
    for (int h = 0; h < 4; ++h)
        for (int l = 0; l < 5; ++l)
            b.pair[h][l] = fitted (bary (5, model::kPair[(size_t) (h * 5 + l)], 0.5, 0.5));
    return b;
}

Bank cachedBank (double fs)
{
    static dsp::RateCache<double, Bank> cache;
    return cache.get (fs, [fs] { return designBank (fs); });
}

} // namespace tessel
