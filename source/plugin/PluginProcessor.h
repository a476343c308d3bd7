#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "oc/StereoComp.h"
#include "plugin/HostSync.h"
#include "plugin/ParameterTable.h"
#include "plugin/Snapshot.h"
#include "tessel/stage/TesselStage.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

// The host-facing processor: parameters, lifecycle, the audio callback and
// the values it publishes for the editor.
class RivuradEzerProcessor : public juce::AudioProcessor,
                             private juce::AudioProcessorListener
{
public:
    // A snapshot of the sound: the normalised values of the tracked
    // parameters in host order, and the name of the chosen preset.
    struct Sound
    {
        std::vector<float> values;
        juce::String preset;
    };

    // Runs a callback on the message thread, at most once per trigger burst.
    class Later : public juce::AsyncUpdater
    {
    public:
        std::function<void()> callback;
        void handleAsyncUpdate() override
        {
            if (callback)
                callback();
        }
    };

    RivuradEzerProcessor();
    ~RivuradEzerProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // Host lifecycle.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The audio callback.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    // Fixed answers to the host.
    const juce::String getName() const override { return "RivuradEZER"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    // Defined beside the editor (source/editor/CreateEditor.cpp), so that the
    // processor's own files need nothing of it.
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    // Under LV2, choosing the program returns to the default setting.
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    // Under LV2 the host's "enabled" port and the parameter bypass together
    // (see HostSync); the wrapper is not handed the parameter, which it would
    // otherwise overwrite with the port's state on every block.
    juce::AudioProcessorParameter* getBypassParameter() const override { return lv2 ? nullptr : bypassParam; }

    void getStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int size) override;

    Sound sound() const;
    juce::AudioProcessorValueTreeState& state() noexcept { return apvts; }
    const std::vector<juce::RangedAudioParameter*>& trackedParameters() const noexcept { return tracked; }
    int processedChannels() const noexcept { return channels; }
    // Every parameter's raw value as the audio thread reads it. Any thread.
    params::Values values() const noexcept;
    bool resetPending() const noexcept { return resetRequested.load(); }

    //==========================================================================
    // A/B compare and undo history (message thread only).

    // One entry of the undo history: both slots and which one is live.
    struct Step
    {
        Sound current;
        Sound other;
        int slot = 0;
    };

    Step step() const;
    static bool sameStep (const Step& a, const Step& b);
    void abMark();
    void abApply (const Step& s);
    void abSelect (int newSlot);
    void copySlot();
    void undo();
    void redo();
    bool canUndo();
    bool canRedo();
    // Records a gesture end that is still waiting for the message loop.
    void flushGestureEnd();

    int currentSlot() const noexcept { return slot.load(); }
    Sound otherSound() const;
    // Sets a property of the state tree under the lock that saving takes, so
    // that a save on another thread never copies a tree being changed.
    void setStateProperty (const juce::Identifier& name, const juce::var& value);

    //==========================================================================
    // Factory presets. Rows are numbered 1..16 as the menu's item IDs; indexes
    // (0..15) address the table.
    struct PresetReading
    {
        int index = -1;       // -1: the name is not a factory preset
        bool modified = false;
        juce::String text;    // what the preset menu shows
    };

    void choosePreset (int row);
    bool presetMatches (int index) const;
    PresetReading readPreset() const;

    // The equaliser stage ahead of the compressor.
    TesselStage& tesselStage() noexcept { return stage; }
    const TesselStage& tesselStage() const noexcept { return stage; }

private:
    void run (juce::AudioBuffer<float>& buffer, bool active);
    static double nowMs() noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    bool isTrackedIndex (int index) const;
    void discardHistory();
    // After a state load the history no longer describes the sound: drops it
    // once and says whether it did.
    bool discardHistoryAfterLoad();

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> resetRequested { false };

public:
    std::atomic<int> presetCounter { 0 };
    std::atomic<int> stateCounter { 0 };

    // What the editor shows: gain reduction, levels, key presence and peak,
    // the gain-reduction history and the key spectrum (see oc::MeterFeed).
    oc::MeterFeed& meters() noexcept { return comp.meters(); }
    const oc::MeterFeed& meters() const noexcept { return comp.meters(); }
    // The compressor, read-only, for tests and tools.
    const oc::StereoComp& compressor() const noexcept { return comp; }

private:
    oc::StereoComp comp;
    TesselStage stage;

private:
    int channels = 2;
    // The raw values of the parameters in host order, which values() reads.
    std::array<std::atomic<float>*, params::kCount> raw {};

    // Snapshots for A/B compare and undo.
    std::vector<juce::RangedAudioParameter*> tracked;
    Sound other;
    juce::CriticalSection snapshotLock;
    std::atomic<int> slot { 0 };
    // The state tree's "preset" property, mirrored under the snapshot lock so
    // that snapshots never read the tree while another thread replaces it.
    juce::String presetName;
    // Guards the state tree itself: its replacement, its copy for saving and
    // the program's own property changes. Never taken inside a parameter
    // callback, because the parameters notify their listeners under their own
    // locks while the tree is replaced.
    juce::CriticalSection treeLock;
    std::vector<Step> history;
    int cursor = -1;
    bool gestureOpen = false;
    bool applying = false;
    std::atomic<bool> stateLoaded { false };

    Later later;
    std::atomic<double> bypassOnMs { -1.0e9 };
    std::atomic<bool> running { false };

    juce::AudioParameterBool* bypassParam = nullptr;

    // Loaded by the LV2 wrapper, whose host learns parameter values only
    // through the plug-in's own notifications.
    const bool lv2;
    HostSync hostSync;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerProcessor)
};
