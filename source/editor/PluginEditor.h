#pragma once

#include "plugin/PluginProcessor.h"
#include "editor/Panel.h"
#include "editor/PanelGeometry.h"

// The editor window. It holds the panel, which is always laid out at its
// design size of 944 x 840, and shows it at 50 % to 200 % by scaling it with
// an affine transform. The scale is kept per project (the state tree's
// "uiSize", whatever set the size) and per user (the settings file, for
// projects without one), where only the user's own choices go: the size menu
// and the corner drag. Sizes a host sets (when it opens the window, or fits
// it to its own frame) never become the user's default.
//
// Under LV2 the window tells the host that the plug-in sizes it (hosts then
// follow each size it asks for, smaller as well as larger); elsewhere hosts
// may resize it too. The editor's own corner resizes it everywhere.
//
// Threads: message thread only.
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
    // The size the user last chose here (meaningful once one was chosen).
    int getChosenPercent() const noexcept { return chosenPercent; }
    // The corner the user drags to resize the window.
    juce::ResizableCornerComponent& getResizeCorner() noexcept { return corner; }

private:
    // The corner resizer, which knows while the user holds it.
    struct Corner : juce::ResizableCornerComponent
    {
        using juce::ResizableCornerComponent::ResizableCornerComponent;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        bool held = false;
    };

    void applyScale (int percent);
    void choose (int percent);

    RivuradEzerProcessor& audioProcessor;
    juce::ComponentBoundsConstrainer limits; // 50 to 200 %, at the design's aspect
    RivuradEzerPanel panel;
    Corner corner;
    bool applyingSize = false;
    bool sizeChosenByUser = false;
    int scalePercent = 100;
    int chosenPercent = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerEditor)
};
