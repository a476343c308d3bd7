#include "oc/CurveCache.h"

#include "oc/Calibration.h"

#include <cstring>
#include <list>
#include <mutex>

namespace oc
{
namespace
{
    struct Entry
    {
        double fs;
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

    std::lock_guard<std::mutex> lock (mutex);
    for (const auto& e : entries)
        if (e.fs == fs && sameTune (e.tune, tune))
            return e.curves;

    entries.push_back ({ fs, tune, calibrateCurves (tune, fs) });
    return entries.back().curves;
}
} // namespace oc
