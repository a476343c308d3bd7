#include "common/AllocationCounter.h"
#include "StereoCompHarness.h"

#include <gtest/gtest.h>

using namespace stereo_test;

// Everything the audio thread calls, with every feature busy at once: a mode
// switch in its wait and its crossfade, all key filters gliding, external
// key, listen, mix, level match, both editor feeds. Nothing may allocate.
TEST (StereoCompRealTime, ProcessingNeverAllocates)
{
    auto c = makeComp (2, 256);
    c->meters().grRingOn = true;
    c->meters().keyRingOn = true;
    c->settings.match = true;
    const auto in = program (48000, 0.7);
    const auto ext = program (48000, 0.5, 4);

    std::vector<Event> events = {
        { 0, [] (oc::StereoComp& s) { s.settings.keyParams.hpHz = 100.0; s.settings.keyParams.extKey = true; s.settings.listenTarget = 0.5; } },
        { 2000, [] (oc::StereoComp& s) { s.settings.requestedMode = 2; s.settings.mixTarget = 0.5; } },
        { 4000, [] (oc::StereoComp& s) {
              s.settings.keyParams.lsOn = s.settings.keyParams.bellOn = s.settings.keyParams.hsOn = s.settings.keyParams.lpOn = true;
              s.settings.keyParams.bellHz = 3000.0; s.settings.keyParams.hpSlope = 24; s.settings.keyParams.lpSlope = 24; s.settings.keyParams.emphDb = 9.0; } },
        { 5000, [] (oc::StereoComp& s) { s.settings.requestedMode = 1; s.settings.keyParams.bellHz = 300.0; s.settings.keyParams.lpSlope = 6; } },
        { 9000, [] (oc::StereoComp& s) { s.settings.active = false; s.settings.limitA = true; } },
        { 30000, [] (oc::StereoComp& s) { s.clear (); inside (s).start (0); } },
    };
    // Render once to touch everything, then count on a second run.
    render (*c, in, { 512 }, events, &ext);
    {
        // The counter itself must see allocations, or the test proves nothing.
        kestra_test::AllocationGuard guard;
        static int* volatile sink = nullptr;
        sink = new int (1);
        delete sink;
        ASSERT_EQ (guard.count (), 1);
    }
    long count = 0;
    {
        std::vector<Event> again = events;
        Signal buf = in;
        kestra_test::AllocationGuard guard;
        size_t pos = 0;
        size_t next = 0;
        while (pos < buf.size ())
        {
            while (next < again.size () && again[next].at <= pos)
                again[next++].change (*c);
            size_t n = std::min<size_t> (300, buf.size () - pos);
            if (next < again.size ())
                n = std::min (n, again[next].at - pos);
            c->setExternalKey (ext.l.data () + pos, ext.r.data () + pos);
            float* io[2] = { buf.l.data () + pos, buf.r.data () + pos };
            c->beginBlock ((int) n);
            c->processBlock (io, (int) n);
            pos += n;
        }
        count = guard.count ();
    }
    EXPECT_EQ (count, 0);
}
