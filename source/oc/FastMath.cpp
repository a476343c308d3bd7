#include "oc/FastMath.h"

#include <cmath>

namespace oc
{
namespace fastmath
{
    namespace
    {
        LogTable makeLogTable() noexcept
        {
            LogTable table;
            constexpr int n = 1 << LogTable::kBits;
            for (int i = 0; i <= n; ++i)
            {
                table.inverse[i] = 1.0 / (1.0 + (double) i / n);
                // The logarithm of the point the rounded reciprocal stands for,
                // so that the table and ln(m * inverse) sum to ln m.
                table.logCentre[i] = -std::log (table.inverse[i]);
            }
            return table;
        }
    }

    const LogTable kLogTable = makeLogTable();
} // namespace fastmath
} // namespace oc
