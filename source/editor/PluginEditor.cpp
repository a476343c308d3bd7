#include "editor/PluginEditor.h"

namespace
{
int designPixels (int percent, int design)
{
    return juce::roundToInt ((double) (percent * design) / 100.0);
}
} // namespace

juce::PropertiesFile::Options prefOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "RivuradEZER";
    o.filenameSuffix = "settings";
    o.folderName = "VANTO";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

RivuradEzerEditor::RivuradEzerEditor (RivuradEzerProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      panel (p, [this] (int percent) { applyScale (percent); })
{
    setName ("KESTRA  OPTICAL COMPRESSOR");

    int start = audioProcessor.state().state.getProperty ("uiSize", 0);
    if (start < 1)
        start = juce::PropertiesFile (prefOptions()).getIntValue ("uiSize", 100);

    const juce::ScopedValueSetter<bool> sizing (applyingSize, true);
    addAndMakeVisible (panel);
    setResizeLimits (designPixels (kMinPercent, kDesignWidth), designPixels (kMinPercent, kDesignHeight),
                     designPixels (kMaxPercent, kDesignWidth), designPixels (kMaxPercent, kDesignHeight));
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
    setResizable (true, true);

    start = juce::jlimit (kMinPercent, kMaxPercent, start);
    setSize (designPixels (start, kDesignWidth), designPixels (start, kDesignHeight));
}

RivuradEzerEditor::~RivuradEzerEditor()
{
    if (sizeChosenByUser)
    {
        // The file writes itself when it is closed, before this returns.
        juce::PropertiesFile settings (prefOptions());
        settings.setValue ("uiSize", scalePercent);
    }
}

void RivuradEzerEditor::resized()
{
    panel.setBounds (0, 0, kDesignWidth, kDesignHeight);
    const float scale = (float) getWidth() / (float) kDesignWidth;
    panel.setTransform (juce::AffineTransform::scale (scale));

    const int percent = juce::jlimit (kMinPercent, kMaxPercent, juce::roundToInt (scale * 100.0f));
    // A host that sets the size it already has (some do when they open the
    // window) has not chosen anything.
    if (! applyingSize && percent != scalePercent)
        sizeChosenByUser = true;
    scalePercent = percent;

    auto& menu = panel.sizeMenu();
    menu.setSelectedId (percent, juce::dontSendNotification);
    if (menu.getSelectedId() == 0)
        menu.setText (juce::String (percent) + " %", juce::dontSendNotification);

    if ((int) audioProcessor.state().state.getProperty ("uiSize", 0) != percent)
        audioProcessor.setStateProperty ("uiSize", percent);
}

void RivuradEzerEditor::applyScale (int percent)
{
    const juce::ScopedValueSetter<bool> sizing (applyingSize, true);
    sizeChosenByUser = true;
    percent = juce::jlimit (kMinPercent, kMaxPercent, percent);
    setBounds (getX(), getY(), designPixels (percent, kDesignWidth), designPixels (percent, kDesignHeight));
}
