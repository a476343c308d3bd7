#pragma once

#include "editor/meters/MeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The key section's "GR HISTORY" view: the editor's copy of the compressor's
// gain-reduction history and its drawing, the last ten seconds with the
// newest entry at the right edge. The view switches the history feed on
// while it exists and copies only what arrives after it was made, so a
// reopened editor starts empty. Message thread: the panel's timer calls
// copy() on every tick, whether the view shows or not.
class HistoryView : public juce::Component
{
public:
    static constexpr int kSize = 4096;

    explicit HistoryView (MeterSource);
    ~HistoryView() override;

    // Copies the entries the compressor wrote since the last call.
    void copy();
    // Stereo draws one curve; the other modes add the second channel's line
    // and a legend naming both.
    void setStereoMode (int mode);

    // Two values per entry (the channels), kSize entries, written round.
    const std::vector<float>& entries() const noexcept { return values; }
    // Entries written so far.
    unsigned int count() const noexcept { return writeCount; }

    void paint (juce::Graphics&) override;

private:
    MeterSource source;
    std::vector<float> values = std::vector<float> (2 * kSize, 0.0f);
    int readPos = 0;
    unsigned int writeCount = 0;
    int stereoMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryView)
};
