#include "plugin/StateCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace statecodec
{
namespace
{
const juce::Identifier kOtherTag ("ABOTHER");
const juce::Identifier kParamTag ("PARAM");
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");
const juce::Identifier kSlot ("slot");
const juce::Identifier kPreset ("preset");

constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"
constexpr int kHeaderBytes = 8;

// A stored value is usable when it survives the trip to single precision.
bool usable (double v)
{
    return std::isfinite (v) && std::abs (v) <= (double) std::numeric_limits<float>::max();
}

bool isTag (const juce::XmlElement& e, const juce::Identifier& tag)
{
    return e.getTagName().equalsIgnoreCase (tag.toString());
}

// A copy of damaged text with every byte that does not start a complete
// UTF-8 sequence replaced by '?', up to the first zero byte. The text decoder
// and XML parser of the framework trust the lead byte of a sequence and would
// otherwise step over the end of the text.
std::string wellFormedUtf8 (const char* text, size_t length)
{
    std::string out;
    out.reserve (length);
    const auto* b = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < length && b[i] != 0;)
    {
        const unsigned char lead = b[i];
        const size_t extra = lead < 0x80 ? 0 : (lead >= 0xc2 && lead <= 0xdf) ? 1 : (lead >= 0xe0 && lead <= 0xef) ? 2
                                         : (lead >= 0xf0 && lead <= 0xf4) ? 3 : 99;
        bool complete = extra <= 3 && i + extra < length;
        for (size_t k = 1; complete && k <= extra; ++k)
            complete = (b[i + k] & 0xc0) == 0x80;
        if (! complete)
        {
            out.push_back ('?');
            ++i;
            continue;
        }
        out.append (text + i, extra + 1);
        i += extra + 1;
    }
    return out;
}

// Whether a processing instruction ("<?...?>") follows the start of the first
// element. A saved state has none there, and the framework's parser does not
// return from one that is followed by text inside an element.
bool hasInstructionInsideElements (const std::string& text)
{
    for (size_t at = text.find ('<'); at != std::string::npos; at = text.find ('<', at + 1))
    {
        const char next = at + 1 < text.size() ? text[at + 1] : 0;
        if (next != '?' && next != '!')
            return text.find ("<?", at) != std::string::npos;
    }
    return false;
}

// The XML document of an envelope, or nothing when the block is not one.
std::unique_ptr<juce::XmlElement> parseEnvelope (const void* data, int size)
{
    if (data == nullptr || size < kHeaderBytes + 1)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return nullptr;
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (n < 1)
        return nullptr;
    // A block that ends before the text it announces has been cut short: what
    // is left can still parse (a cut inside the closing tag does), but it is
    // not the whole state.
    if ((juce::int64) n > (juce::int64) size - kHeaderBytes)
        return nullptr;

    const auto length = (size_t) n;
    const auto text = wellFormedUtf8 (bytes + kHeaderBytes, length);
    if (hasInstructionInsideElements (text))
        return nullptr;
    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), (int) text.size()));
    return document.getDocumentElement();
}

// A number as stored in an attribute: leading white space and a plus sign are
// skipped, the longest number at the start counts, and text without one reads
// as 0. Numbers too large for a double read as infinite. Read here rather than
// by the framework, whose reader overflows on long exponents.
double readNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.c_str();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    const auto result = std::from_chars (begin, end, v);
    if (result.ec == std::errc::result_out_of_range)
    {
        const bool negative = *begin == '-';
        // Out of range towards zero is a tiny number, not an infinite one.
        const auto magnitude = juce::String (begin).fromFirstOccurrenceOf ("e", false, true).trimStart();
        if (magnitude.startsWithChar ('-'))
            return 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return result.ec == std::errc() ? v : 0.0;
}

// Rewrites a numeric attribute in the framework's own number format, so that
// everything that reads it later reads the same value. Gives the value read.
double normaliseNumber (juce::XmlElement& e, const juce::Identifier& name)
{
    if (! e.hasAttribute (name.toString()))
        return 0.0;
    const double v = readNumber (e.getStringAttribute (name.toString()));
    if (std::isfinite (v))
        e.setAttribute (name, v);
    else
        e.setAttribute (name, std::isnan (v) ? "nan" : (v > 0 ? "inf" : "-inf"));
    return v;
}

// Keeps the first of attributes that share a name. The value tree would keep
// them all and read the first, while writing changes to one of them, so a
// state with duplicates would not save back as it loaded.
void dropDuplicateAttributes (juce::XmlElement& e)
{
    juce::StringArray names, values;
    bool duplicates = false;
    for (int i = 0; i < e.getNumAttributes(); ++i)
    {
        const auto name = e.getAttributeName (i);
        if (names.contains (name))
        {
            duplicates = true;
            continue;
        }
        names.add (name);
        values.add (e.getAttributeValue (i));
    }
    if (! duplicates)
        return;
    e.removeAllAttributes();
    for (int i = 0; i < names.size(); ++i)
        e.setAttribute (names[i], values[i]);
}

// The root, its children and theirs: as deep as a state goes.
void dropDuplicateAttributesOfState (juce::XmlElement& root)
{
    dropDuplicateAttributes (root);
    for (auto* child : root.getChildIterator())
    {
        dropDuplicateAttributes (*child);
        for (auto* grandChild : child->getChildIterator())
            dropDuplicateAttributes (*grandChild);
    }
}

StoredSlot storedSlotOf (const juce::XmlElement& ab)
{
    StoredSlot s;
    s.shown = ab.hasAttribute (kSlot.toString()) && std::floor (readNumber (ab.getStringAttribute (kSlot.toString()))) == 1.0 ? 1 : 0;
    s.preset = ab.getStringAttribute (kPreset.toString());
    for (auto* e : ab.getChildIterator())
    {
        if (! e->hasAttribute (kId.toString()))
            continue;
        const double v = e->hasAttribute (kValue.toString()) ? readNumber (e->getStringAttribute (kValue.toString()))
                                                             : std::numeric_limits<double>::quiet_NaN();
        s.values.emplace_back (e->getStringAttribute (kId.toString()), usable (v) ? v : std::numeric_limits<double>::quiet_NaN());
    }
    return s;
}
} // namespace

double StoredSlot::valueOf (const juce::String& id) const
{
    for (const auto& [name, v] : values)
        if (name == id)
            return v;
    return std::numeric_limits<double>::quiet_NaN();
}

std::optional<State> read (const void* data, int size, const juce::Identifier& type, const DefaultOf& defaultOf)
{
    auto xml = parseEnvelope (data, size);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (type.toString()))
        return std::nullopt;
    // The tree keeps the given type whatever the case of the stored tag.
    xml->setTagName (type.toString());
    dropDuplicateAttributesOfState (*xml);

    // The stored slot is set aside; it is not part of the parameter tree.
    std::unique_ptr<juce::XmlElement> ab;
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (isTag (*child, kOtherTag))
        {
            xml->removeChildElement (child, false);
            if (ab == nullptr)
                ab.reset (child);
            else
                delete child;
        }
        child = next;
    }

    // Values that cannot be used fall back to the parameter's default. Every
    // child is read, whatever its tag: the value-tree state finds a
    // parameter's child by its id alone, and the framework's number parser
    // must only ever see numbers written here (its exponent overflows on a
    // long one).
    for (auto* child : xml->getChildIterator())
    {
        if (usable (normaliseNumber (*child, kValue)))
            continue;
        if (const auto fallback = defaultOf (child->getStringAttribute (kId.toString())))
            child->setAttribute (kValue, *fallback);
    }

    State s;
    s.tree = juce::ValueTree::fromXml (*xml);
    if (ab != nullptr)
        s.other = storedSlotOf (*ab);
    return s;
}

void write (State state, juce::MemoryBlock& dest)
{
    auto& tree = state.tree;
    for (auto existing = tree.getChildWithName (kOtherTag); existing.isValid(); existing = tree.getChildWithName (kOtherTag))
        tree.removeChild (existing, nullptr);

    if (state.other.has_value())
    {
        juce::ValueTree ab (kOtherTag);
        ab.setProperty (kSlot, state.other->shown, nullptr);
        ab.setProperty (kPreset, state.other->preset, nullptr);
        for (const auto& [id, v] : state.other->values)
        {
            juce::ValueTree param (kParamTag);
            param.setProperty (kId, id, nullptr);
            param.setProperty (kValue, v, nullptr);
            ab.appendChild (param, nullptr);
        }
        tree.appendChild (ab, nullptr);
    }

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}
} // namespace statecodec
