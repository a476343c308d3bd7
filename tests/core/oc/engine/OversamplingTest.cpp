/*
 * Checks that the oversampling factor is 4 with a latency of 29 below 64 kHz, and 2 with a latency
 * of 23 from 64 kHz up, including the boundary sample rates.
 */
#include "oc/engine/Oversampling.h"

#include <gtest/gtest.h>

TEST (Oversampling, FactorAndLatencyFollowTheSampleRate)
{
    struct Case { double fs; int factor; int latency; };
    for (auto c : { Case { 8000, 4, 29 }, Case { 44100, 4, 29 }, Case { 48000, 4, 29 },
                    Case { 63999, 4, 29 }, Case { 64000, 2, 23 }, Case { 88200, 2, 23 },
                    Case { 96000, 2, 23 }, Case { 384000, 2, 23 } })
    {
        EXPECT_EQ (oc::oversamplingFor (c.fs), c.factor) << c.fs;
        EXPECT_EQ (oc::latencyFor (c.fs), c.latency) << c.fs;
    }
}
