#pragma once

namespace oc
{
// The fixed constants of the compressor model. The first block shapes the
// side-chain detector and its stage, the second block is the optical cell, the
// third the output stage and the control smoothing. Filled with the defaults by
// the engine's constructor and never changed while running: no parameter,
// preset or saved state writes it.
struct Tune
{
    // Detector emphasis: two one-pole branches added to the key signal.
    double emphLowDb = 5.1326;
    double emphLowHz = 286.14;
    double emphHighDb = 1.3163;
    double emphHighHz = 2264.0;
    // Detector peaking filters.
    double peakHz[3] = { 129.5, 4236.2, 10087.8 };
    double peakDb[3] = { 1.6, 1.4355, -0.8751 };
    double peakQ[3] = { 0.5404, 0.4118, 1.0902 };
    double detectorOffsetDb = 0.0;
    double dcBlockHz = 1.75;
    // The side-chain stage, compress flavour (on when the ratio exceeds 1).
    double compThresholdDb = -10.0;
    double compRatio = 4.0;
    double kneeExponent = 2.0;
    double compShelfDb = 6.0;
    double compShelfHz = 300.0;
    double stageAsymmetry = 0.0;
    double followerAttack = 0.0;
    double followerRelease = 0.0;
    double followerBlend = 0.0;
    // ... and its limit flavour.
    double limitThresholdDb = -6.0;
    double limitRatio = 16.0;
    double limitShelfDb = 12.0;
    double limitShelfHz = 150.0;
    // Cross-band term: grows when low and high frequencies coincide.
    double crossAmount = 3.0;
    double crossLowHz = 150.0;
    double crossHighHz = 1500.0;
    double crossHighOrder = 2.0;
    double crossExponent = 0.65;
    double crossLowOrder = 2.0;

    // The optical cell.
    double attackTime = 0.0004857;
    double attackShape = 2.0;
    double attackSoftLevel = 0.0;
    double attackSoftExponent = 4.0;
    double stepLimitMs = 0.0;
    double stepLimitExponent = 1.0;
    double kneeDb = 5.0;
    double kneeDbExponent = 4.0;
    double peakHoldTime = 0.0;
    double panelLimit = 40.0;
    double memoryChargeTime = 0.12;
    double memoryAltModel = 0.0;
    double excessSmoothTime = 0.0;
    double transferTime = 0.0;
    double decayRelief = 0.0;
    double sidechainBleed = 0.0;
    double sidechainBleedHz = 20.0;
    double h2Enable = 1.0;
    double h2Soft = 0.12;
    double rateLimitDbPerMs = 0.0;
    double rateLimitExponent = 1.0;
    double releaseTime = 0.033164;
    double trapCapacity[3] = { 5.8024, 7.0451, 16.165 };
    double trapFillRate[3] = { 36.82, 17.119, 19.217 };
    double trapLeakTime[3] = { 0.039067, 0.079315, 0.92933 };

    // Output stage and smoothing.
    double satKnee = 0.5512;
    double satCeilingPos = 1.4808;
    double satCeilingNeg = 1.8079;
    double satExponent = 3.4794;
    double h2Coef = -0.00846;
    double h3Coef = -0.00197;
    double outputDcHz = 2.5;
    double smoothTime = 0.02;
};
} // namespace oc
