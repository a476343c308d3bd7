#pragma once

#include "plugin/PluginProcessor.h"
#include "editor/PanelGeometry.h"
#include "editor/PanelLook.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The whole user interface, laid out in fixed design coordinates of
// 944 x 840 (the editor window scales it): the mode rows, the preset and
// compare row, two channel units with the plate, logo and MIX between them,
// the key section with its graph and eight titled columns, and the
// equaliser strip down the right edge.
class RivuradEzerPanel : public juce::Component,
                         private juce::Timer
{
public:
    using Look = PanelLook;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // One channel strip: VU meter, GAIN and REDUCTION, COMPRESS / LIMIT.
    struct Unit
    {
        juce::Slider gainKnob, reductionKnob;
        juce::Label gainLabel, reductionLabel;
        juce::TextButton compressButton { "COMPRESS" }, limitButton { "LIMIT" };
        std::unique_ptr<SliderAttachment> gainAttachment, reductionAttachment;
        std::unique_ptr<juce::ParameterAttachment> modeAttachment;
        juce::Rectangle<int> titleArea, vuArea;
        double needle = 0.0, needleVelocity = 0.0, level = 0.0;
    };

    // One titled column of key controls, its items in reading order (a
    // knob's caption directly before the knob).
    struct Col
    {
        juce::String title;
        std::vector<juce::Component*> items;
        juce::Rectangle<int> titleBounds;
    };

    // One knob of the equaliser strip.
    struct TsKnob
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<SliderAttachment> attachment;
    };

    RivuradEzerPanel (RivuradEzerProcessor&, std::function<void (int)> onScale);
    ~RivuradEzerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Switches the graph between the key spectrum (0) and the gain-reduction
    // history (1); the choice is kept in the project.
    void setView (int view);

    // The controls, for the editor window and for tests.
    juce::ComboBox& sizeMenu() noexcept { return sizeBox; }
    const std::vector<Col>& columns() const noexcept { return cols; }
    int currentView() const noexcept { return graphView; }
    bool linked() const noexcept { return unitsLinked; }

    // One timer tick at a given time in seconds. The timer passes the
    // high-resolution clock; tests pass their own clock.
    void tick (double nowSeconds);

    // What the moving parts show, for tests and pictures.
    const Unit& unit (int u) const noexcept { return units[(size_t) (u > 0 ? 1 : 0)]; }
    const std::vector<float>& history() const noexcept { return grHistory; }
    unsigned int historyCount() const noexcept { return historyWriteCount; }
    const std::vector<float>& spectrum() const noexcept { return spectrumDb; }
    bool keyWarningShown() const noexcept { return keyWarning; }
    bool keyWarningNoInput() const noexcept { return keyNoInput; }
    juce::Rectangle<int> graphBounds() const noexcept { return graphArea; }

    // The key filter's response at a frequency in dB, as the graph's curve
    // draws it (unclamped), from the current key parameters.
    double keyCurveDb (double hz) const;

    static constexpr int kHistorySize = 4096;
    static constexpr int kFftOrder = 11;
    static constexpr int kFftSize = 1 << kFftOrder;

    // The maker's site, opened from the logo.
    static constexpr const char* kMakerSite = "https://vanto.audio";

private:
    void setupUnit (int u);
    void attachUnit (int u, bool linked);
    void chooseStereoMode (int index);
    void stereoChanged (float value);
    void meterChanged (float value);

    juce::Slider* knob (const juce::String& paramId, const juce::String& caption);
    juce::TextButton* toggle (const juce::String& paramId, const juce::String& text);
    juce::ComboBox* combo (const juce::String& paramId);
    void setupKey();
    void setupPro();
    void setupTessel();
    void layoutKey();
    void layoutTessel();

    void readPreset();
    void updatePro();
    void slowDuties();
    void timerCallback() override;

    void stepNeedles (double dt);
    void copyHistory();
    void analyseSpectrum();
    void watchSideChain (double nowSeconds);
    double currentSampleRate() const;
    void keyCurve (const double* hz, double* db, int count) const;

    void paintKey (juce::Graphics&);
    void paintVu (juce::Graphics&, const Unit&, int index) const;
    void paintHistory (juce::Graphics&);
    void paintSpectrumView (juce::Graphics&);
    void paintWarning (juce::Graphics&);
    void drawPicture (juce::Graphics&, const juce::Image&, int layer, juce::Rectangle<float> area);
    void styleKnob (juce::Slider&);
    void styleButton (juce::Button&);
    void styleCombo (juce::ComboBox&);
    juce::RangedAudioParameter& param (const juce::String& id) const;

    bool unitsLinked = false;
    RivuradEzerProcessor& processor;
    std::function<void (int)> onScale;
    Look look;
    juce::Image backgroundImage, plateImage, logoImage;
    juce::Rectangle<int> plateArea, logoArea;
    // Copies of the background (layer 0), plate (1) and logo (2) at the sizes drawn.
    std::map<std::int64_t, juce::Image> pictureCache;
    std::array<Unit, 2> units;

    juce::TextButton stereoButton { "STEREO" }, dualButton { "DUAL L/R" }, midSideButton { "MID/SIDE" };
    juce::TextButton grButton { "GR" }, plus4Button { "+4" }, plus10Button { "+10" };
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton titleButton { "KESTRA  OPTICAL COMPRESSOR" };
    juce::Slider mixKnob;
    juce::Label mixLabel;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    juce::ParameterAttachment stereoAttachment, meterAttachment;
    int stereoMode = 0, meterMode = 0;
    double lastTickSeconds = 0.0;

    juce::ComboBox presetBox, sizeBox;
    juce::TextButton aButton { "A" }, bButton { "B" }, copyButton { "A > B" };
    juce::TextButton undoButton { "UNDO" }, redoButton { "REDO" }, matchButton { "MATCH" };
    std::unique_ptr<ButtonAttachment> matchAttachment;
    int presetIndex = -1;
    bool presetModified = false;

    std::vector<Col> cols;
    std::vector<std::unique_ptr<juce::Slider>> keyKnobs;
    std::vector<std::unique_ptr<juce::Label>> keyLabels;
    std::vector<std::unique_ptr<juce::TextButton>> keyToggles;
    std::vector<std::unique_ptr<juce::ComboBox>> keyCombos;
    std::vector<std::unique_ptr<SliderAttachment>> keySliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> keyButtonAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> keyComboAttachments;
    int lastPresetCounter = 0, lastStateCounter = 0;

    juce::Rectangle<int> keyPanelArea, graphArea;
    juce::TextButton spectrumButton { "SPECTRUM" }, historyButton { "GR HISTORY" };
    int graphView = 0;
    juce::TextButton* extKeyButton = nullptr;
    bool keyWarning = false, keyNoInput = false;
    double lastKeySignalSeconds = -100.0;
    juce::dsp::FFT fft { kFftOrder };
    std::vector<float> fftBuffer = std::vector<float> (2 * kFftSize, 0.0f);
    std::vector<float> spectrumDb = std::vector<float> (kFftSize / 2, -120.0f);
    int tickCounter = 0;

    std::array<TsKnob, 8> tsKnobs;
    std::array<juce::TextButton, 5> tsButtons;
    std::array<std::unique_ptr<ButtonAttachment>, 5> tsButtonAttachments;

    // The editor's copy of the gain-reduction history: two values per entry.
    std::vector<float> grHistory = std::vector<float> (2 * kHistorySize, 0.0f);
    int historyReadPos = 0;
    unsigned int historyWriteCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RivuradEzerPanel)
};
