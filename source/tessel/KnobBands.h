#pragma once

#include "tessel/Setting.h"
#include "tessel/model/BaryRows.h"

namespace tessel
{

// The two bands whose filters follow continuous knobs and are designed while
// they move: the shelf network (both shelves in one design) and the mid bell.
// Their order is the order they take in a chain of filters. The functions
// here depend on their arguments alone; any thread may call them.
enum class KnobBand
{
    shelf,
    bell
};

constexpr int kKnobBands = 2;
inline constexpr KnobBand kEveryKnobBand[kKnobBands] = { KnobBand::shelf, KnobBand::bell };

constexpr KnobBand knobBand (int index) noexcept { return kEveryKnobBand[index]; }

// What designing a band for a setting takes: its table row and the two knob
// positions. The row is null when the setting has no such band (both shelves
// off, the bell off, or the equaliser section switched out).
struct BandDesign
{
    const model::Bary* row = nullptr;
    double x = 0.5;
    double y = 0.5;
};

// The shelf network's row is chosen by the high-pass, low-shelf and
// high-shelf switches (x = low gain, y = high gain); the bell's by Hi-Q and
// the mid switch (x = mid gain; y plays no part and stays 0.5).
BandDesign bandDesign (const Setting& s, KnobBand band) noexcept;

// True when two settings give the band the same design: the same row, and
// equal values of the knobs that row reads.
bool sameDesign (const Setting& a, const Setting& b, KnobBand band) noexcept;

} // namespace tessel
