/*
 * Maps a setting to the table row and knob positions of its shelf or bell design, and compares two
 * settings by those.
 */
#include "tessel/KnobBands.h"

namespace tessel
{
namespace
{
const model::Bary* rowAt (const model::Bary* table, size_t size, int index) noexcept
{
    // An index outside the table, or a row without support points, gives null, so both count as no
    // band.
    if (index < 0 || (size_t) index >= size || table[index].n < 1)
        return nullptr;
    return &table[index];
}
} // namespace

BandDesign bandDesign (const Setting& s, KnobBand band) noexcept
{
    BandDesign d;
    if (band == KnobBand::shelf)
    {
        // With the equaliser out, only hp picks the row. Index hp*20 + lf*4 + hf, e.g. hp 2, lf 1,
        // hf 3 gives 47.
        const int lf = s.eqIn ? s.lf : 0;
        const int hf = s.eqIn ? s.hf : 0;
        d.row = rowAt (model::kNetR.data(), model::kNetR.size(), s.hp * 20 + lf * 4 + hf);
        d.x = s.lfGain;
        d.y = s.hfGain;
    }
    else if (s.eqIn && s.mid >= 1)
    {
        // mid 1..6 maps to 0..5; e.g. hiQ 1, mid 2 gives 7.
        d.row = rowAt (model::kMid.data(), model::kMid.size(), s.hiQ * 6 + s.mid - 1);
        d.x = s.midGain;
    }
    return d;
}

bool sameDesign (const Setting& a, const Setting& b, KnobBand band) noexcept
{
    const BandDesign da = bandDesign (a, band);
    const BandDesign db = bandDesign (b, band);
    if (da.row != db.row)
        return false;
    if (da.row == nullptr)
        return true;
    // Knobs the row does not read (useX or useY zero) may differ.
    return (da.row->useX == 0 || da.x == db.x) && (da.row->useY == 0 || da.y == db.y);
}

} // namespace tessel
