#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours. Every drawing routine takes its colours from here.
namespace palette
{
inline const juce::Colour kBack { 0xff1d2024 };   // buttons, combos, knob outlines, fallback panel fill
inline const juce::Colour kPanel { 0xff2a2e34 };  // combo outlines
inline const juce::Colour kText { 0xffd8d4c8 };   // labels, values, headings
inline const juce::Colour kAccent { 0xffe0a030 }; // value arcs, lit toggles, history
inline const juce::Colour kDim { 0xff6c7078 };    // captions, grid, dimmed headings
inline const juce::Colour kInk { 0xff26231d };    // VU scale, needle and captions
inline const juce::Colour kRed { 0xffb3261e };    // VU red zone and warnings
inline const juce::Colour kGraph { 0xff15171a };  // graph and warning box background
inline const juce::Colour kSpec { 0xff4f7fb0 };   // spectrum and second-channel lines
inline const juce::Colour kCurve { 0xffe0a030 };  // key filter response curve
} // namespace palette
