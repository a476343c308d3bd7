#pragma once

#include "oc/calibration/Curves.h"
#include "oc/calibration/Tune.h"

namespace oc
{
// The calibrated curves of (fs, tune), computed on first request and shared by
// every engine and plug-in instance of the process afterwards. Thread-safe
// (guarded by a mutex): call it from preparation, never from the audio thread.
Curves cachedCurves (double fs, const Tune& tune);
} // namespace oc
