#pragma once

#include "oc/StereoComp.h"
#include "oc/key/KeyParams.h"
#include "plugin/ParameterTable.h"
#include "tessel/Setting.h"
#include "tessel/stage/TesselStage.h"

#include <array>

// The host's values turned into what the DSP runs on. The processor reads
// every parameter's raw value once (Values, in host order) and decodes them
// here, row by row of the parameter table, into plain settings for each
// stage; nothing below the processor reads the host's storage.
//
// Decoding rules, the same for every reader: a value that is not finite (a
// faulty host, raw storage written directly) reads as the row's default; a
// switch is on from 0.5; a choice is rounded and clamped to its list.
//
// Pure functions of their arguments: any thread may call them. The audio
// thread decodes once per block; the message thread decodes the same way for
// the equaliser's provisional designs and for the key graph.
namespace params
{
// Every parameter's raw (plain) value, in host order, as stored.
using Values = std::array<float, kCount>;

// One block's settings for both stages.
struct Snapshot
{
    oc::StereoComp::Settings compressor;  // its key filter settings included
    TesselStage::Controls equaliser;
};

// `active`: the processor processes (is not bypassed).
Snapshot decode (const Values& v, bool active) noexcept;

// The key filter's settings. The key graph draws the chain loaded with these.
oc::KeyParams keyParams (const Values& v) noexcept;

// The equaliser's setting as its knobs and switches show it (shelves and
// bell kept when the section is switched out; the stage drops them).
tessel::Setting equaliser (const Values& v) noexcept;
} // namespace params
