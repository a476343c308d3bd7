#include "oc/calibration/CurveCache.h"

#include "oc/calibration/Calibration.h"
#include "oc/engine/Oversampling.h"

#include <cstring>
#include <list>
#include <mutex>

namespace oc
{
namespace
{
    // The calibration depends on the sample rate only through the oversampled
    // rate, so 48 kHz (4x) and 96 kHz (2x) share one entry.
    struct Entry
    {
        double oversampledRate;
        Tune tune;
        Curves curves;
    };

    bool sameTune (const Tune& a, const Tune& b) noexcept
    {
        // Tune is a plain block of doubles: compare it bit for bit.
        return std::memcmp (&a, &b, sizeof (Tune)) == 0;
    }
}

Curves cachedCurves (double fs, const Tune& tune)
{
    // Calibrations of different rates are independent, but serialising them is
    // simpler and costs nothing in practice: hosts prepare one rate at a time.
    static std::mutex mutex;
    static std::list<Entry> entries;

    const double rate = fs * oversamplingFor (fs);
    std::lock_guard<std::mutex> lock (mutex);
    for (const auto& e : entries)
        if (e.oversampledRate == rate && sameTune (e.tune, tune))
            return e.curves;

    entries.push_back ({ rate, tune, calibrateCurves (tune, fs) });
    return entries.back().curves;
}
} // namespace oc
