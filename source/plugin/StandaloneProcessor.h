#pragma once

#include "plugin/PluginProcessor.h"

// The plug-in as the Standalone application plays it. JUCE's Standalone feeds
// a processor's main input bus alone, from as many device inputs as that bus
// has channels, so this processor shows one main input of four channels
// (main left and right, key left and right) and passes them on to the
// plug-in's main and side-chain buses. Under JACK the application is then a
// client with the input ports in_1 to in_4, in_3 and in_4 being the key; with
// a device of two inputs the key is silent.
//
// Everything else (state, editor, name, tail) is the plug-in's own.
//
// Threads: prepareToPlay and the state calls come from the application's
// message thread, processBlock from the audio device's thread; it never
// allocates there (the four-channel buffer is sized in prepareToPlay, and
// longer blocks are played in parts).
class StandaloneProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kInputs = 4;
    static constexpr int kOutputs = 2;

    StandaloneProcessor();

    RivuradEzerProcessor& plugin() noexcept { return inner; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { inner.releaseResources(); }
    void reset() override { inner.reset(); }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return inner.getName(); }
    double getTailLengthSeconds() const override { return inner.getTailLengthSeconds(); }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return inner.hasEditor(); }
    juce::AudioProcessorEditor* createEditor() override { return inner.createEditor(); }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override { inner.getStateInformation (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { inner.setStateInformation (data, sizeInBytes); }

private:
    RivuradEzerProcessor inner;
    juce::AudioBuffer<float> work; // the plug-in's four inputs, the first two also its outputs
    juce::MidiBuffer noMidi;
};
