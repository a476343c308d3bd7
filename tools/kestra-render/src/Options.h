#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// What the command line asks for.
struct Options
{
    juce::String input;             // empty: render the built-in demo
    juce::String output;            // empty: a name beside the input, or the demo's name
    juce::String sidechain;
    juce::String preset;
    juce::String stateIn;
    juce::String stateOut;
    juce::String report;
    std::vector<std::pair<juce::String, juce::String>> sets; // ID, value text, in command-line order
    int block = 512;
    bool demo = false;             // render the demo; the only argument is then OUTPUT
    bool floatOutput = false;
    bool quiet = false;
    bool json = false;
    bool listParams = false;
    bool listPresets = false;
    bool help = false;
};

// Reads the arguments after the program name; throws RenderError on misuse.
Options parseOptions (const juce::StringArray& args);

juce::String usageText();

// The output file used when none is given: beside the input, or the demo's name.
juce::File defaultOutputFor (const Options& options);
