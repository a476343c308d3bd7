#include "tessel/Predesign.h"

#include "tessel/DesignStandIn.h"

#include <thread>

namespace tessel
{

Predesign::Predesign () : block (std::make_unique<Block>()) {}

Predesign::~Predesign () = default;

void Predesign::prepare (double rate)
{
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
    if (! (fs > 0.0))
        return;

    const int lf = s.eqIn ? s.lf : 0;
    const int hf = s.eqIn ? s.hf : 0;
    const int shelf = s.hp * 20 + lf * 4 + hf;
    if (shelf >= 0 && shelf < (int) model::kNetR.size() && model::kNetR[(size_t) shelf].n >= 1)
        make (block->a, model::kNetR[(size_t) shelf], s.lfGain, s.hfGain);

    const int mid = s.eqIn ? s.mid : 0;
    const int bell = s.hiQ * 6 + mid - 1;
    if (mid >= 1 && bell >= 0 && bell < (int) model::kMid.size())
        make (block->b, model::kMid[(size_t) bell], s.midGain, 0.5);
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
    slot.designer = block->scratch;
    slot.row = &row;
    slot.x = x;
    slot.y = y;
    slot.fs = fs;
    slot.ready = true;
    release();
}

} // namespace tessel
