#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "oc/StereoComp.h"
#include "plugin/CompareHistory.h"
#include "plugin/HostSync.h"
#include "plugin/ParameterTable.h"
#include "plugin/Snapshot.h"
#include "plugin/UserPresets.h"
#include "tessel/stage/TesselStage.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// The host-facing processor, and the coordinator of the units it owns: the
// parameters (read once per block into a plain snapshot, see Snapshot.h), the
// equaliser stage and the compressor, the A/B compare and undo history
// (CompareHistory), the saved state's format (StateCodec) and, under LV2, the
// host's view of the values (HostSync).
//
// Threads:
// - the host's audio thread: processBlock, processBlockBypassed; never
//   allocates, locks or waits;
// - the message thread: the editor, parameter gestures, compare() and the
//   presets, the equaliser's provisional designs while no audio runs;
// - the host's threads (normally the message thread): prepareToPlay, reset,
//   getStateInformation and setStateInformation, also while audio runs.
// reset() only sets a flag; all signal state is cleared by the audio thread
// at its next block.
class RivuradEzerProcessor : public juce::AudioProcessor,
                             private juce::AudioProcessorListener,
                             private CompareHistory::Live
{
public:
    using Sound = CompareHistory::Sound;
    using Step = CompareHistory::Step;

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

    // The saved state (StateCodec's format). Host threads.
    void getStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int size) override;

    // The parameters. values(): every raw value as the audio thread reads it
    // (any thread); sound(): the tracked ones normalised, with the preset's
    // name (any thread).
    juce::AudioProcessorValueTreeState& state() noexcept { return apvts; }
    params::Values values() const noexcept;
    Sound sound() const;
    const std::vector<juce::RangedAudioParameter*>& trackedParameters() const noexcept { return tracked; }
    // Sets a property of the state tree under the lock that saving takes, so
    // that a save on another thread never copies a tree being changed.
    void setStateProperty (const juce::Identifier& name, const juce::var& value);

    // A/B compare and undo history. Message thread.
    CompareHistory& compare() noexcept { return history; }

    // Factory presets (message thread). Rows are numbered 1..16 as the menu's
    // item IDs; indexes (0..15) address the table.
    struct PresetReading
    {
        int index = -1;       // -1: the name is not a factory preset
        bool modified = false;
        juce::String text;    // what the preset menu shows
    };
    void choosePreset (int row);
    bool presetMatches (int index) const;
    PresetReading readPreset() const;

    // User presets (message thread): the folder of the user's own presets
    // (UserPresets), and the live settings saved to one or set from one.
    UserPresets& userPresets() noexcept { return userFolder; }
    // Saves the live settings as the preset NAME (sanitised), which the sound
    // is then named after.
    juce::Result saveUserPreset (const juce::String& name);
    // Whether a name is a factory preset's, as written (user presets may not
    // take one).
    static bool isFactoryPresetName (const juce::String& name);
    // Sets the parameters from the preset as a factory preset sets its own:
    // by gestures, so that it is one step of the undo history, in the live A/B
    // slot, named after it, leaving Bypass, Meter, MATCH and Key Listen and
    // the other slot alone. A file that cannot be used changes nothing.
    juce::Result loadUserPreset (const juce::String& name);
    // Renames the preset, and the sound's name with it when the sound is named
    // after it.
    juce::Result renameUserPreset (const juce::String& from, const juce::String& to, bool replace);
    // Whether bytes are a saved state this processor loads (any thread).
    bool isSavedState (const void* data, int size) const;

    // Counters the editor polls: a step of the history or a preset was
    // applied; a saved state was restored.
    std::atomic<int> presetCounter { 0 };
    std::atomic<int> stateCounter { 0 };

    // What the editor shows: gain reduction, levels, key presence and peak,
    // the gain-reduction history and the key spectrum (see oc::MeterFeed).
    oc::MeterFeed& meters() noexcept { return comp.meters(); }
    const oc::MeterFeed& meters() const noexcept { return comp.meters(); }

    // Read-only views for tests and tools.
    const oc::StereoComp& compressor() const noexcept { return comp; }
    TesselStage& tesselStage() noexcept { return stage; }
    const TesselStage& tesselStage() const noexcept { return stage; }
    int processedChannels() const noexcept { return channels; }
    bool resetPending() const noexcept { return resetRequested.load(); }

private:
    // The audio callback's whole chain (audio thread).
    void run (juce::AudioBuffer<float>& buffer, bool active);
    static double nowMs() noexcept;

    // Listener callbacks (whatever thread changed the parameter).
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    bool isTrackedIndex (int index) const;
    // The live sound a saved state holds: the tracked parameters' values as
    // loading it sets them, with its preset name; nothing when the bytes are
    // not a saved state.
    std::optional<Sound> soundIn (const void* data, int size) const;
    juce::Identifier stateType() const;

    // CompareHistory::Live.
    Sound liveSound() const override { return sound(); }
    void makeLive (const Sound& s) override;
    void stepApplied() override;

    juce::AudioProcessorValueTreeState apvts;
    // The raw values of the parameters in host order, which values() reads.
    std::array<std::atomic<float>*, params::kCount> raw {};
    juce::AudioParameterBool* bypassParam = nullptr;
    std::vector<juce::RangedAudioParameter*> tracked;

    // Audio thread, set up by prepareToPlay.
    oc::StereoComp comp;
    TesselStage stage;
    int channels = 2;
    std::atomic<bool> running { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<double> bypassOnMs { -1.0e9 };

    // Guards the state tree itself: its replacement, its copy for saving and
    // the program's own property changes. Never taken inside a parameter
    // callback, because the parameters notify their listeners under their own
    // locks while the tree is replaced.
    mutable juce::CriticalSection treeLock;
    // The state tree's "preset" property, mirrored under its own lock so that
    // sound() never reads the tree while another thread replaces it.
    mutable juce::CriticalSection presetLock;
    juce::String presetName;

    // Loaded by the LV2 wrapper, whose host learns parameter values only
    // through the plug-in's own notifications.
    const bool lv2;
    HostSync hostSync;

    CompareHistory history { *this };

    UserPresets userFolder { UserPresets::defaultFolder(),
                             [this] (const void* data, int size) { return isSavedState (data, size); },
                             [] (const juce::String& name) { return isFactoryPresetName (name); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerProcessor)
};
