#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// A level accumulator shared between the audio thread and the editor: one
// 64-bit word holding two floats, the sum of absolute sample values (low
// half) and the number of samples it covers (high half). Keeping both in one
// word means a reader never sees a sum without its count. The audio thread
// adds to it; the editor takes it by exchanging it with zero.
namespace levelacc
{
using Word = unsigned long long;
static_assert (sizeof (Word) == 8 && sizeof (float) == 4, "two floats to one 64-bit word");

struct Level
{
    float sum = 0.0f;
    float count = 0.0f;
};

inline Word pack (Level l) noexcept
{
    std::uint32_t lo = 0, hi = 0;
    std::memcpy (&lo, &l.sum, sizeof lo);
    std::memcpy (&hi, &l.count, sizeof hi);
    return ((Word) hi << 32) | (Word) lo;
}

inline Level unpack (Word w) noexcept
{
    const auto lo = (std::uint32_t) (w & 0xffffffffull);
    const auto hi = (std::uint32_t) (w >> 32);
    Level l;
    std::memcpy (&l.sum, &lo, sizeof lo);
    std::memcpy (&l.count, &hi, sizeof hi);
    return l;
}

// Adds (sum, count) lane by lane; retries while the editor or another
// writer changed the word in between.
inline void add (std::atomic<Word>& word, float sum, float count) noexcept
{
    Word seen = word.load (std::memory_order_relaxed);
    for (;;)
    {
        Level l = unpack (seen);
        l.sum += sum;
        l.count += count;
        if (word.compare_exchange_weak (seen, pack (l), std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

// Takes everything accumulated since the last take and leaves zero behind.
inline Level take (std::atomic<Word>& word) noexcept
{
    return unpack (word.exchange (0, std::memory_order_acquire));
}
} // namespace levelacc
