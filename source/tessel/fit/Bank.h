#pragma once

#include "tessel/rt/Modal.h"

namespace tessel
{

// The 31 designs without a continuous control, for one sample rate: the base
// response, the high-passes (index 0 unused), the low-passes, the high-pass /
// low-pass pairs ([hp - 1][lp]) and the equaliser-out path.
struct Bank
{
    double fs = 0.0;
    rt::Modal base;
    rt::Modal hp[5];
    rt::Modal lp[5];
    rt::Modal pair[4][5];
    rt::Modal eqOut;
};

// Designs the bank (default options: 40 phase rounds, 40 LM iterations,
// second pass). Takes milliseconds; not for the audio thread.
Bank designBank (double fs);

// The bank of fs, designed on the first request and shared by every engine of
// the process afterwards. Thread-safe (a mutex); call it from preparation.
Bank cachedBank (double fs);

} // namespace tessel
