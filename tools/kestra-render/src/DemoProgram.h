#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in demo program, so that the renderer has something to play
// without a file: 20 seconds of stereo drums, bass and a voice-like tone at
// 48 kHz, with the uneven dynamics a leveling amplifier is there to tame
// (a quiet verse, a loud chorus, phrases that swell and drop by 15 dB).
// The same samples come out on every machine and every run.
constexpr double kDemoSampleRate = 48000.0;
constexpr double kDemoSeconds = 20.0;

juce::AudioBuffer<float> synthesiseDemo();
