// Draws the editor's panel at a scale into a PNG file, as the window shows it.
//
//   editor-shot OUT.png [PERCENT] [strip|history|idle|tooltip]
//
// PERCENT is 50..200 (default 100). The panel shows a factory preset that
// uses the key filter and the equaliser, with the processor playing the
// built-in demo program for a few seconds, the panel's timer ticked along
// with the audio: the needles, the key spectrum and the history then show
// a signal. "strip" draws only the equaliser strip, "history" only the key
// section's upper part with the gain-reduction history in DUAL L/R, "idle"
// the whole panel without audio, "tooltip" the key filter's first columns
// with the tip that hovering over the bell's frequency knob shows.
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "DemoProgram.h"

#include <iostream>

namespace
{
// The panel's tooltip window (a child of the panel).
juce::TooltipWindow* tooltipOf (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
            return tip;
    return nullptr;
}

juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* inside = findById (*child, id))
            return inside;
    }
    return nullptr;
}

// Plays the demo program from its start for a number of seconds through the
// processor, ticking the panel with the audio's own clock every 768 samples
// (16 ms), as the window's timer would while a host plays.
void play (RivuradEzerProcessor& processor, RivuradEzerPanel& panel, double seconds)
{
    constexpr int kBlock = 256, kTickSamples = 768;
    const auto demo = synthesiseDemo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    while (layout.inputBuses.size() < processor.getBusCount (true))
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (kDemoSampleRate, kBlock);
    processor.prepareToPlay (kDemoSampleRate, kBlock);

    juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), 2), kBlock);
    juce::MidiBuffer midi;
    const int total = std::min (demo.getNumSamples(), (int) (seconds * kDemoSampleRate));
    int sinceTick = 0;
    for (int position = 0; position + kBlock <= total; position += kBlock)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, demo, ch, position, kBlock);
        processor.processBlock (buffer, midi);
        if ((sinceTick += kBlock) >= kTickSamples)
        {
            sinceTick -= kTickSamples;
            panel.tick ((position + kBlock) / kDemoSampleRate);
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor-shot OUT.png [PERCENT] [strip|history|idle]\n";
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int percent = argc > 2 ? juce::jlimit (50, 200, juce::String (argv[2]).getIntValue()) : 100;
    const juce::String part = argc > 3 ? juce::String (argv[3]) : juce::String();

    juce::ScopedJuceInitialiser_GUI juce;
    RivuradEzerProcessor processor;
    processor.choosePreset (9); // "Drum Bus Glue": the key filter and the equaliser in use

    int code = 0;
    {
        RivuradEzerEditor editor (processor);
        auto& panel = editor.getPanel();
        juce::Rectangle<int> area = panel.getLocalBounds();
        if (part == "strip")
            area = { panel::kStripLeft, 0, panel::kDesignWidth - panel::kStripLeft, panel::kDesignHeight };
        if (part == "history")
        {
            auto& stereo = *processor.state().getParameter ("stereo");
            stereo.setValueNotifyingHost (stereo.convertTo0to1 (1.0f));
            panel.setView (1);
            area = panel.graphBounds().expanded (18, 36).withTrimmedBottom (18);
        }
        if (part != "idle")
            play (processor, panel, part == "history" ? 14.0 : 9.0);
        if (part == "history")
            panel.setView (1);
        if (part == "tooltip")
        {
            // The pointer rests on the knob's turning part, above its text box.
            auto* knob = findById (panel, "key.bellHz");
            auto* tip = tooltipOf (panel);
            if (knob == nullptr || tip == nullptr)
            {
                std::cerr << "the panel has no bell frequency knob or no tooltips\n";
                return 1;
            }
            const auto knobArea = panel.getLocalArea (knob, knob->getLocalBounds());
            const auto pointer = knobArea.getCentre().withY (knobArea.getY() + (knobArea.getHeight() - panel::kKnobTextBoxHeight) / 2);
            tip->displayTip (panel.localPointToGlobal (pointer), tip->getTipFor (*knob));
            area = knobArea.getUnion (tip->getBounds()).expanded (80, 0).withTop (tip->getY() - 34).withBottom (knobArea.getBottom() + 6)
                       .constrainedWithin (panel.getLocalBounds());
        }

        const auto image = panel.createComponentSnapshot (area, true, (float) percent / 100.0f);
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << out.getFullPathName() << "\n";
            code = 1;
        }
    }
    return code;
}
