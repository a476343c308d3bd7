/*
 * Decides on each watch() call whether the external-key warning shows, and which message it
 * carries. The two messages are "no sidechain bus" and "no signal on the bus for more than
 * kSilenceSeconds". warning, missing and lastSignalSeconds carry the state between calls. A change
 * of either flag repaints the view, but onChange fires only when the warning appears or
 * disappears.
 */
#include "editor/meters/SideChainWarning.h"

#include "editor/Palette.h"
#include "editor/PanelBoxes.h"

using namespace palette;

namespace
{
constexpr float kSideChainThreshold = 1.0e-5f;
constexpr double kSilenceSeconds = 2.0;
} // namespace

SideChainWarning::SideChainWarning (oc::MeterFeed& f) : feed (f)
{
    setInterceptsMouseClicks (false, false);
}

void SideChainWarning::watch (double now, bool externalKeyOn)
{
    // exchange reads and clears the peak together, so each call sees only the peak since the last
    // call.
    if (feed.keyPeak.exchange (0.0f) > kSideChainThreshold)
        lastSignalSeconds = now;
    const bool present = feed.keyPresent.load (std::memory_order_relaxed);
    // Example: with the external key on, now 10.0 and a last signal at 7.5, 2.5 s of silence
    // exceeds 2 s, so the warning shows.
    const bool show = externalKeyOn && (! present || now - lastSignalSeconds > kSilenceSeconds);
    const bool noBus = ! present;
    // Unchanged state returns early, so no repaint is made.
    if (show == warning && noBus == missing)
        return;
    const bool changed = show != warning;
    warning = show;
    missing = noBus;
    repaint();
    if (changed && onChange)
        onChange (warning);
}

void SideChainWarning::paint (juce::Graphics& g)
{
    if (! warning)
        return;
    panel::drawInDesignCoordinates (g, panel::kGraphView);
    const auto area = panel::rect (panel::kGraphArea).toFloat();
    const juce::Rectangle<float> box (area.getX() + area.getWidth() / 2.0f - 210.0f, area.getY() + 8.0f, 420.0f, 44.0f);
    g.setColour (kGraph.withAlpha ((juce::uint8) 0xeb));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (kRed.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (box, 5.0f, 1.2f);
    g.setColour (kRed);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (missing ? "EXT KEY: NO SIDECHAIN INPUT" : "EXT KEY: NO SIGNAL ON THE SIDECHAIN",
                juce::Rectangle<float> (box.getX(), box.getY() + 2.0f, 420.0f, 24.0f), juce::Justification::centred, false);
    g.setColour (kText.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("route a track to the sidechain in the host, or turn EXT KEY off",
                juce::Rectangle<float> (box.getX(), box.getY() + 25.0f, 420.0f, 14.0f), juce::Justification::centred, false);
}
