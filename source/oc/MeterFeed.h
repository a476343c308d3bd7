#pragma once

#include "oc/LevelAcc.h"

#include <array>
#include <atomic>

namespace oc
{
// What the compressor shows: written by the audio thread only, read by the
// editor on another thread. Every value is an atomic or is handed over by the
// ring protocol below, so a reader never races the writer.
//
// - grDb: the current gain reduction per channel in dB (positive), stored and
//   loaded relaxed; a reader wants the latest value, not an order.
// - levelAcc: the output level as sum and count in one word (LevelAcc.h); the
//   reader takes it with levelacc::take.
// - keyPresent, keyPeak: whether the host feeds a side chain, and its peak
//   since the reader last exchanged it with zero.
// - grRing: one gain-reduction entry per channel every grHop samples while
//   grRingOn; grRingCount counts the entries written (release), so a reader
//   that loads it with acquire sees every entry before it. The entries are
//   relaxed atomics (plain moves on the usual processors): the writer comes
//   round again to slots a reader once read, and nothing orders those two.
// - matchPublished: what the level match has learned.
// - keyRing: the key signal while keyRingOn; keyRingPos is the next write
//   position (release), read with acquire. Relaxed atomics for the same
//   reason as grRing's entries.
// The reader switches the two rings on while it shows them; that is the only
// thing it writes.
struct MeterFeed
{
    static constexpr int kKeyRingSize = 8192;
    static constexpr int kGrRingSize = 4096;

    std::array<std::atomic<float>, 2> grDb {};
    std::array<std::atomic<levelacc::Word>, 2> levelAcc {};
    std::atomic<bool> keyPresent { false };
    std::atomic<float> keyPeak { 0.0f };

    std::array<std::atomic<float>, 2> grRing[kGrRingSize] {};
    std::atomic<int> grRingCount { 0 };
    std::atomic<bool> grRingOn { false };
    int grHop = 240;  // set at prepare, before any reader runs

    std::atomic<float> keyRing[kKeyRingSize] {};
    std::atomic<int> keyRingPos { 0 };
    std::atomic<bool> keyRingOn { false };

    // The level match's learned output-to-dry difference in dB, and whether
    // one has been learned since prepare.
    std::atomic<float> matchPublished { 0.0f };
    std::atomic<bool> matchPublishedFlag { false };

    float gainReduction (int ch) const noexcept { return grDb[ch > 0 ? 1 : 0].load (std::memory_order_relaxed); }
};
} // namespace oc
