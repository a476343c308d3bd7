#pragma once

#include "editor/meters/HistoryView.h"
#include "editor/meters/KeyGraph.h"
#include "editor/meters/SideChainWarning.h"
#include "editor/sections/KeyColumns.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The key section: the graph with its two views (the key spectrum with the
// key filter's response, or the gain-reduction history), the buttons that
// choose the view, the side-chain warning over the graph, and the columns of
// key filter controls. Laid out in the panel's design geometry of the
// section. Message thread only; the panel's timer drives the moving parts.
class KeySection : public juce::Component
{
public:
    // keySettings: what the compressor's key chains are loaded with (the
    // graph draws their response); onViewChosen: a click on SPECTRUM (0) or
    // GR HISTORY (1).
    KeySection (MeterSource, std::function<oc::KeyParams()> keySettings, juce::AudioProcessorValueTreeState&,
                std::function<void (int view)> onViewChosen);

    // Shows a view: 0 the spectrum and key curve, 1 the gain-reduction history.
    void showView (int view);
    int view() const noexcept { return shownView; }
    void setStereoMode (int mode);

    // The timer's duties: the history copy every tick, the side-chain watch
    // every sixth, the graph every second (the spectrum is analysed only
    // while it shows).
    void copyHistory();
    void watchSideChain (double nowSeconds);
    void refreshGraph();

    const KeyGraph& graph() const noexcept { return keyGraph; }
    const HistoryView& history() const noexcept { return historyView; }
    const SideChainWarning& warning() const noexcept { return sideChainWarning; }
    const std::vector<KeyColumns::Column>& columns() const noexcept { return keyColumns.columns(); }

    void resized() override;

private:
    KeyGraph keyGraph;
    HistoryView historyView;
    SideChainWarning sideChainWarning;
    juce::TextButton spectrumButton { "SPECTRUM" }, historyButton { "GR HISTORY" };
    KeyColumns keyColumns;
    int shownView = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeySection)
};
