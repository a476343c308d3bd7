#pragma once

#include "plugin/PluginProcessor.h"
#include "editor/Panel.h"
#include "editor/PanelGeometry.h"

// The editor window. It holds the panel, which is always laid out at its
// design size of 944 x 840, and shows it at 50 % to 200 % by scaling it with
// an affine transform. The scale is kept per project (the state tree's
// "uiSize") and per user (the settings file, for projects without one).
class RivuradEzerEditor : public juce::AudioProcessorEditor
{
public:
    explicit RivuradEzerEditor (RivuradEzerProcessor& p);
    ~RivuradEzerEditor() override;

    void resized() override;

    static constexpr int kDesignWidth = panel::kDesignWidth;
    static constexpr int kDesignHeight = panel::kDesignHeight;
    static constexpr int kMinPercent = 50;
    static constexpr int kMaxPercent = 200;

    RivuradEzerPanel& getPanel() noexcept { return panel; }
    int getScalePercent() const noexcept { return scalePercent; }
    bool wasSizeChosenByUser() const noexcept { return sizeChosenByUser; }

private:
    void applyScale (int percent);

    RivuradEzerProcessor& audioProcessor;
    RivuradEzerPanel panel;
    bool applyingSize = false;
    bool sizeChosenByUser = false;
    int scalePercent = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerEditor)
};

// Where the editor keeps the user's preferred size.
juce::PropertiesFile::Options prefOptions();
