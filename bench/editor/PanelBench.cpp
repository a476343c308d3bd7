// The editor's costs on the message thread: one full repaint of the panel
// with the software renderer, and the load of an open, idle editor.
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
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
    for (auto _ : state)
    {
        for (auto* child : panel.getChildren())
            child->repaint();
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
