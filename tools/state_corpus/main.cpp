#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

#include <iostream>

// Writes real saved states for the state fuzzer to start from: the defaults,
// every factory preset with the other slot holding a different one, and the
// kinds of state the outside world hands over (no stored slot, an older
// version without the equaliser, non-finite values). The output is the same
// on every run.
//
//   kestra_state_corpus <directory>
namespace
{
juce::MemoryBlock save (RivuradEzerProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void write (const juce::File& dir, const juce::String& name, const juce::MemoryBlock& block)
{
    const auto file = dir.getChildFile (name + ".state");
    if (! file.replaceWithData (block.getData(), block.getSize()))
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
}

juce::MemoryBlock edited (const juce::MemoryBlock& block, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    edit (*xml);
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kestra_state_corpus <directory>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    {
        RivuradEzerProcessor p;
        write (dir, "default", save (p));
    }

    juce::MemoryBlock glue;
    for (int row = 1; row <= presets::kNumRows; ++row)
    {
        RivuradEzerProcessor p;
        p.choosePreset (1 + row % presets::kNumRows);
        p.compare().select (1);
        p.choosePreset (row);
        p.state().getParameter ("meter")->setValueNotifyingHost (0.5f);
        const auto block = save (p);
        write (dir, "preset" + juce::String (row).paddedLeft ('0', 2), block);
        if (row == presets::kNumRows)
            glue = block;
    }

    write (dir, "no-stored-slot", edited (glue, [] (juce::XmlElement& x) { x.deleteAllChildElementsWithTagName ("ABOTHER"); }));
    write (dir, "no-equaliser", edited (glue, [] (juce::XmlElement& x)
    {
        for (auto* child = x.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->getStringAttribute ("id").startsWith ("ts"))
                x.removeChildElement (child, true);
            child = next;
        }
    }));
    write (dir, "non-finite", edited (glue, [] (juce::XmlElement& x)
    {
        x.getChildByAttribute ("id", "gain")->setAttribute ("value", "inf");
        x.getChildByAttribute ("id", "scHz")->setAttribute ("value", "nan");
        x.getChildByName ("ABOTHER")->getChildByAttribute ("id", "mix")->setAttribute ("value", "-inf");
    }));
    return 0;
}
