#pragma once

namespace oc
{
// The user's key filter settings as the processor reads them from the
// parameters. A chain keeps a copy and reloads only when the new value
// differs, so equality compares every field.
struct KeyParams
{
    double hpHz = 0.0;     // high-pass corner; 0 switches the high-pass off
    int hpSlope = 6;       // 6, 12 or 24 dB per octave; anything else counts as 6

    bool lsOn = false;
    bool bellOn = false;
    bool hsOn = false;
    bool lpOn = false;

    double lsHz = 100.0;
    double bellHz = 1000.0;
    double hsHz = 5000.0;
    double lpHz = 10000.0;

    double lsDb = 0.0;
    double bellDb = 0.0;
    double hsDb = 0.0;
    double bellQ = 1.0;

    int lpSlope = 12;

    double emphDb = 0.0;   // emphasis shelf, used clamped to 0..12 dB
    bool extKey = false;   // blend in the host's side-chain input
    double extDb = 0.0;    // its gain, used clamped to -40..+40 dB

    bool operator== (const KeyParams& o) const noexcept
    {
        return hpHz == o.hpHz && hpSlope == o.hpSlope
            && lsOn == o.lsOn && bellOn == o.bellOn && hsOn == o.hsOn && lpOn == o.lpOn
            && lsHz == o.lsHz && bellHz == o.bellHz && hsHz == o.hsHz && lpHz == o.lpHz
            && lsDb == o.lsDb && bellDb == o.bellDb && hsDb == o.hsDb && bellQ == o.bellQ
            && lpSlope == o.lpSlope && emphDb == o.emphDb
            && extKey == o.extKey && extDb == o.extDb;
    }

    bool operator!= (const KeyParams& o) const noexcept { return ! (*this == o); }
};
} // namespace oc
