// The equaliser strip down the right edge: eight knobs in the equaliser
// style and five switches, all bound to the equaliser's parameters.
#include "editor/Panel.h"

namespace
{
// One knob of the strip: its parameter id, its caption, and whether it steps through choices
// rather than turning smoothly.
struct KnobRow
{
    const char* id;
    const char* caption;
    bool stepped;
};

// In the order of the strip's knob places: left column, then right, row by row.
constexpr KnobRow ks[8] {
    { "tsHf", "HIGH FREQ", true }, { "tsHfGain", "HIGH", false },
    { "tsMid", "MID FREQ", true }, { "tsMidGain", "MID", false },
    { "tsLf", "LOW FREQ", true },  { "tsLfGain", "LOW", false },
    { "tsHp", "HIGH PASS", true }, { "tsLp", "LOW PASS", true },
};

struct ButtonRow
{
    const char* id;
    const char* text;
};

// Indexed in step with tsButtons, tsButtonAttachments and panel::kStripButtons, so all four must
// keep the same order.
constexpr ButtonRow bs[5] {
    { "tsOn", "ON" }, { "tsEqIn", "EQ IN" }, { "tsFiltIn", "FILTER IN" }, { "tsHiQ", "HI-Q" }, { "tsPhase", "PHASE" },
};
} // namespace

void RivuradEzerPanel::setupTessel()
{
    // ks is read with the same index, so tsKnobs must not hold more than its eight rows.
    for (size_t i = 0; i < tsKnobs.size(); ++i)
    {
        auto& k = tsKnobs[i];
        styleKnob (k.slider);
        k.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, panel::kStripKnobTextBoxWidth,
                                  panel::kStripKnobTextBoxHeight);
        // The look reads "ts" to draw the knob in the equaliser style: 2 marks a stepped knob, 1 a
        // continuous one.
        k.slider.getProperties().set ("ts", ks[i].stepped ? 2 : 1);
        // A stepped knob crosses its whole range in 160 pixels of drag, a continuous one in 250.
        k.slider.setMouseDragSensitivity (ks[i].stepped ? 160 : 250);
        // The id is the parameter id with a "ts." prefix, for example "ts.tsHf".
        k.slider.setComponentID ("ts." + juce::String (ks[i].id));
        k.label.setText (ks[i].caption, juce::dontSendNotification);
        styleLabel (k.label);
        k.label.setFont (juce::Font (11.5f, juce::Font::bold));
        addAndMakeVisible (k.slider);
        addAndMakeVisible (k.label);
        // Made after the slider is set up; the attachment takes the slider's range and value from
        // the parameter named by the row's id.
        k.attachment = std::make_unique<SliderAttachment> (processor.state(), ks[i].id, k.slider);
    }

    for (size_t j = 0; j < tsButtons.size(); ++j)
    {
        auto& b = tsButtons[j];
        // The caption is replaced only when it differs; for example, a button that shows other
        // text is given "EQ IN" and repainted.
        if (b.getButtonText() != bs[j].text)
        {
            b.setButtonText (bs[j].text);
            b.repaint();
        }
        // Each click flips the toggle state, and the ButtonAttachment passes that state on to the
        // boolean parameter.
        b.setClickingTogglesState (true);
        styleButton (b);
        b.setComponentID ("ts." + juce::String (bs[j].id));
        addAndMakeVisible (b);
        tsButtonAttachments[j] = std::make_unique<ButtonAttachment> (processor.state(), bs[j].id, b);
    }
}

// Places every knob, caption and switch at fixed design-size positions, because the editor scales
// the whole panel as one.
void RivuradEzerPanel::layoutTessel()
{
    for (size_t i = 0; i < tsKnobs.size(); ++i)
    {
        // Each entry holds one rectangle for the slider and one for its caption, in the order of
        // ks.
        const auto& g = panel::kStripKnobs[i];
        tsKnobs[i].slider.setBounds (g.slider.x, g.slider.y, g.slider.w, g.slider.h);
        tsKnobs[i].label.setBounds (g.label.x, g.label.y, g.label.w, g.label.h);
    }
    for (size_t j = 0; j < tsButtons.size(); ++j)
    {
        const auto& g = panel::kStripButtons[j];
        tsButtons[j].setBounds (g.x, g.y, g.w, g.h);
    }
}
