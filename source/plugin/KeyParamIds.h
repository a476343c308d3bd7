#pragma once

#include <array>

// The key filter's 19 parameters in host order: the processor caches their
// raw values in this order and reads them back by these positions.
namespace keyparams
{
inline constexpr std::array<const char*, 19> kIds {
    "scHz", "scSlope", "emph", "extKey", "extDb", "listen", "lsOn", "lsHz", "lsDb", "bellOn",
    "bellHz", "bellDb", "bellQ", "hsOn", "hsHz", "hsDb", "lpOn", "lpHz", "lpSlope"
};

enum Index
{
    scHz, scSlope, emph, extKey, extDb, listen, lsOn, lsHz, lsDb, bellOn,
    bellHz, bellDb, bellQ, hsOn, hsHz, hsDb, lpOn, lpHz, lpSlope
};
} // namespace keyparams
