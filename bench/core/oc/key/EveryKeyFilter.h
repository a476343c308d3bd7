#pragma once

#include "oc/key/KeyParams.h"

// Key settings with every section of the key filter on and an external key:
// the most expensive key path the benchmarks measure.
inline oc::KeyParams everyKeyFilterOn()
{
    oc::KeyParams p;
    p.hpHz = 80.0;
    p.hpSlope = 24;
    p.lsOn = p.bellOn = p.hsOn = p.lpOn = true;
    p.lsDb = -6.0;
    p.bellDb = 6.0;
    p.hsDb = 3.0;
    p.lpSlope = 24;
    p.emphDb = 6.0;
    p.extKey = true;
    return p;
}
