#pragma once

#include "oc/engine/RivuradEzer.h"

#include <vector>

namespace octest
{
// A plain scalar twin of oc::RivuradEzer, for tests of the engine's fast
// loops: one base sample at a time, each channel on its own, straight from
// the engine's definition, with none of the loop's chunking, batching, lane
// packing or rearranged cell arithmetic. Clarity over speed.
//
// Arithmetic is double precision, with the standard library's exp, expm1,
// log1p and pow in the cell and the designs. Where the engine is defined in
// single precision it does the same: the oversampled samples and the output
// stage are floats, and the stage's soft knee, the cross-band exponent, the
// output saturation and the curve index use the fast single-precision power
// and log2 (oc::fastPow, oc::fastLog2) that define those steps.
//
// Built from a prepared engine: it reads the public settings (rate, channels,
// link, curves, knob targets) and derives every coefficient itself, from the
// engine's tune or from another one. It is the general model: it has every
// option of the tune, also those the shipped tune leaves off, which the
// engine's loop does not compute.
// Tiny filter states are flushed on every oversampled sample (the engine does
// it every few base samples; the two differ only below 1e-30).
class ReferenceEngine
{
public:
    explicit ReferenceEngine (const oc::RivuradEzer& prepared, const oc::Tune& tune = oc::RivuradEzer::tune);

    // As RivuradEzer::process.
    void process (float* const* io, int numSamples, const float* const* key);

    // The knob lanes and the soft bypass, written like the engine's.
    oc::RivuradEzer::Knobs knobs[2];
    oc::RivuradEzer::Smoothed active;
    void setPeakReduction (double pr, int lane = -1);

    double lastGain[2] = { 1.0, 1.0 };

    // The plain cell (state and coefficients as the engine's definition).
    struct Cell
    {
        double u = 0.0, v = 0.0, excess = 0.0, hold = 0.0;
        double trap[3] = { 0.0, 0.0, 0.0 };
        bool driveAbove = false;

        double shape = 2.0, rate = 0.0, ratePow = 1.0, softInv = 0.0, softPow = 4.0, stepLim = 0.0, stepPow = 1.0;
        double knee = 0.0, kneePow = 4.0, holdCoef = 0.0, panelInv = 0.0, panel = 0.0, memCoef = 0.0;
        bool altMemory = false;
        double excessCoef = 0.0, transferCoef = 0.0, relief = 0.0, attackCoef = 0.0, decayCoef = 0.0;
        double trapInv[3] = {}, trapFill[3] = {}, trapLeak[3] = {};

        void prepare (double fs, const oc::Tune& t);
        void clear();
        void charge (double driveDb);
        double step (double driveDb);
    };

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    struct StageCoefs
    {
        double shelfP = 0.0, shelfAmt = 0.0, invThreshold = 1.0, gainExponent = 0.0, fbA = 0.0, fbN = 1.0;
    };
    struct StageState
    {
        double q = 0.0, s = 0.0, env = 0.0;
        double l[4] = {}, h[4] = {};    // cross-band filters
    };
    // A halfband interpolator or decimator history (newest sample last).
    struct History
    {
        std::vector<double> x;
        double at (int back) const { return x[x.size() - 1 - (size_t) back]; }
        void push (double v)
        {
            x.erase (x.begin());
            x.push_back (v);
        }
    };
    struct Band
    {
        std::vector<double> odd;    // h_1, h_3, ... in single precision
        double centre = 0.5;
        History interp, decim;
        void clear();
        void interpolate (double x, double* out);
        double decimate (double a, double b);
    };

    void clearSignalState();
    void snapControls();
    void clearStage (int mode);
    double detect (int ch, double x);
    double stageLevel (int mode, int ch, double c, double drive);
    double stageGain (const StageCoefs& s, double magnitude) const;
    double curveDrive (const float* curve, double level) const;
    float shape (double y) const;
    int laneOf (int ch) const { return lanes == 2 ? ch : 0; }

    oc::Tune tune;
    oc::Curves curves;
    double fs = 48000.0, N = 192000.0;
    int os = 4, latency = 29, numChannels = 1, lanes = 1;
    bool link = true;

    double lpLowCoef = 0.0, emphLowAmt = 0.0, lpHighCoef = 0.0, emphHighAmt = 0.0, dcCoef = 0.0;
    Biquad peak[3];
    struct DetectorState
    {
        double dc = 0.0, low = 0.0, high = 0.0, s1[3] = {}, s2[3] = {};
    } det[2];

    bool stageOn = false, sameStage = false, followerOn = false;
    double attCoef = 1.0, relCoef = 1.0;
    StageCoefs stage[2];
    StageState stageState[2][2];    // [mode][channel]
    bool crossOn = false, crossLinear = false;
    int crossLoOrd = 2, crossHiOrd = 2;
    double crossLoP = 0.0, crossHiP = 0.0, crossGainLin = 0.0, crossGainPow = 0.0;

    int holdLen = 1, holdCount = 0, fadeHold = 0;
    bool compActive = true, limitActive = true, keyWasPresent = false, needsReset = false;
    double h2Norm = 0.0, smoothCoef = 0.0, dcOutPole = 0.0, dcOutGain = 1.0, bleedCoef = 0.0;
    double dcIn[2] = {}, dcOut[2] = {}, bleed[2] = {};

    Cell cells[2];
    Band main47[2], main23[2], key47[2], key23[2];
    std::vector<float> dry[2];
    int delayPos = 0;
};
} // namespace octest
