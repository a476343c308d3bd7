// Draws the editor's panel at a scale into a PNG file, as the window shows it.
//
//   editor-shot OUT.png [PERCENT] [strip]
//
// PERCENT is 50..200 (default 100); "strip" draws only the equaliser strip.
// The panel shows a factory preset that uses the key filter and the
// equaliser, so that value arcs and turned knobs are in the picture.
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor-shot OUT.png [PERCENT] [strip]\n";
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int percent = argc > 2 ? juce::jlimit (50, 200, juce::String (argv[2]).getIntValue()) : 100;
    const bool strip = argc > 3 && juce::String (argv[3]) == "strip";

    juce::ScopedJuceInitialiser_GUI juce;
    RivuradEzerProcessor processor;
    processor.choosePreset (9); // "Drum Bus Glue": the key filter and the equaliser in use

    int code = 0;
    {
        RivuradEzerEditor editor (processor);
        auto& panel = editor.getPanel();
        const auto area = strip ? juce::Rectangle<int> (panel::kStripLeft, 0, panel::kDesignWidth - panel::kStripLeft,
                                                        panel::kDesignHeight)
                                : panel.getLocalBounds();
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
