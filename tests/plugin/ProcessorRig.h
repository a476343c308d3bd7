#pragma once

#include "plugin/PluginProcessor.h"
#include "common/AllocationCounter.h"
#include "common/LockCounter.h"
#include "common/Steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// Drives a RivuradEzerProcessor the way a host does: a bus layout, a prepare,
// then host blocks of chosen sizes with the side chain in the channels after
// the main ones. Parameter changes happen at fixed sample positions (blocks
// are split there), so renderings with different block sizes see them at the
// same samples.
namespace rig
{
constexpr double kFs = 48000.0;
constexpr double kPi = 3.14159265358979323846;

using Set = juce::AudioChannelSet;
using Audio = std::vector<std::vector<float>>;  // channels of samples

struct Rig;

struct Event
{
    size_t at;
    std::function<void (Rig&)> change;
};

struct Rig
{
    std::unique_ptr<RivuradEzerProcessor> p = std::make_unique<RivuradEzerProcessor>();
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> scratch;
    bool layoutAccepted = false;

    // While set, heap allocations and mutex locks inside processBlock are counted.
    bool countRealTime = false;
    long allocations = 0;
    long locks = 0;

    explicit Rig (Set main = Set::stereo(), Set key = Set::disabled(), int blockSize = 512, double fs = kFs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (main);
        layout.inputBuses.add (key);
        layout.outputBuses.add (main);
        layoutAccepted = p->setBusesLayout (layout);
        p->prepareToPlay (fs, blockSize);
    }

    // Sets a parameter to a plain value, as the host's automation would.
    Rig& set (const char* id, float plain)
    {
        auto* r = p->state().getParameter (id);
        jassert (r != nullptr);
        r->setValueNotifyingHost (r->convertTo0to1 (plain));
        return *this;
    }

    int mainChannels() const { return p->getMainBusNumInputChannels(); }
    int keyChannels() const { return p->getBus (true, 1)->getNumberOfChannels(); }
    int bufferChannels() const { return std::max (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()); }

    // Runs one host block of n samples over the given channel pointers.
    void block (float* const* channels, int numChannels, int n)
    {
        juce::AudioBuffer<float> b (channels, numChannels, n);
        if (! countRealTime)
        {
            p->processBlock (b, midi);
            return;
        }
        kestra_test::AllocationGuard allocationGuard;
        kestra_test::LockGuardCounter lockGuard;
        p->processBlock (b, midi);
        allocations += allocationGuard.count();
        locks += lockGuard.count();
    }

    // Renders main (and key, when the layout has one) through the processor
    // with the block sizes in turn (repeated). Returns the main output and,
    // in out, every buffer channel as the host got it back.
    Audio render (const Audio& main, const Audio& key, const std::vector<int>& blocks,
                  std::vector<Event> events = {}, Audio* all = nullptr)
    {
        const size_t len = main[0].size();
        const int nm = mainChannels(), nk = keyChannels(), nb = bufferChannels();
        const int largest = std::max (1, *std::max_element (blocks.begin(), blocks.end()));
        scratch.assign ((size_t) nb, std::vector<float> ((size_t) largest, 0.0f));
        Audio out ((size_t) nm, std::vector<float> (len));
        if (all != nullptr)
            all->assign ((size_t) nb, std::vector<float> (len));

        size_t pos = 0, next = 0, b = 0;
        while (pos < len)
        {
            while (next < events.size() && events[next].at <= pos)
                events[next++].change (*this);
            size_t n = std::min ((size_t) blocks[b++ % blocks.size()], len - pos);
            if (next < events.size())
                n = std::min (n, events[next].at - pos);
            float* ptrs[8] = {};
            for (int c = 0; c < nb; ++c)
            {
                ptrs[c] = scratch[(size_t) c].data();
                const std::vector<float>* src = c < nm ? &main[(size_t) std::min (c, (int) main.size() - 1)]
                                              : (c - nm < nk && ! key.empty() ? &key[(size_t) std::min (c - nm, (int) key.size() - 1)] : nullptr);
                for (size_t i = 0; i < n; ++i)
                    ptrs[c][i] = src != nullptr ? (*src)[pos + i] : 0.0f;
            }
            block (ptrs, nb, (int) n);
            for (int c = 0; c < nm; ++c)
                std::copy (ptrs[c], ptrs[c] + n, out[(size_t) c].begin() + (long) pos);
            if (all != nullptr)
                for (int c = 0; c < nb; ++c)
                    std::copy (ptrs[c], ptrs[c] + n, (*all)[(size_t) c].begin() + (long) pos);
            pos += n;
        }
        return out;
    }
};

// A dense program-like signal: a few low partials with slow amplitude
// movement, different on each channel. Its largest sample-to-sample step is
// small, so a click stands out.
inline Audio program (int channels, size_t n, double level = 0.5, unsigned seed = 3)
{
    Audio a ((size_t) channels, std::vector<float> (n));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> ph (0.0, 2.0 * kPi);
    const double hz[] = { 55.0, 110.0, 165.5, 221.0, 330.0, 440.0 };
    for (int c = 0; c < channels; ++c)
    {
        double phase[6];
        for (auto& x : phase)
            x = ph (rng);
        const double detune = 1.0 + 0.01 * c;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / kFs;
            const double env = c == 0 ? 0.75 + 0.25 * std::sin (2.0 * kPi * 1.3 * t)
                                      : 1.0 - 0.3 * (0.75 + 0.25 * std::sin (2.0 * kPi * 1.3 * t));
            double s = 0.0;
            for (int k = 0; k < 6; ++k)
                s += std::sin (2.0 * kPi * hz[k] * detune * t + phase[k]) / 6.0;
            a[(size_t) c][i] = (float) (level * env * s);
        }
    }
    return a;
}

inline std::vector<float> sine (size_t n, double hz, double amp)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (float) (amp * std::sin (2.0 * kPi * hz * (double) i / kFs));
    return x;
}

using kestra_test::maxStep;

inline double maxDiff (const Audio& a, const Audio& b)
{
    double m = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            m = std::max (m, (double) std::abs (a[c][i] - b[c][i]));
    return m;
}

inline bool allFinite (const Audio& a)
{
    for (const auto& c : a)
        for (float x : c)
            if (! std::isfinite (x))
                return false;
    return true;
}
} // namespace rig
