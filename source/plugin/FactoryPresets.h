#pragma once

#include "plugin/ParameterTable.h"

#include <array>
#include <cstddef>

// The factory presets: the settings a user can start from, grouped into
// categories for the preset menu.
namespace presets
{
constexpr int kNumColumns = 19;
constexpr int kNumRows = 16;

// The parameters a row sets, in the order they are applied. Values are in
// each parameter's own range; choices are indices.
inline constexpr std::array<params::Index, kNumColumns> kColumns {
    params::reduction, params::gain, params::mode, params::stereo, params::reduction2, params::gain2, params::mode2,
    params::mix, params::scHz, params::scSlope, params::emph, params::tsHp, params::tsLf, params::tsLfGain,
    params::tsMid, params::tsMidGain, params::tsHiQ, params::tsHf, params::tsHfGain
};

struct Row
{
    const char* category; // empty: listed without a heading
    const char* name;
    std::array<float, kNumColumns> values;

    float value (int column) const noexcept { return values[(std::size_t) column]; }
};

extern const std::array<Row, kNumRows> kRows;

// Every row also leaves the equaliser in, its low-pass off and its phase
// normal, and returns the key filter parameters below to their defaults.
// The equaliser's switch is applied just before its high-pass column, the
// others after the last column.
struct Fixed
{
    params::Index param;
    float value;
};
inline constexpr std::array<Fixed, 5> kFixed {
    Fixed { params::tsOn, 1.0f }, Fixed { params::tsLp, 5.0f }, Fixed { params::tsEqIn, 1.0f },
    Fixed { params::tsFiltIn, 1.0f }, Fixed { params::tsPhase, 0.0f }
};

inline constexpr std::array<params::Index, 15> kKeyDefaults {
    params::extKey, params::extDb, params::lsOn, params::lsHz, params::lsDb, params::bellOn, params::bellHz,
    params::bellDb, params::bellQ, params::hsOn, params::hsHz, params::hsDb, params::lpOn, params::lpHz,
    params::lpSlope
};

// Columns that only matter when the two channels have settings of their own.
constexpr bool isSecondChannel (int column) noexcept
{
    return column == 4 || column == 5 || column == 6;
}
constexpr int kStereoColumn = 3;
} // namespace presets
