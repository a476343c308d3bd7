// The key graph: the response curve, the spectrum analyser and the side-chain
// warning, with the panel ticked by a test clock.
#include "EditorRig.h"
#include "editor/Palette.h"

#include <cmath>
#include <complex>
#include <vector>

using namespace editor_test;

namespace
{
struct KeyGraphTest : EditorRig
{
    oc::MeterFeed& feed = processor.meters();
    const KeyGraph& graph() { return panel.key().graph(); }
    const SideChainWarning& warning() { return panel.key().warning(); }

    void SetUp() override { panel.tick (now); }
    void set (const juce::String& id, float plain)
    {
        auto& p = param (processor, id);
        automate (processor, id, p.convertTo0to1 (plain));
    }

    // Rows of the graph (at 100 %) where column x holds the curve's colour.
    std::vector<int> curveRows (int x)
    {
        const auto image = panel.createComponentSnapshot (panel.graphBounds(), true, 1.0f);
        std::vector<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            if (channelDistance (image.getPixelAt (x, y), palette::kCurve) <= 30)
                rows.push_back (y);
        return rows;
    }
    int columnOf (double hz) { return (int) (panel.graphBounds().getWidth() * std::log (hz / 20.0) / std::log (1000.0)); }
};
} // namespace

TEST_F (KeyGraphTest, CurveFollowsTheKeyFilterAndStaysInsideTheGraph)
{
    // Everything off: a straight line through the middle.
    const int middle = panel.graphBounds().getHeight() / 2;
    for (double hz : { 30.0, 300.0, 3000.0, 15000.0 })
    {
        EXPECT_NEAR (graph().curveDb (hz), 0.0, 1e-6) << hz;
        const auto rows = curveRows (columnOf (hz));
        ASSERT_FALSE (rows.empty()) << hz;
        EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, middle, 1.5) << hz;
    }

    // The high-pass starts at 20 Hz: 19 is off.
    set ("scHz", 19.0f);
    EXPECT_NEAR (graph().curveDb (20.0), 0.0, 1e-6);
    set ("scHz", 20.0f);
    EXPECT_LT (graph().curveDb (20.0), -2.5);

    // A response beyond +24 dB is drawn along the top edge.
    set ("scHz", 0.0f);
    set ("hsOn", 1.0f);
    set ("hsDb", param (processor, "hsDb").getNormalisableRange().end);
    set ("emph", 12.0f);
    ASSERT_GT (graph().curveDb (19000.0), 24.0);
    const auto rows = curveRows (columnOf (19000.0));
    ASSERT_FALSE (rows.empty());
    EXPECT_LE (rows.back(), 2);
}

// A full-scale sine on an analysis bin reads 0 dB, one between two bins no
// less than the Hann window's 1.42 dB scalloping; peaks fall 1.2 dB each
// analysis when the signal stops.
TEST_F (KeyGraphTest, FullScaleSineReadsAboutZeroDbAndPeaksFallSlowly)
{
    struct Case { double hz; double low, high; };
    for (const auto& c : { Case { 48000.0 * 43 / 2048, -0.05, 0.05 }, Case { 1000.0, -1.5, 0.05 } })
    {
        for (int i = 0; i < oc::MeterFeed::kKeyRingSize; ++i)
            feed.keyRing[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * c.hz * i / 48000.0);
        feed.keyRingPos.store (1234, std::memory_order_release);
        tick();
        tick();
        const auto& db = graph().spectrum();
        const auto peak = std::max_element (db.begin(), db.end());
        EXPECT_NEAR ((double) (peak - db.begin()), c.hz * 2048 / 48000, 1.0) << c.hz;
        EXPECT_GE (*peak, c.low) << c.hz;
        EXPECT_LE (*peak, c.high) << c.hz;
        EXPECT_LT (db[900], -60.0f) << c.hz;  // far from the tone
    }

    std::fill (std::begin (feed.keyRing), std::end (feed.keyRing), 0.0f);
    const float top = *std::max_element (graph().spectrum().begin(), graph().spectrum().end());
    tick();
    tick();
    EXPECT_NEAR (*std::max_element (graph().spectrum().begin(), graph().spectrum().end()), top - 1.2f, 1e-4);

    // The history view stops the analysis.
    panel.setView (1);
    tick();
    tick();
    EXPECT_NEAR (*std::max_element (graph().spectrum().begin(), graph().spectrum().end()), top - 1.2f, 1e-4);
}

TEST_F (KeyGraphTest, SideChainWarningAppearsChangesAndClearsOnTime)
{
    auto& ext = control<juce::TextButton> (panel, "key.extKey");
    auto redDrawn = [&] {
        const auto image = panel.createComponentSnapshot (panel.graphBounds(), true, 1.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (channelDistance (image.getPixelAt (x, y), palette::kRed) <= 30)
                    return true;
        return false;
    };

    // EXT KEY off: no warning whatever the side chain does.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_FALSE (warning().shown());

    // On with no side-chain bus: the warning within about 0.1 s, and red.
    set ("extKey", 1.0f);
    double waited = 0.0;
    while (! warning().shown() && waited < 1.0)
    {
        tick();
        waited += 0.016;
    }
    EXPECT_LE (waited, 0.1);
    EXPECT_TRUE (warning().noInput());
    EXPECT_EQ (ext.findColour (juce::TextButton::buttonOnColourId), palette::kRed);
    EXPECT_TRUE (redDrawn());

    // A silent bus changes the title at the next watch; a sample of exactly
    // the threshold is still silence; the first one above it clears the box.
    feed.keyPresent.store (true);
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_TRUE (warning().shown());
    EXPECT_FALSE (warning().noInput());
    feed.keyPeak.store (1.0e-5f);
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_TRUE (warning().shown());
    feed.keyPeak.store (1.1e-5f);
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_FALSE (warning().shown());
    EXPECT_EQ (ext.findColour (juce::TextButton::buttonOnColourId), palette::kAccent);
    EXPECT_FALSE (redDrawn());

    // Signal stops: the warning returns 2 s after the last sample seen.
    const double lastSeen = now;
    while (! warning().shown() && now - lastSeen < 5.0)
        tick();
    EXPECT_GT (now - lastSeen, 2.0);
    EXPECT_LT (now - lastSeen, 2.0 + 0.1);

    // EXT KEY off again: gone.
    set ("extKey", 0.0f);
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_FALSE (warning().shown());
}

// The curve drawn is the filter heard. With KEY LISTEN on and the equaliser
// out, the processor's output is its key chain's output, so a steady
// multi-tone through it measures the chain's response at each tone; the
// graph's curve must give the same at every tone, for every key setting in
// the table (the high-pass's 20 Hz "off", each slope, each band, emphasis).
TEST (KeyGraphHeard, CurveAgreesWithTheKeyChainHeard)
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 441;
    constexpr int kSettle = 22050, kWindow = 44100;  // a window of 1 s: the tones fall on its bins
    const double tones[] = { 30, 61, 125, 250, 501, 1000, 1999, 4001, 8000, 15000 };
    constexpr double kToneAmp = 0.02;

    struct Setting { const char* id; float plain; };
    struct Case { const char* what; std::vector<Setting> settings; };
    const Case cases[] = {
        { "everything off", {} },
        { "high-pass just below 20 Hz is off", { { "scHz", 19.9f }, { "scSlope", 2 } } },
        { "high-pass at 20 Hz, 24 dB", { { "scHz", 20.0f }, { "scSlope", 2 } } },
        { "high-pass 150 Hz, 6 dB", { { "scHz", 150.0f }, { "scSlope", 0 } } },
        { "high-pass 400 Hz, 12 dB, emphasis", { { "scHz", 400.0f }, { "scSlope", 1 }, { "emph", 6.0f } } },
        { "low shelf", { { "lsOn", 1 }, { "lsHz", 200.0f }, { "lsDb", -12.0f } } },
        { "bell", { { "bellOn", 1 }, { "bellHz", 2500.0f }, { "bellDb", 9.0f }, { "bellQ", 3.0f } } },
        { "high shelf", { { "hsOn", 1 }, { "hsHz", 6000.0f }, { "hsDb", -8.0f } } },
        { "low-pass 3 kHz, 6 dB", { { "lpOn", 1 }, { "lpHz", 3000.0f }, { "lpSlope", 0 } } },
        { "emphasis alone", { { "emph", 12.0f } } },
        { "everything on", { { "scHz", 80.0f }, { "scSlope", 1 }, { "lsOn", 1 }, { "lsDb", 5.0f }, { "bellOn", 1 },
                             { "bellHz", 700.0f }, { "bellDb", -6.0f }, { "bellQ", 0.7f }, { "hsOn", 1 },
                             { "hsDb", 4.0f }, { "lpOn", 1 }, { "lpHz", 12000.0f }, { "lpSlope", 2 },
                             { "emph", 3.0f } } },
    };

    std::vector<float> in (kSettle + kWindow);
    for (size_t i = 0; i < in.size(); ++i)
    {
        double x = 0.0;
        for (double hz : tones)
            x += kToneAmp * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / kRate);
        in[i] = (float) x;
    }

    for (const auto& c : cases)
    {
        RivuradEzerProcessor processor;
        for (const auto& s : c.settings)
            automate (processor, s.id, param (processor, s.id).convertTo0to1 (s.plain));
        automate (processor, "listen", 1.0f);
        automate (processor, "tsOn", 0.0f);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);

        std::vector<float> out (in.size());
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (size_t pos = 0; pos < in.size(); pos += kBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, in.data() + pos, kBlock);
            processor.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock, out.begin() + (long) pos);
        }

        RivuradEzerEditor editor (processor);
        for (double hz : tones)
        {
            std::complex<double> sum;
            for (int i = 0; i < kWindow; ++i)
                sum += (double) out[(size_t) (kSettle + i)] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * i / kRate);
            const double heardDb = 20.0 * std::log10 (2.0 * std::abs (sum) / kWindow / kToneAmp);
            const double drawnDb = editor.getPanel().key().graph().curveDb (hz);
            if (drawnDb > -60.0)
                EXPECT_NEAR (drawnDb, heardDb, 0.05) << c.what << ", " << hz << " Hz";
            else
                EXPECT_LT (heardDb, -55.0) << c.what << ", " << hz << " Hz";
        }
    }
}
