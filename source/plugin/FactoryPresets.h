#pragma once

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
inline constexpr std::array<const char*, kNumColumns> kColumns {
    "reduction", "gain", "mode", "stereo", "reduction2", "gain2", "mode2", "mix", "scHz", "scSlope", "emph",
    "tsHp", "tsLf", "tsLfGain", "tsMid", "tsMidGain", "tsHiQ", "tsHf", "tsHfGain"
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
struct Fixed
{
    const char* id;
    float value;
};
inline constexpr std::array<Fixed, 5> kFixed {
    Fixed { "tsOn", 1.0f }, Fixed { "tsLp", 5.0f }, Fixed { "tsEqIn", 1.0f }, Fixed { "tsFiltIn", 1.0f },
    Fixed { "tsPhase", 0.0f }
};

inline constexpr std::array<const char*, 15> kKeyDefaults {
    "extKey", "extDb", "lsOn", "lsHz", "lsDb", "bellOn", "bellHz", "bellDb", "bellQ", "hsOn", "hsHz", "hsDb",
    "lpOn", "lpHz", "lpSlope"
};

// Columns that only matter when the two channels have settings of their own.
constexpr bool isSecondChannel (int column) noexcept
{
    return column == 4 || column == 5 || column == 6;
}
constexpr int kStereoColumn = 3;
} // namespace presets
