#include "tessel/Predesign.h"

#include "tessel/DesignStandIn.h"
#include "tessel/model/BaryRows.h"

#include "common/Sanitizers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace tessel;

namespace
{
Setting shelfAndBell (double lfGain, double midGain)
{
    Setting s;
    s.hp = 1;
    s.lf = 2;
    s.hf = 3;
    s.mid = 4;
    s.hiQ = 1;
    s.lfGain = lfGain;
    s.hfGain = 0.8;
    s.midGain = midGain;
    return s;
}

const model::Bary& shelfRow (const Setting& s) { return model::kNetR[(size_t) (s.hp * 20 + s.lf * 4 + s.hf)]; }
const model::Bary& bellRow (const Setting& s) { return model::kMid[(size_t) (s.hiQ * 6 + s.mid - 1)]; }
} // namespace

// A request designs what the setting needs, stopped where the engine resumes
// (where refining begins), and nothing before the rate is known or when the equaliser is out.
TEST (Predesign, RequestFillsTheSlotsTheSettingNeeds)
{
    Predesign p;
    const Setting s = shelfAndBell (0.3, 0.9);
    p.request (s);
    EXPECT_FALSE (p.slotA().ready) << "no rate yet";

    p.prepare (48000.0);
    Setting out = s;
    out.eqIn = false;
    out.hp = 0;
    p.request (out);
    EXPECT_FALSE (p.slotA().ready) << "equaliser out: the shelf row without lf and hf is empty";
    EXPECT_FALSE (p.slotB().ready) << "equaliser out: no bell";

    p.request (s);
    ASSERT_TRUE (p.slotA().ready);
    ASSERT_TRUE (p.slotB().ready);
    EXPECT_EQ (p.slotA().row, &shelfRow (s));
    EXPECT_EQ (p.slotB().row, &bellRow (s));
    EXPECT_EQ (p.slotB().y, 0.5);

    // The slot holds exactly what the stand-in design gives.
    auto want = std::make_unique<rt::KnobDesigner>();
    designStandIn (*want, shelfRow (s), 0.3, 0.8, 48000.0);
    EXPECT_EQ (p.slotA().designer.state, rt::KnobDesigner::State::refine);
    EXPECT_EQ (std::memcmp (&p.slotA().designer.fit1, &want->fit1, sizeof want->fit1), 0);
}

// The same row, knobs and rate return at once; a changed knob or rate designs
// again.
TEST (Predesign, SameInputsReturnWithoutDesigning)
{
    Predesign p;
    p.prepare (48000.0);
    const Setting s = shelfAndBell (0.3, 0.9);
    p.request (s);
    ASSERT_TRUE (p.slotA().ready);

    // Mark the slots' designers: a new design would overwrite the mark.
    p.slotA().designer.stepCount = -7;
    p.slotB().designer.stepCount = -7;
    p.request (s);
    EXPECT_EQ (p.slotA().designer.stepCount, -7);
    EXPECT_EQ (p.slotB().designer.stepCount, -7);

    p.request (shelfAndBell (0.3, 0.91));
    EXPECT_EQ (p.slotA().designer.stepCount, -7) << "only the bell changed";
    EXPECT_NE (p.slotB().designer.stepCount, -7);

    p.prepare (96000.0);
    p.request (shelfAndBell (0.3, 0.91));
    EXPECT_NE (p.slotA().designer.stepCount, -7) << "a new rate invalidates";
    EXPECT_EQ (p.slotA().fs, 96000.0);
    EXPECT_EQ (p.slotA().designer.fs, 96000.0);
}

// Two threads request different settings while a third (standing for the audio
// thread) tries the flag once at a time and reads the slots: nothing
// deadlocks and a slot read under the flag is never half written. Built with
// -DKESTRA_SANITIZE=thread this also shows the protocol free of data races.
TEST (Predesign, ConcurrentRequestsNeverTearASlot)
{
    Predesign p;
    p.prepare (48000.0);
    const int rounds = kestra_test::kSanitized ? 6 : 30;
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, torn { 0 };

    auto requester = [&] (double base) {
        for (int i = 0; i < rounds; ++i)
            p.request (shelfAndBell (base + 0.01 * (i % 5), base + 0.02 * (i % 3)));
    };
    std::thread audio ([&] {
        while (! done.load())
        {
            std::this_thread::yield();
            if (! p.tryAcquire())
                continue;   // busy: the audio thread skips the cache, never waits
            for (const Predesign::Slot* slot : { &p.slotA(), &p.slotB() })
            {
                if (! slot->ready)
                    continue;
                const rt::KnobDesigner& d = slot->designer;
                if (d.row != slot->row || d.x != slot->x || d.y != slot->y || d.fs != slot->fs || d.state != rt::KnobDesigner::State::refine)
                    ++torn;
                ++reads;
            }
            p.release();
        }
    });
    std::thread a (requester, 0.2);
    std::thread b (requester, 0.6);
    a.join();
    b.join();
    done = true;
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (reads.load(), 0);
    EXPECT_TRUE (p.slotA().ready);
}
