/*
 * Fills the two design slots on the message thread. request reads the rate under the mutex, and
 * for each band the setting uses, make checks the slot under the spin flag. It then designs into
 * the shared scratch designer without the flag and copies the result in under it.
 */
#include "tessel/Predesign.h"

#include "tessel/DesignStandIn.h"
#include "tessel/KnobBands.h"

#include <thread>

namespace tessel
{

Predesign::Predesign () : block (std::make_unique<Block>()) {}

Predesign::~Predesign () = default;

void Predesign::prepare (double rate)
{
    // request reads fs under the same mutex, so a rate change cannot fall in the middle of a
    // request.
    std::lock_guard<std::mutex> lock (mutex);
    fs = rate;
}

void Predesign::acquire () noexcept
{
    while (spin.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
}

bool Predesign::holds (const Slot& slot, const model::Bary& row, double x, double y, double rate) noexcept
{
    return slot.ready && slot.row == &row && slot.x == x && slot.y == y && slot.fs == rate;
}

void Predesign::request (const Setting& s)
{
    std::lock_guard<std::mutex> lock (mutex);
    // A rate that is zero, negative or NaN designs nothing.
    if (! (fs > 0.0))
        return;

    for (const KnobBand band : kEveryKnobBand)
    {
        const BandDesign d = bandDesign (s, band);
        if (d.row != nullptr)
            make (slot (band), *d.row, d.x, d.y);
    }
}

void Predesign::make (Slot& slot, const model::Bary& row, double x, double y)
{
    acquire();
    const bool current = holds (slot, row, x, y, fs);
    release();
    if (current)
        return;

    // Designed outside the flag, so that the audio thread finds it free.
    designStandIn (block->scratch, row, x, y, fs);

    acquire();
    // The whole designer is copied, stopped state included, so the reader can resume it.
    slot.designer = block->scratch;
    slot.row = &row;
    slot.x = x;
    slot.y = y;
    slot.fs = fs;
    // ready is set together with row, knobs and rate under the flag, so holds() never sees a
    // partial update.
    slot.ready = true;
    release();
}

} // namespace tessel
