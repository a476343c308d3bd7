/*
 * Assembles the key section and routes the panel timer's calls to its parts. The graph and the
 * history are added hidden and share one area with the warning, which is added after them and so
 * draws on top; showView makes exactly one of the two visible. The view buttons only report a
 * click through onViewChosen, and the view changes only when showView is called. The warning's
 * onChange recolours the EXT KEY switch, and watchSideChain passes it that switch's state.
 */
#include "editor/sections/KeySection.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"
#include "editor/controls/ControlStyle.h"

KeySection::KeySection (MeterSource source, std::function<oc::KeyParams()> keySettings,
                        juce::AudioProcessorValueTreeState& state, std::function<void (int)> onViewChosen)
    : keyGraph (source, std::move (keySettings)), historyView (source), sideChainWarning (source.feed), keyColumns (state)
{
    setInterceptsMouseClicks (false, true);
    addChildComponent (keyGraph);
    addChildComponent (historyView);
    addAndMakeVisible (sideChainWarning);
    addAndMakeVisible (keyColumns);
    for (auto* b : { &spectrumButton, &historyButton })
    {
        styleButton (*b);
        addAndMakeVisible (*b);
    }
    spectrumButton.setComponentID ("spectrum");
    historyButton.setComponentID ("history");
    spectrumButton.onClick = [onViewChosen] { onViewChosen (0); };
    historyButton.onClick = [onViewChosen] { onViewChosen (1); };

    // The EXT KEY switch turns red while the warning shows.
    sideChainWarning.onChange = [this] (bool shown) {
        keyColumns.externalKey().setColour (juce::TextButton::buttonOnColourId, shown ? palette::kRed : palette::kAccent);
    };
    // Starts on the spectrum; this also sets both buttons' toggle states.
    showView (0);
}

void KeySection::showView (int v)
{
    // Any value but 1 selects the spectrum.
    shownView = v == 1 ? 1 : 0;
    spectrumButton.setToggleState (shownView == 0, juce::dontSendNotification);
    historyButton.setToggleState (shownView == 1, juce::dontSendNotification);
    keyGraph.setVisible (shownView == 0);
    historyView.setVisible (shownView == 1);
    repaint();
}

void KeySection::setStereoMode (int mode)
{
    historyView.setStereoMode (mode);
}

void KeySection::copyHistory()
{
    historyView.copy();
}

void KeySection::watchSideChain (double nowSeconds)
{
    // The switch's toggle state is read at every watch, so the warning follows the switch as it
    // changes.
    sideChainWarning.watch (nowSeconds, keyColumns.externalKey().getToggleState());
}

void KeySection::refreshGraph()
{
    // The spectrum is analysed only while it shows; the history only needs repainting.
    if (shownView == 0)
    {
        keyGraph.analyse();
        keyGraph.repaint();
    }
    else
    {
        historyView.repaint();
    }
}

void KeySection::resized()
{
    const auto& section = panel::kKeyPanel;
    keyGraph.setBounds (panel::rectIn (section, panel::kGraphView));
    historyView.setBounds (panel::rectIn (section, panel::kGraphView));
    sideChainWarning.setBounds (panel::rectIn (section, panel::kGraphView));
    spectrumButton.setBounds (panel::rectIn (section, panel::kSpectrumButton));
    historyButton.setBounds (panel::rectIn (section, panel::kHistoryButton));
    keyColumns.setBounds (panel::rectIn (section, panel::kKeyColumnsArea));
}
