#include "editor/PluginEditor.h"
#include "editor/UserSettings.h"

namespace
{
int designPixels (int percent, int design)
{
    return juce::roundToInt ((double) (percent * design) / 100.0);
}

constexpr int kCornerSize = 18;
} // namespace

void RivuradEzerEditor::Corner::mouseDown (const juce::MouseEvent& e)
{
    held = true;
    juce::ResizableCornerComponent::mouseDown (e);
}

void RivuradEzerEditor::Corner::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseUp (e);
    held = false;
}

RivuradEzerEditor::RivuradEzerEditor (RivuradEzerProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      panel (p, [this] (int percent) { applyScale (percent); }),
      corner (this, &limits)
{
    setName ("KESTRA  OPTICAL COMPRESSOR");

    int start = audioProcessor.state().state.getProperty ("uiSize", 0);
    if (start < 1)
        start = user_settings::preferredSize (100);

    const juce::ScopedValueSetter<bool> sizing (applyingSize, true);
    addAndMakeVisible (panel);
    limits.setSizeLimits (designPixels (kMinPercent, kDesignWidth), designPixels (kMinPercent, kDesignHeight),
                          designPixels (kMaxPercent, kDesignWidth), designPixels (kMaxPercent, kDesignHeight));
    limits.setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
    setConstrainer (&limits);

    // JUCE's LV2 wrapper describes the window to hosts from this flag. A host
    // that may resize an LV2 window keeps it at its largest size when the
    // plug-in asks for a smaller one (GTK windows do not shrink by
    // themselves), and then fits the plug-in to it again; a window the
    // plug-in sizes is made to follow every request. The corner below is the
    // editor's own and works in every format.
    const bool hostResizes = audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_LV2;
    setResizable (hostResizes, false);
    corner.setAlwaysOnTop (true);
    addAndMakeVisible (corner);

    start = juce::jlimit (kMinPercent, kMaxPercent, start);
    setSize (designPixels (start, kDesignWidth), designPixels (start, kDesignHeight));
}

RivuradEzerEditor::~RivuradEzerEditor()
{
    if (sizeChosenByUser)
        user_settings::setPreferredSize (chosenPercent);
}

void RivuradEzerEditor::resized()
{
    panel.setBounds (0, 0, kDesignWidth, kDesignHeight);
    const float scale = (float) getWidth() / (float) kDesignWidth;
    panel.setTransform (juce::AffineTransform::scale (scale));
    corner.setBounds (getWidth() - kCornerSize, getHeight() - kCornerSize, kCornerSize, kCornerSize);

    const int percent = juce::jlimit (kMinPercent, kMaxPercent, juce::roundToInt (scale * 100.0f));
    scalePercent = percent;
    // A size the user drags the corner to is their choice; one a host sets
    // (the same size again when it opens the window, or its own frame's) is not.
    if (! applyingSize && corner.held)
        choose (percent);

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
    percent = juce::jlimit (kMinPercent, kMaxPercent, percent);
    choose (percent);
    setBounds (getX(), getY(), designPixels (percent, kDesignWidth), designPixels (percent, kDesignHeight));
}

void RivuradEzerEditor::choose (int percent)
{
    sizeChosenByUser = true;
    chosenPercent = percent;
}
