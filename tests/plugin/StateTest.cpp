/*
 * Checks that the processor's saved state survives a save and load, and that damaged or foreign
 * data is repaired or refused. A state is an envelope: a four-byte magic, a four-byte length, XML
 * text, then a zero byte. The XML root holds one PARAM per parameter plus an ABOTHER element for
 * the stored A/B slot. The helpers build a known state with makeInteresting, then edit its XML or
 * wrap raw text. The tests compare values, saved bytes, the load counter and the undo history
 * before and after each load.
 */
#include "ProcessorDriver.h"

#include <cmath>
#include <functional>

using namespace driver;

namespace
{
// A processor with settings away from the defaults in both slots, a preset
// name on each, and slot B live.
void makeInteresting (RivuradEzerProcessor& p)
{
    p.choosePreset (16); // "Mix Bus M/S Glue"
    setPlain (p, "scHz", 137.0f);
    setPlain (p, "bellQ", 2.5f);
    setPlain (p, "tsPhase", 1.0f);
    setPlain (p, "meter", 2.0f);
    // Selecting slot 1 stores the settings made so far as the other slot, so later changes only
    // reach slot B.
    p.compare().select (1);
    p.choosePreset (5); // "Vocal Peak Limit"
    setPlain (p, "gain", 0.61f);
    setPlain (p, "lpHz", 4321.0f);
    // A property on the state tree, not a parameter; it must survive the round trip as well.
    p.setStateProperty ("uiSize", 1.25);
    // Lets pending message-thread updates run so the save sees every change.
    pump();
}

juce::MemoryBlock interestingState()
{
    RivuradEzerProcessor p;
    makeInteresting (p);
    return save (p);
}

// A saved state with one change made to its XML.
juce::MemoryBlock edited (std::function<void (juce::XmlElement&)> edit)
{
    // Parses a whole good state, applies the one edit, and wraps the result in a fresh envelope
    // with a matching length.
    auto xml = xmlOf (interestingState());
    edit (*xml);
    return envelope (*xml);
}

juce::XmlElement* paramChild (juce::XmlElement& parent, const char* id)
{
    // Returns null when no child has that id, so callers must only name ids that are present.
    return parent.getChildByAttribute ("id", id);
}

// An envelope around text exactly as given, damage included.
juce::MemoryBlock wrapEnvelope (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts the text only, not the trailing zero, so the block is text size plus 9
    // bytes.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void removeParam (juce::XmlElement& xml, const char* id)
{
    // The true argument deletes the removed element.
    xml.removeChildElement (paramChild (xml, id), true);
}
} // namespace

TEST (State, SavedStateLoadsIntoAFreshInstanceAndSavesToTheSameBytes)
{
    RivuradEzerProcessor a;
    makeInteresting (a);
    const auto first = save (a);

    RivuradEzerProcessor b;
    load (b, first);
    EXPECT_EQ (allValues (b), allValues (a));
    EXPECT_EQ (b.compare().currentSlot(), 1);
    EXPECT_EQ (b.sound().preset, "Vocal Peak Limit");
    EXPECT_TRUE (sameSound (b.compare().storedSlot(), a.compare().storedSlot()));
    EXPECT_EQ (b.compare().storedSlot().preset, "Mix Bus M/S Glue");
    EXPECT_EQ (b.state().state.getProperty ("uiSize").toString(), "1.25");

    const auto second = save (b);
    // Byte equality proves that loading followed by saving is lossless, including the stored slot
    // and the uiSize property.
    EXPECT_EQ (second, first);

    // The stored slot comes back live when selected.
    b.compare().select (0);
    EXPECT_EQ (b.sound().preset, "Mix Bus M/S Glue");
    EXPECT_NEAR (plain (b, "scHz"), 137.0f, 1e-3f);
    // Stereo is never set in makeInteresting, yet slot A brings back 2.0, so the value travels
    // with the stored slot.
    EXPECT_EQ (plain (b, "stereo"), 2.0f);
}

TEST (State, EnvelopeCarriesTheTreeAndTheStoredSlot)
{
    const auto block = interestingState();
    ASSERT_GE (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // 4 magic + 4 length + 1 terminating zero = 9 bytes of overhead.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "RivuradEZER");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Vocal Peak Limit");
    int params = 0, others = 0;
    for (auto* c : xml->getChildIterator())
    {
        params += c->hasTagName ("PARAM") ? 1 : 0;
        others += c->hasTagName ("ABOTHER") ? 1 : 0;
    }
    // One PARAM per parameter; the thread test expects 44 root children, which is these 43 plus
    // ABOTHER.
    EXPECT_EQ (params, 43);
    ASSERT_EQ (others, 1);

    auto* ab = xml->getChildByName ("ABOTHER");
    EXPECT_EQ (ab->getIntAttribute ("slot"), 1);
    EXPECT_EQ (ab->getStringAttribute ("preset"), "Mix Bus M/S Glue");
    // The slot holds fewer entries than the 43 parameters because some, such as meter, are left
    // out of A/B.
    EXPECT_EQ (ab->getNumChildElements(), 39);
    EXPECT_EQ (ab->getChildElement (0)->getStringAttribute ("id"), "reduction");
    // Values in the parameter's own range, not normalised.
    EXPECT_NEAR (paramChild (*ab, "scHz")->getDoubleAttribute ("value"), 137.0, 1e-3);
    EXPECT_NEAR (paramChild (*ab, "stereo")->getDoubleAttribute ("value"), 2.0, 1e-9);
    EXPECT_EQ (paramChild (*ab, "meter"), nullptr) << "meter takes no part in A/B";
}

TEST (State, StatesFromOutsideAreRepairedOrCompleted)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (RivuradEzerProcessor&)> check;
    };
    // Parameters report normalised defaults, so this converts back into the plain range that
    // plain() returns.
    auto defaultOf = [] (RivuradEzerProcessor& p, const char* id) { auto& q = param (p, id); return q.convertFrom0to1 (q.getDefaultValue()); };

    const Case cases[] = {
        { "no stored slot",
          [] (juce::XmlElement& x) { x.deleteAllChildElementsWithTagName ("ABOTHER"); },
          [] (RivuradEzerProcessor& p)
          {
              EXPECT_EQ (p.compare().currentSlot(), 0);
              // With no ABOTHER element the stored slot becomes a copy of the live sound.
              EXPECT_TRUE (sameSound (p.compare().storedSlot(), p.sound()));
          } },
        { "infinite and not-a-number values",
          [] (juce::XmlElement& x)
          {
              paramChild (x, "gain")->setAttribute ("value", "inf");
              paramChild (x, "scHz")->setAttribute ("value", "nan");
              paramChild (x, "lpHz")->setAttribute ("value", "-inf");
              paramChild (x, "bellQ")->setAttribute ("value", "1e400");
              paramChild (*x.getChildByName ("ABOTHER"), "scHz")->setAttribute ("value", "inf");
          },
          [&] (RivuradEzerProcessor& p)
          {
              for (auto* id : { "gain", "scHz", "lpHz", "bellQ" })
                  EXPECT_EQ (plain (p, id), defaultOf (p, id)) << id;
              const auto other = p.compare().storedSlot();
              // Stored slot values are normalised, and index 10 is scHz here; a non-finite value
              // falls back to the normalised default.
              EXPECT_EQ (other.values[10], param (p, "scHz").getDefaultValue());
              // Stereo's plain 2.0 is converted with convertTo0to1 because the slot stores 0..1
              // values.
              EXPECT_NEAR (other.values[3], param (p, "stereo").convertTo0to1 (2.0f), 1e-6f) << "the rest of the slot is kept";
          } },
        { "missing equaliser switch",
          [] (juce::XmlElement& x) { removeParam (x, "tsOn"); },
          [] (RivuradEzerProcessor& p) { EXPECT_EQ (plain (p, "tsOn"), 0.0f); } },
        { "missing knobs",
          [] (juce::XmlElement& x) { removeParam (x, "gain"); removeParam (x, "lpHz"); removeParam (x, "meter"); },
          [&] (RivuradEzerProcessor& p)
          {
              for (auto* id : { "gain", "lpHz", "meter" })
                  EXPECT_EQ (plain (p, id), defaultOf (p, id)) << id;
              EXPECT_EQ (plain (p, "mode"), 1.0f) << "present ones load";
          } },
        { "older version without the equaliser",
          [] (juce::XmlElement& x)
          {
              for (auto* id : { "tsOn", "tsHf", "tsHfGain", "tsMid", "tsMidGain", "tsHiQ", "tsLf", "tsLfGain", "tsHp",
                                "tsLp", "tsEqIn", "tsFiltIn", "tsPhase" })
              {
                  removeParam (x, id);
                  // Each id is removed from both the live PARAM list and the ABOTHER slot, as a
                  // state with no equaliser would lack it in both.
                  x.getChildByName ("ABOTHER")->removeChildElement (paramChild (*x.getChildByName ("ABOTHER"), id), true);
              }
          },
          [&] (RivuradEzerProcessor& p)
          {
              EXPECT_EQ (plain (p, "tsOn"), 0.0f);
              for (auto* id : { "tsHf", "tsMid", "tsHiQ", "tsLp", "tsEqIn", "tsPhase", "tsHfGain" })
                  EXPECT_EQ (plain (p, id), defaultOf (p, id)) << id;
              EXPECT_EQ (plain (p, "stereo"), 0.0f);
              EXPECT_NEAR (plain (p, "gain"), 0.61f, 1e-6f);
              // Index 38 of the slot is tsPhase; the live value and the slot both fall back to the
              // default.
              EXPECT_EQ (param (p, "tsPhase").getValue(), p.compare().storedSlot().values[38]) << "slot falls back to defaults";
          } },
        { "foreign parameters and a lower-case root",
          [] (juce::XmlElement& x)
          {
              x.setTagName ("rivuradezer");
              auto* extra = x.createNewChildElement ("PARAM");
              extra->setAttribute ("id", "noSuchThing");
              extra->setAttribute ("value", "inf");
          },
          [] (RivuradEzerProcessor& p)
          {
              EXPECT_NEAR (plain (p, "gain"), 0.61f, 1e-6f);
              EXPECT_EQ (xmlOf (save (p))->getTagName(), "RivuradEZER");
          } },
        { "out-of-range values",
          [] (juce::XmlElement& x)
          {
              paramChild (x, "gain")->setAttribute ("value", 7.0);
              paramChild (x, "mode")->setAttribute ("value", -3.0);
              paramChild (x, "scHz")->setAttribute ("value", "not a number");
              paramChild (x, "lpHz")->setAttribute ("value", "1e4009938960");
              paramChild (x, "extDb")->setAttribute ("value", "  +3.5dB");
              // This exponent underflows to zero, so lsDb loads as 0.
              paramChild (x, "lsDb")->setAttribute ("value", "-1e-4009938960");
              paramChild (*x.getChildByName ("ABOTHER"), "stereo")->setAttribute ("value", 99.0);
              x.getChildByName ("ABOTHER")->setAttribute ("slot", 5);
          },
          [] (RivuradEzerProcessor& p)
          {
              EXPECT_EQ (plain (p, "gain"), 1.0f);
              EXPECT_EQ (plain (p, "mode"), 0.0f);
              EXPECT_EQ (plain (p, "scHz"), 0.0f);
              EXPECT_EQ (plain (p, "lpHz"), 10000.0f) << "too large: the default";
              // Leading spaces, a plus sign and a unit suffix still parse to 3.5.
              EXPECT_EQ (plain (p, "extDb"), 3.5f);
              EXPECT_EQ (plain (p, "lsDb"), 0.0f);
              // 99 in the stored slot clamps to the top of the normalised range, 1.0.
              EXPECT_EQ (p.compare().storedSlot().values[3], 1.0f);
              EXPECT_EQ (p.compare().currentSlot(), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RivuradEzerProcessor p;
        const int loads = p.stateCounter.load();
        load (p, edited (c.edit));
        // Each accepted load raises stateCounter by exactly one.
        EXPECT_EQ (p.stateCounter.load(), loads + 1);
        // The equaliser stage's loading flag must be cleared again once the load ends.
        EXPECT_FALSE (p.tesselStage().loading.load());
        c.check (p);
        for (auto* q : p.getParameters())
            EXPECT_TRUE (q->getValue() >= 0.0f && q->getValue() <= 1.0f) << q->getName (64);
        for (float v : p.compare().storedSlot().values)
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f);
    }
}

TEST (State, DataThatIsNoStateLeavesEverythingAsItWas)
{
    const auto good = interestingState();
    auto bytes = [] (std::initializer_list<unsigned char> b) { return juce::MemoryBlock (std::data (b), b.size()); };
    auto wrapText = [] (const char* text) { return wrapEnvelope (text); };

    struct Case { const char* what; juce::MemoryBlock data; };
    // The first four bytes of the hand-made headers are the magic in little-endian order, so those
    // cases fail on length or missing text rather than on the magic.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", bytes ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 }) },
        { "nine bytes with no text", bytes ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 0 }) },
        { "wrong magic", [&] { auto b = good; static_cast<char*> (b.getData())[0] ^= 1; return b; }() },
        { "foreign root", edited ([] (juce::XmlElement& x) { x.setTagName ("SOMETHINGELSE"); }) },
        { "unparsable text", wrapText ("<RivuradEZER preset=\"x\"><PARAM id=") },
        { "not XML at all", wrapText ("\xff\xfe garbage \xc3") },
        { "instruction inside an element", wrapText ("<?xml version=\"1.0\"?><RivuradEZER><PARAM id=\"gain\" value=\"0.5\"/>"
                                                     "<?x?>text</RivuradEZER>") },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "cut inside the closing tag", juce::MemoryBlock (good.getData(), good.getSize() - 3) },
    };

    RivuradEzerProcessor p;
    makeInteresting (p);
    const auto before = save (p);
    const auto values = allValues (p);
    const int loads = p.stateCounter.load();
    for (const auto& c : cases)
    {
        // Each bad block goes to the same processor, so a failure that changed anything would also
        // spoil every later case.
        load (p, c.data);
        EXPECT_EQ (allValues (p), values) << c.what;
        EXPECT_EQ (save (p), before) << c.what;
        // A refused load does not count as a load.
        EXPECT_EQ (p.stateCounter.load(), loads) << c.what;
        EXPECT_FALSE (p.tesselStage().loading.load()) << c.what;
    }
}

TEST (State, DamagedTextIsReadWithoutSteppingPastItsEnd)
{
    // Bytes that start a multi-byte character with too few bytes after them,
    // inside the preset name and as the very last byte of the text.
    auto text = xmlOf (interestingState())->toString().toStdString();
    const std::string name = "Vocal Peak Limit";
    text.replace (text.find (name), name.size(), "Vocal \xff\xc3 Limit");
    // A four-byte lead byte with nothing after it, at the very end of the text.
    text += "\xf0";
    // The second variant ends with two of a three-byte sequence instead.
    for (const auto& damaged : { text, text + "\xe2\x82" })
    {
        RivuradEzerProcessor p;
        load (p, wrapEnvelope (damaged));
        EXPECT_EQ (p.sound().preset, "Vocal ?? Limit");
        EXPECT_NEAR (plain (p, "gain"), 0.61f, 1e-6f);
    }
}

TEST (State, ARepeatedAttributeCountsOnceAndTheStateSavesAsItLoaded)
{
    auto text = xmlOf (interestingState())->toString (juce::XmlElement::TextFormat().singleLine());
    const auto bell = text.fromFirstOccurrenceOf ("<PARAM id=\"bellHz\"", true, false).upToFirstOccurrenceOf ("/>", true, false);
    text = text.replace (bell, "<PARAM id=\"bellHz\" value=\"2000\" value=\"0.0\"/>");
    RivuradEzerProcessor p;
    load (p, wrapEnvelope (text.toStdString()));
    EXPECT_NEAR (plain (p, "bellHz"), 2000.0f, 0.01f);

    const auto saved = save (p);
    RivuradEzerProcessor q;
    load (q, saved);
    // Once loaded, the state saves in a form that reloads to the same bytes.
    EXPECT_EQ (save (q), saved);
}

TEST (State, HandWrittenValuesSettleOnTheFirstLoad)
{
    // Values on skewed ranges that no normalised value maps to exactly: the
    // first load settles them, and from then on load and save agree.
    auto block = edited ([] (juce::XmlElement& x)
    {
        // The same value is written to the live PARAM and to the slot, so both are settled
        // together.
        for (auto [id, v] : { std::pair { "bellHz", 999.9 }, { "scHz", 123.456 }, { "lpHz", 4321.1 }, { "bellQ", 0.777 } })
        {
            paramChild (x, id)->setAttribute ("value", v);
            paramChild (*x.getChildByName ("ABOTHER"), id)->setAttribute ("value", v);
        }
    });
    // The loop variable shadows driver::load, hence the qualified call inside.
    for (int load = 0; load < 3; ++load)
    {
        RivuradEzerProcessor p;
        driver::load (p, block);
        EXPECT_NEAR (plain (p, "bellHz"), 999.9f, 0.01f);
        const auto saved = save (p);
        // Load 0 is skipped because its output holds the settled values, not the hand-written
        // ones; from load 1 on the bytes must match.
        if (load > 0)
            EXPECT_EQ (saved, block) << "load " << load;
        block = saved;
    }
}

TEST (State, LoadingInvalidatesTheUndoHistory)
{
    RivuradEzerProcessor p;
    turn (p, "gain", 0.7f);
    // Pumping after each turn lets each change be recorded as its own undo step.
    pump();
    turn (p, "gain", 0.8f);
    pump();
    ASSERT_TRUE (p.compare().canUndo());

    p.compare().undo();
    ASSERT_TRUE (p.compare().canRedo());
    // A load clears both undo and redo, even with a redo step pending.
    load (p, interestingState());
    EXPECT_FALSE (p.compare().canUndo());
    EXPECT_FALSE (p.compare().canRedo());
    p.compare().undo();
    EXPECT_NEAR (plain (p, "gain"), 0.61f, 1e-6f) << "undo after a load changes nothing";

    // The next change is undoable again, back to the loaded settings.
    turn (p, "gain", 0.2f);
    pump();
    ASSERT_TRUE (p.compare().canUndo());
    p.compare().undo();
    EXPECT_NEAR (plain (p, "gain"), 0.61f, 1e-6f);
    EXPECT_FALSE (p.compare().canUndo());
}
