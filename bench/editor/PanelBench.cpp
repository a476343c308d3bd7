// The editor's costs on the message thread: one full repaint of the panel
// with the software renderer, and the load of an open, idle editor.
#include "editor/PanelBoxes.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
struct Gui
{
    juce::ScopedJuceInitialiser_GUI juce;
    RivuradEzerProcessor processor;
};

Gui& gui()
{
    static Gui g;
    return g;
}

// Paints the whole panel into an image at a percent, as the window's peer
// does on a full invalidation; pre-scaled knob images are made on the first
// paint and reused after it, as in the window.
void BM_PanelFullRepaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    RivuradEzerEditor editor (gui().processor);
    auto& panel = editor.getPanel();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (944 * scale), juce::roundToInt (840 * scale), true);
    auto paint = [&] {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
    };
    paint();
    for (auto _ : state)
    {
        paint();
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_PanelFullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->UseRealTime();

// The same when every control has changed since the last paint (a new
// scale, a preset loaded): nothing drawn before can be reused.
void BM_PanelRepaintAllChanged (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    RivuradEzerEditor editor (gui().processor);
    auto& panel = editor.getPanel();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (944 * scale), juce::roundToInt (840 * scale), true);
    auto paint = [&] {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
    };
    paint();
    // Every control, at any depth, forgets the image it keeps of itself.
    std::function<void (juce::Component&)> invalidate = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            child->repaint();
            invalidate (*child);
        }
    };
    for (auto _ : state)
    {
        invalidate (panel);
        paint();
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_PanelRepaintAllChanged)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->UseRealTime();

// Runs the message loop for a second with nothing moving, with the editor
// closed (0) and open (1); the counter is the process's CPU time as a share
// of one core, so the editor's own load is the difference of the two.
void BM_IdleMessageLoad (benchmark::State& state)
{
    std::unique_ptr<RivuradEzerEditor> editor;
    if (state.range (0) == 1)
        editor = std::make_unique<RivuradEzerEditor> (gui().processor);
    for (auto _ : state)
    {
        const std::clock_t start = std::clock();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        state.counters["core_share_percent"] = 100.0 * (double) (std::clock() - start) / CLOCKS_PER_SEC;
    }
}
BENCHMARK (BM_IdleMessageLoad)->Arg (0)->Arg (1)->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
// One timer tick with the repaints it asks for, at a percent, while the
// compressor's meters change: the needles move every tick (their two
// windows are painted), the spectrum is analysed and the graph painted every
// second tick. The counter is the share of one core at 62.5 ticks a second,
// from the CPU time (the machine is shared; wall time counts other work).
void BM_TimerTickWithRepaints (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    auto& processor = gui().processor;
    RivuradEzerEditor editor (processor);
    auto& panel = editor.getPanel();
    auto& feed = processor.meters();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (944 * scale), juce::roundToInt (840 * scale), true);
    auto paintArea = [&] (juce::Rectangle<int> area) {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        panel.paintEntireComponent (g, true);
    };
    paintArea (panel.getLocalBounds());
    double now = 0.0;
    int ticks = 0, ring = 0;
    for (auto _ : state)
    {
        // 16 ms of audio: the reduction swings, 3 history entries, 768 key samples.
        const float gr = 6.0f + 5.0f * (float) std::sin (ticks * 0.05);
        feed.grDb[0].store (gr);
        feed.grDb[1].store (gr * 0.5f);
        for (int i = 0; i < 3; ++i, ++ring)
        {
            feed.grRing[ring % oc::MeterFeed::kGrRingSize][0] = gr;
            feed.grRing[ring % oc::MeterFeed::kGrRingSize][1] = gr * 0.5f;
        }
        feed.grRingCount.store (ring, std::memory_order_release);
        const int pos = feed.keyRingPos.load();
        for (int i = 0; i < 768; ++i)
            feed.keyRing[(pos + i) % oc::MeterFeed::kKeyRingSize] = 0.3f * (float) std::sin ((pos + i) * 0.07);
        feed.keyRingPos.store ((pos + 768) % oc::MeterFeed::kKeyRingSize, std::memory_order_release);

        panel.tick (now += 0.016);
        paintArea (panel::rect (panel::kUnits[0].vu));
        paintArea (panel::rect (panel::kUnits[1].vu));
        if (ticks % 2 == 1)
            paintArea (panel.graphBounds());
        ++ticks;
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["core_share_percent"] = benchmark::Counter (0.016 / 100.0, benchmark::Counter::kIsIterationInvariantRate
                                                                                  | benchmark::Counter::kInvert);
}
BENCHMARK (BM_TimerTickWithRepaints)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
} // namespace
