#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The saved state's format: the parameter tree, with one extra child,
// "ABOTHER", that carries the A/B comparison's stored slot, inside the plug-in
// framework's binary XML envelope. Bytes to a state value and back, nothing
// else: pure functions, any thread.
//
// Reading is tolerant of states from older versions and from damaged
// projects: damaged text is made well-formed, numbers are rewritten in the
// framework's own format, and of attributes sharing a name the first counts.
namespace statecodec
{
// The A/B comparison's stored slot.
struct StoredSlot
{
    int shown = 0;        // the slot that was live: 0 = A, 1 = B
    juce::String preset;  // the stored slot's preset name
    // Plain values by parameter ID, in the order stored. A value a parameter
    // cannot hold (not finite, beyond single precision) or a missing one
    // reads as NaN.
    std::vector<std::pair<juce::String, double>> values;

    // The first value stored for the ID, or NaN.
    double valueOf (const juce::String& id) const;
};

struct State
{
    // The parameter tree: its properties ("preset" and the editor's) and one
    // "PARAM" child per parameter with "id" and "value". A state owns its
    // tree: write() changes it.
    juce::ValueTree tree;
    // Absent in states written before the comparison existed.
    std::optional<StoredSlot> other;
};

// The plain value to store in place of one that is not usable, by parameter
// ID; nothing for IDs that name no parameter.
using DefaultOf = std::function<std::optional<double> (const juce::String& id)>;

// The state in the bytes, or nothing when they are not one whose root is of
// the type (compared ignoring case; the tree takes the type as given).
// PARAM values that are not usable become the ID's default.
std::optional<State> read (const void* data, int size, const juce::Identifier& type, const DefaultOf& defaultOf);

// The bytes of a state.
void write (State state, juce::MemoryBlock& dest);
} // namespace statecodec
