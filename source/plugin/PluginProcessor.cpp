#include "plugin/PluginProcessor.h"

#include "plugin/StandaloneProcessor.h"

namespace
{
// Milliseconds that count as "recently": a reset this soon after switching
// bypass on is a host's bypass side effect, not a request to clear state.
constexpr double kRecentMs = 100.0;

// The side chain is an optional bus, off until the host routes a key to it.
// LV2 is the exception: its wrapper reads every declared input port without
// checking for a connection, and optional ports may be left unconnected, so
// there the bus is declared on by default, which makes hosts connect it.
bool sideChainOnByDefault()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_LV2;
}
} // namespace

RivuradEzerProcessor::RivuradEzerProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), sideChainOnByDefault())),
      apvts (*this, nullptr, "RivuradEZER", layout()),
      lv2 (wrapperType == wrapperType_LV2),
      hostSync (*this, *apvts.getParameter (params::idOf (params::bypass)))
{
    for (int i = 0; i < params::kCount; ++i)
    {
        auto* p = apvts.getParameter (params::idOf (i));
        jassert (p != nullptr && p->getParameterIndex() == i);
        raw[(size_t) i] = apvts.getRawParameterValue (params::idOf (i));
        if (params::at (i).tracked && p->isAutomatable())
            tracked.push_back (p);
    }
    bypassParam = dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter (params::idOf (params::bypass)));
    jassert (bypassParam != nullptr);

    history.start (sound());
    addListener (this);

    // The LV2 host hears of the starting values once audio runs.
    if (lv2)
    {
        hostSync.request();
        hostSync.start();
    }
}

RivuradEzerProcessor::~RivuradEzerProcessor()
{
    removeListener (this);
}

params::Values RivuradEzerProcessor::values() const noexcept
{
    params::Values v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = raw[i]->load (std::memory_order_relaxed);
    return v;
}

double RivuradEzerProcessor::nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool RivuradEzerProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in != out)
        return false;
    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto key = layouts.getChannelSet (true, 1);
        if (! key.isDisabled() && key != juce::AudioChannelSet::mono() && key != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void RivuradEzerProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    running.store (false);

    const auto* input = getBus (true, 0);
    const int inputChannels = input != nullptr ? input->getNumberOfChannels() : 0;
    channels = juce::jlimit (1, 2, inputChannels);

    // The compressor sizes every buffer here, at least 64 samples long, and
    // loads the key chains with the settings just read.
    const auto snapshot = params::decode (values(), ! bypassParam->get());
    comp.settings = snapshot.compressor;
    comp.prepare (sampleRate, channels, samplesPerBlock);

    // The engine's oversampling delay is the whole latency.
    if (comp.latencySamples() != getLatencySamples())
        setLatencySamples (comp.latencySamples());

    // The equaliser adds no latency. Its engine takes the fixed designs of
    // this rate and designs the current knob bands in full.
    stage.prepare (sampleRate, channels < 2 ? 1 : 2, snapshot.equaliser);
}

void RivuradEzerProcessor::reset()
{
    if (running.load() && nowMs() - bypassOnMs.load (std::memory_order_acquire) < kRecentMs)
        return;
    resetRequested.store (true);
}

void RivuradEzerProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // Values sent again for the host's sake are not changes.
    if (hostSync.echoing())
        return;
    if (bypassParam != nullptr && index == bypassParam->getParameterIndex() && newValue >= 0.5f)
        bypassOnMs.store (nowMs(), std::memory_order_release);
    // While no audio runs the equaliser's designs are kept current from here;
    // during playback the audio thread designs them itself, and while a state
    // loads, the load asks once at its end. Only the equaliser's own
    // parameters move its setting (an A/B swap or a preset sends every other
    // one too).
    if (index >= 0 && index < params::kCount && params::at (index).group == params::Group::tessel
        && stage.wantsSetting() && juce::MessageManager::existsAndIsCurrentThread())
        stage.settingChanged (params::equaliser (values()));
}

// The LV2 wrapper restores a state that names the program instead of
// carrying settings by choosing the program; under LV2 that returns to the
// factory default, as the "Default" preset does.
void RivuradEzerProcessor::setCurrentProgram (int index)
{
    if (lv2 && index == 0)
        choosePreset (1);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The Standalone application feeds the main input bus alone; its
    // processor brings the side chain in on that bus's third and fourth inputs.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
        return new StandaloneProcessor();
    return new RivuradEzerProcessor();
}
