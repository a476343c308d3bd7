#include "oc/calibration/CurveCache.h"

#include "dsp/RateCache.h"
#include "oc/calibration/Calibration.h"
#include "oc/engine/Oversampling.h"

#include <cstring>

namespace oc
{
namespace
{
    // The calibration depends on the sample rate only through the oversampled
    // rate, so 48 kHz (4x) and 96 kHz (2x) share one entry.
    struct Key
    {
        double oversampledRate;
        Tune tune;

        bool operator== (const Key& o) const noexcept
        {
            // Tune is a plain block of doubles: compare it bit for bit.
            return oversampledRate == o.oversampledRate && std::memcmp (&tune, &o.tune, sizeof (Tune)) == 0;
        }
    };
}

Curves cachedCurves (double fs, const Tune& tune)
{
    static dsp::RateCache<Key, Curves> cache;
    return cache.get ({ fs * oversamplingFor (fs), tune }, [&] { return calibrateCurves (tune, fs); });
}
} // namespace oc
