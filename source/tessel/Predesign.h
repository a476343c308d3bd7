#pragma once

#include "tessel/KnobBands.h"
#include "tessel/Setting.h"
#include "tessel/model/BaryRows.h"
#include "tessel/rt/KnobDesigner.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tessel
{

// Provisional designs of the two knob bands (shelf network A, mid bell B),
// computed on the message thread, so that the audio thread can start a new
// chain from them instead of running the first design steps itself.
//
// Protocol: request() is serialised by the mutex. The slots are guarded by the
// spin flag: the message thread holds it only to compare a slot or copy a
// designer into it, never while designing; the audio thread tries it exactly
// once (tryAcquire) and skips the cache when it is taken, so it never waits.
class Predesign
{
public:
    struct Slot
    {
        const model::Bary* row = nullptr;
        double x = 0.0;
        double y = 0.0;
        double fs = 0.0;
        bool ready = false;
        rt::KnobDesigner designer;   // stopped where refining begins
    };

    Predesign ();
    ~Predesign ();
    Predesign (const Predesign&) = delete;
    Predesign& operator= (const Predesign&) = delete;

    // Sets the sample rate slots are designed for (0: nothing is designed).
    // Slots of another rate stay but no longer match.
    void prepare (double fs);

    // Computes the provisional designs the setting needs (message thread).
    void request (const Setting& s);

    // Fills one slot with the design of (row, x, y) at the prepared rate, unless
    // it already holds exactly that.
    void make (Slot& slot, const model::Bary& row, double x, double y);

    // Audio thread: one attempt at the spin flag; on true, read the slots and
    // release(). Never waits.
    bool tryAcquire () noexcept { return ! spin.exchange (true, std::memory_order_acquire); }
    void release () noexcept { spin.store (false, std::memory_order_release); }

    // The slot of a band: A holds the shelf network, B the bell.
    Slot& slot (KnobBand band) noexcept { return band == KnobBand::shelf ? block->a : block->b; }
    Slot& slotA () noexcept { return block->a; }
    Slot& slotB () noexcept { return block->b; }
    const Slot& slotA () const noexcept { return block->a; }
    const Slot& slotB () const noexcept { return block->b; }

    // True when slot holds a ready design of exactly (row, x, y, fs); call with
    // the flag held.
    static bool holds (const Slot& slot, const model::Bary& row, double x, double y, double fs) noexcept;

private:
    struct Block
    {
        Slot a;
        Slot b;
        rt::KnobDesigner scratch;
    };

    void acquire () noexcept;

    std::mutex mutex;
    std::atomic<bool> spin { false };
    double fs = 0.0;   // guarded by the mutex
    std::unique_ptr<Block> block;
};

} // namespace tessel
