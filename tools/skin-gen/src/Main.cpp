// skin-gen: draws the editor's seven skin images and writes them as PNG files.
//
//   skin-gen OUTPUT_DIR            the seven images, named as the editor loads them
//   skin-gen OUTPUT_DIR --preview  also panel previews at 50 %, 100 % and 200 %
//
// The images are drawn procedurally and come out byte for byte the same on
// every run.

#include "Images.h"
#include "Preview.h"

#include "editor/SkinImages.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: skin-gen OUTPUT_DIR [--preview]\n");
        return 1;
    }
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();
    const bool preview = argc > 2 && juce::String (argv[2]) == "--preview";

    using Maker = skingen::Canvas (*)();
    const Maker makers[skin::imageCount] = { skingen::makeKnobRing, skingen::makeKnobCap, skingen::makePlate,
                                             skingen::makeLogo, skingen::makeBackground, skingen::makeTsBase,
                                             skingen::makeTsRing };
    juce::Image images[skin::imageCount];
    for (int i = 0; i < skin::imageCount; ++i)
    {
        const auto& spec = skin::kImages[i];
        images[i] = makers[i]().toImage();
        if (images[i].getWidth() != spec.width || images[i].getHeight() != spec.height)
        {
            std::fprintf (stderr, "skin-gen: %s came out at the wrong size\n", spec.fileName);
            return 1;
        }
        if (! skingen::writePng (images[i], dir.getChildFile (spec.fileName)))
        {
            std::fprintf (stderr, "skin-gen: cannot write %s\n", spec.fileName);
            return 1;
        }
    }
    if (preview)
        for (int percent : { 50, 100, 200 })
            skingen::writePng (skingen::panelPreview (images, percent),
                               dir.getChildFile ("preview_" + juce::String (percent) + ".png"));
    return 0;
}
