#pragma once

#include <array>
#include <cstddef>

// Every host parameter in one table: its ID, display name, kind, range,
// default, text rules and group. The layout, the audio thread's knob reads,
// the presets, the saved state and kestra-render's parameter list all read
// it. The row order is the host's parameter index and never changes; the IDs
// are stored in hosts' projects and in saved states.
namespace params
{
enum class Kind
{
    number,  // continuous float
    choice,  // index into the choice texts
    toggle   // bool
};

// Value-to-text rules of the number parameters; plain is the framework's.
enum class Text
{
    plain, percent, mixPercent, decibel, frequency, keyHighPass, q, tesselGain
};

// Text-to-value rules; plain parses the text as a number (the framework's).
enum class Parse
{
    plain, fromPercent, tesselGain
};

enum class Group
{
    compressor,  // the compressor and its routing
    key,         // the side-chain key filter
    tessel       // the equaliser stage
};

struct Param
{
    const char* id;
    const char* name;
    Kind kind;
    Group group;
    float min, max, skew;  // plain range of a number
    float def;             // plain default: a number's value, a choice's index, 0 or 1
    const char* choices;   // a choice's texts, separated by '|'
    Text text;
    Parse parse;
    // Part of A/B snapshots and undo; the rest belongs to the moment (bypass,
    // meter view, key listen, level match) rather than to the sound.
    bool tracked;
};

// Host order: each name is the parameter's index.
enum Index
{
    reduction, gain, mode, bypass, stereo, reduction2, gain2, mode2, meter, mix, match,
    scHz, scSlope, emph, extKey, extDb, listen, lsOn, lsHz, lsDb, bellOn,
    bellHz, bellDb, bellQ, hsOn, hsHz, hsDb, lpOn, lpHz, lpSlope,
    tsOn, tsHf, tsHfGain, tsMid, tsMidGain, tsHiQ, tsLf, tsLfGain, tsHp, tsLp, tsEqIn, tsFiltIn, tsPhase,
    kCount
};

namespace row
{
constexpr Param number (const char* id, const char* name, Group g, float lo, float hi, float skew, float def,
                        Text text, Parse parse = Parse::plain, bool tracked = true)
{
    return { id, name, Kind::number, g, lo, hi, skew, def, "", text, parse, tracked };
}
constexpr Param percent (const char* id, const char* name, float def)
{
    return number (id, name, Group::compressor, 0.0f, 1.0f, 1.0f, def, Text::percent, Parse::fromPercent);
}
constexpr Param decibel (const char* id, const char* name, Group g, float lo, float hi)
{
    return number (id, name, g, lo, hi, 1.0f, 0.0f, Text::decibel);
}
constexpr Param frequency (const char* id, const char* name, float lo, float hi, float def)
{
    return number (id, name, Group::key, lo, hi, 0.3f, def, Text::frequency);
}
constexpr Param tesselGain (const char* id, const char* name)
{
    return number (id, name, Group::tessel, 0.0f, 1.0f, 1.0f, 0.5f, Text::tesselGain, Parse::tesselGain);
}
constexpr Param choice (const char* id, const char* name, Group g, const char* choices, int def, bool tracked = true)
{
    return { id, name, Kind::choice, g, 0.0f, 0.0f, 1.0f, (float) def, choices, Text::plain, Parse::plain, tracked };
}
constexpr Param toggle (const char* id, const char* name, Group g, bool def, bool tracked = true)
{
    return { id, name, Kind::toggle, g, 0.0f, 1.0f, 1.0f, def ? 1.0f : 0.0f, "", Text::plain, Parse::plain, tracked };
}

// The single-precision values 0x3E8E1006 and 0x3EA4CC03.
constexpr float kReductionDefault = 0.277466f;
constexpr float kGainDefault = 0.321869f;
constexpr const char* kCompressorModes = "Compress|Limit";
constexpr const char* kSlopes = "6 dB|12 dB|24 dB";
constexpr auto C = Group::compressor;
constexpr auto K = Group::key;
constexpr auto T = Group::tessel;
} // namespace row

// clang-format off
inline constexpr std::array<Param, kCount> kTable {
    row::percent ("reduction", "Reduction", row::kReductionDefault),
    row::percent ("gain", "Gain", row::kGainDefault),
    row::choice ("mode", "Mode", row::C, row::kCompressorModes, 0),
    row::toggle ("bypass", "Bypass", row::C, false, false),
    row::choice ("stereo", "Stereo Mode", row::C, "Stereo|Dual L/R|Mid/Side", 0),
    row::percent ("reduction2", "Reduction 2", row::kReductionDefault),
    row::percent ("gain2", "Gain 2", row::kGainDefault),
    row::choice ("mode2", "Mode 2", row::C, row::kCompressorModes, 0),
    row::choice ("meter", "Meter", row::C, "Gain Reduction|+4|+10", 0, false),
    row::number ("mix", "Mix", row::C, 0.0f, 1.0f, 1.0f, 1.0f, Text::mixPercent, Parse::fromPercent),
    row::toggle ("match", "Level Match", row::C, false, false),

    row::number ("scHz", "Key High-Pass", row::K, 0.0f, 2000.0f, 0.3f, 0.0f, Text::keyHighPass),
    row::choice ("scSlope", "Key High-Pass Slope", row::K, row::kSlopes, 0),
    row::decibel ("emph", "Emphasis", row::K, 0.0f, 12.0f),
    row::toggle ("extKey", "External Key", row::K, false),
    row::decibel ("extDb", "External Key Level", row::K, -24.0f, 24.0f),
    row::toggle ("listen", "Key Listen", row::K, false, false),
    row::toggle ("lsOn", "Key Low Shelf", row::K, false),
    row::frequency ("lsHz", "Key Low Shelf Freq", 20.0f, 1000.0f, 100.0f),
    row::decibel ("lsDb", "Key Low Shelf Gain", row::K, -18.0f, 18.0f),
    row::toggle ("bellOn", "Key Bell", row::K, false),
    row::frequency ("bellHz", "Key Bell Freq", 40.0f, 16000.0f, 1000.0f),
    row::decibel ("bellDb", "Key Bell Gain", row::K, -18.0f, 18.0f),
    row::number ("bellQ", "Key Bell Q", row::K, 0.3f, 8.0f, 0.5f, 1.0f, Text::q),
    row::toggle ("hsOn", "Key High Shelf", row::K, false),
    row::frequency ("hsHz", "Key High Shelf Freq", 1000.0f, 16000.0f, 5000.0f),
    row::decibel ("hsDb", "Key High Shelf Gain", row::K, -18.0f, 18.0f),
    row::toggle ("lpOn", "Key Low-Pass", row::K, false),
    row::frequency ("lpHz", "Key Low-Pass Freq", 1000.0f, 20000.0f, 10000.0f),
    row::choice ("lpSlope", "Key Low-Pass Slope", row::K, row::kSlopes, 1),

    row::toggle ("tsOn", "Tessel In", row::T, true),
    row::choice ("tsHf", "Tessel High", row::T, "Off|16 kHz|12 kHz|10 kHz", 0),
    row::tesselGain ("tsHfGain", "Tessel High Gain"),
    row::choice ("tsMid", "Tessel Mid", row::T, "Off|360 Hz|700 Hz|1.6 kHz|3.2 kHz|4.8 kHz|7.2 kHz", 0),
    row::tesselGain ("tsMidGain", "Tessel Mid Gain"),
    row::toggle ("tsHiQ", "Tessel Hi-Q", row::T, true),
    row::choice ("tsLf", "Tessel Low", row::T, "Off|35 Hz|60 Hz|110 Hz|220 Hz", 0),
    row::tesselGain ("tsLfGain", "Tessel Low Gain"),
    row::choice ("tsHp", "Tessel High Pass", row::T, "Off|45 Hz|70 Hz|160 Hz|360 Hz", 0),
    row::choice ("tsLp", "Tessel Low Pass", row::T, "6 kHz|8 kHz|10 kHz|14 kHz|18 kHz|Off", 5),
    row::toggle ("tsEqIn", "Tessel EQ In", row::T, true),
    row::toggle ("tsFiltIn", "Tessel Filter In", row::T, true),
    row::toggle ("tsPhase", "Tessel Phase", row::T, false),
};
// clang-format on

constexpr const Param& at (int index) noexcept { return kTable[(std::size_t) index]; }
constexpr const char* idOf (int index) noexcept { return at (index).id; }

// The index of a choice's last entry.
constexpr int lastChoice (const Param& p) noexcept
{
    int last = 0;
    for (const char* c = p.choices; *c != 0; ++c)
        last += *c == '|' ? 1 : 0;
    return last;
}

// The ID version hint the host sees: the equaliser's parameters came later.
constexpr int versionOf (const Param& p) noexcept { return p.group == Group::tessel ? 2 : 1; }

constexpr bool equalIds (const char* a, const char* b) noexcept
{
    while (*a != 0 && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// The index of an ID, or -1.
constexpr int indexOf (const char* id) noexcept
{
    for (int i = 0; i < kCount; ++i)
        if (equalIds (kTable[(std::size_t) i].id, id))
            return i;
    return -1;
}

// Each group is one run of rows: its first index and its size.
constexpr int firstOf (Group g) noexcept
{
    for (int i = 0; i < kCount; ++i)
        if (kTable[(std::size_t) i].group == g)
            return i;
    return kCount;
}
constexpr int countOf (Group g) noexcept
{
    int n = 0;
    for (const auto& p : kTable)
        n += p.group == g ? 1 : 0;
    return n;
}

namespace detail
{
constexpr bool groupsAreRuns() noexcept
{
    for (auto g : { Group::compressor, Group::key, Group::tessel })
        for (int i = firstOf (g); i < firstOf (g) + countOf (g); ++i)
            if (kTable[(std::size_t) i].group != g)
                return false;
    return true;
}
constexpr bool idsAreUnique() noexcept
{
    for (int i = 0; i < kCount; ++i)
        if (indexOf (idOf (i)) != i)
            return false;
    return true;
}
} // namespace detail

static_assert (detail::groupsAreRuns(), "each group is one run of rows");
static_assert (detail::idsAreUnique(), "IDs are unique");
static_assert (indexOf ("tsOn") == tsOn && indexOf ("lpSlope") == lpSlope && indexOf ("match") == match,
               "the index names follow the table");
} // namespace params
