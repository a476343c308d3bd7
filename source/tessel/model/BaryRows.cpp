/*
 * Works out at compile time where each barycentric row's coefficients start in kTheta. build
 * places the rows in table order (high-pass, shelf network, mid bell, pairs), and each row starts
 * where the previous row's rowDoubles end. The static_asserts check that the last row starts at
 * 14700 and that the rows fill kThetaSize exactly. The exported arrays are copies of that
 * constexpr result.
 */
#include "tessel/model/BaryRows.h"

namespace tessel::model
{
namespace
{
// Row shapes; the offsets are filled in below, cumulatively in the order the
// coefficient table is laid out: high-pass, shelf network, mid bell, pairs.
struct Shape
{
    int32_t n, degX, degY, useX, useY;
};

// Shelf rows 1..19 of each high-pass block: n and degY. Row 0 (both shelves
// off) is empty; lf = 0 rows use y only, hf = 0 rows use x only.
constexpr int32_t kNetN[5][19] = {
    { 5, 5, 5, 5, 6, 7, 7, 6, 6, 6, 6, 6, 7, 7, 6, 6, 7, 7, 7 },
    { 5, 3, 3, 7, 7, 7, 7, 7, 6, 7, 7, 6, 7, 6, 7, 6, 7, 7, 7 },
    { 4, 4, 5, 6, 7, 7, 7, 7, 7, 6, 7, 6, 7, 7, 7, 7, 7, 7, 7 },
    { 4, 3, 4, 6, 7, 7, 7, 6, 6, 7, 7, 6, 6, 7, 7, 6, 7, 7, 7 },
    { 4, 4, 4, 4, 7, 6, 6, 5, 7, 6, 6, 7, 7, 7, 6, 6, 7, 6, 7 },
};
constexpr int32_t kNetDegY[5][19] = {
    { 4, 4, 3, 3, 3, 4, 4, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 3, 4 },
    { 4, 3, 3, 3, 3, 4, 4, 3, 4, 3, 4, 3, 4, 3, 3, 3, 4, 3, 3 },
    { 4, 4, 4, 3, 4, 4, 3, 3, 4, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3 },
    { 4, 4, 4, 3, 3, 4, 4, 3, 4, 4, 4, 3, 3, 3, 4, 3, 4, 3, 4 },
    { 3, 4, 4, 3, 3, 3, 3, 3, 3, 4, 4, 3, 3, 3, 3, 3, 3, 3, 4 },
};
constexpr int32_t kPairN[20] = { 9, 9, 9, 8, 8, 10, 8, 10, 4, 6, 8, 7, 5, 3, 3, 5, 5, 5, 5, 5 };
constexpr int32_t kMidShape[12][2] = { { 4, 2 }, { 4, 2 }, { 5, 2 }, { 5, 3 }, { 5, 4 }, { 5, 3 },
                                       { 3, 4 }, { 5, 2 }, { 5, 2 }, { 5, 3 }, { 4, 3 }, { 4, 3 } };

struct Tables
{
    std::array<Bary, 5> highPass {};
    std::array<Bary, 20> pair {};
    std::array<Bary, 100> netR {};
    std::array<Bary, 12> mid {};
};

constexpr Bary place (Shape s, int32_t& offset)
{
    Bary b { s.n, s.degX, s.degY, s.useX, s.useY, offset };
    offset += rowDoubles (b);
    return b;
}

constexpr Tables build()
{
    Tables t;
    int32_t offset = 0;

    // Empty rows (n = 0) take zero doubles, so highPass[0] and each shelf row 0 share the offset
    // of the row placed after them.
    t.highPass[0] = place ({ 0, 0, 0, 0, 0 }, offset);
    for (int hp = 1; hp <= 4; ++hp)
        t.highPass[(std::size_t) hp] = place ({ 3, 0, 0, 0, 0 }, offset);

    for (int hp = 0; hp < 5; ++hp)
    {
        for (int r = 0; r < 20; ++r)
        {
            // r encodes the two shelf switches as lf * 4 + hf. For example, r = 9 gives lf = 2 and
            // hf = 1, reads entry 8 of kNetN and kNetDegY, and uses both x and y.
            const int lf = r / 4, hf = r % 4;
            Shape s { 0, 0, 0, 0, 0 };
            if (r > 0)
                s = { kNetN[hp][r - 1], 2, kNetDegY[hp][r - 1], lf > 0 ? 1 : 0, hf > 0 ? 1 : 0 };
            t.netR[(std::size_t) (hp * 20 + r)] = place (s, offset);
        }
    }

    for (int r = 0; r < 12; ++r)
        t.mid[(std::size_t) r] = place ({ kMidShape[r][0], kMidShape[r][1], 0, 1, 0 }, offset);

    for (int r = 0; r < 20; ++r)
        t.pair[(std::size_t) r] = place ({ kPairN[r], 0, 0, 0, 0 }, offset);

    return t;
}

constexpr Tables kTables = build();

// pair[19] has n = 5 and one basis term, so 2 * 6 = 12 doubles take it from 14700 to kThetaSize =
// 14712.
static_assert (kTables.pair[19].offset == 14700, "the pair rows end the coefficient table");
static_assert (kTables.pair[19].offset + rowDoubles (kTables.pair[19]) == kThetaSize,
               "the rows cover the coefficient table exactly");
} // namespace

const std::array<Bary, 5> kHighPass = kTables.highPass;
const std::array<Bary, 20> kPair = kTables.pair;
const std::array<Bary, 100> kNetR = kTables.netR;
const std::array<Bary, 12> kMid = kTables.mid;

} // namespace tessel::model
