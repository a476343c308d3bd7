/*
 * Turns the text of a --set into a parameter value and describes parameters for --list-params.
 * applySetting finds the parameter by ID. plainValueForText looks up its row in the params table,
 * parses the text by the row's kind and rejects numbers outside the range. The plain value is then
 * passed to the processor normalised to 0..1. An unknown ID is answered with up to four near names
 * from closeNames, ranked by case-insensitive edit distance. Every error is a RenderError of kind
 * usage.
 */
#include "ParameterSetting.h"

#include "RenderError.h"
#include "plugin/ParameterMaking.h"
#include "plugin/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (RenderError::usage, message.toStdString());
}

// Edit distance ignoring case, kept in a single row of m+1 entries, with diagonal holding the
// previous row's value at j-1; for example "mode" against "mdoe" gives 2.
int editDistance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    std::vector<int> row ((size_t) m + 1);
    for (int j = 0; j <= m; ++j)
        row[(size_t) j] = j;
    for (int i = 1; i <= n; ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= m; ++j)
        {
            const int above = row[(size_t) j];
            const int cost = juce::CharacterFunctions::toLowerCase (a[i - 1])
                                     == juce::CharacterFunctions::toLowerCase (b[j - 1]) ? 0 : 1;
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + cost });
            diagonal = above;
        }
    }
    return row[(size_t) m];
}

// This only shapes the error: text such as "-3 dB" or "+.5" looks numeric, so the message says it
// is not a value in its units rather than not a number.
bool startsWithNumber (const juce::String& text)
{
    auto t = text.trimStart();
    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
        t = t.substring (1);
    if (t.startsWithChar ('.'))
        t = t.substring (1);
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit (t[0]);
}

juce::String rangeText (juce::RangedAudioParameter& p)
{
    // Texts at the normalised ends 0 and 1, so the range appears in the parameter's own units and
    // formatting.
    return p.getText (0.0f, 64) + " .. " + p.getText (1.0f, 64);
}

juce::StringArray parameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    return ids;
}

// A number outside the range is a mistake the user should hear about rather
// than a silent clamp.
float numberValue (juce::RangedAudioParameter& p, const params::Param& row, const juce::String& text)
{
    const auto value = paramtext::valueOfText (row, text);
    if (! value)
        fail (p.getParameterID() + ": \"" + text + "\" is not a "
              + (startsWithNumber (text) ? "value in its units" : "number") + " (range " + rangeText (p) + ")");
    // Compared with the row's plain min and max before any conversion to 0..1 could clamp it.
    if (*value < (double) row.min || *value > (double) row.max)
        fail (p.getParameterID() + ": " + text + " is outside the range " + rangeText (p));
    return (float) *value;
}
} // namespace

float plainValueForText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const int index = params::indexOf (parameter.getParameterID().toRawUTF8());
    if (index < 0)
        fail ("unknown parameter \"" + parameter.getParameterID() + "\"");
    const auto& row = params::at (index);
    const auto trimmed = text.trim();
    switch (row.kind)
    {
        // Choices and toggles parse through the same valueOfText but fail with their own messages;
        // fail never returns, so no case falls into the next.
        case params::Kind::choice:
            if (const auto v = paramtext::valueOfText (row, trimmed))
                return (float) *v;
            fail (parameter.getParameterID() + ": \"" + trimmed + "\" is not one of "
                  + params::choicesOf (row).joinIntoString (", "));
        case params::Kind::toggle:
            if (const auto v = paramtext::valueOfText (row, trimmed))
                return (float) *v;
            fail (parameter.getParameterID() + ": \"" + trimmed + "\" is not a switch position (on or off)");
        case params::Kind::number:
            break;
    }
    return numberValue (parameter, row, trimmed);
}

void applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
            {
                const float plain = plainValueForText (*ranged, text);
                // The plain value is normalised by the parameter's own range, and listeners are
                // notified just as for a host change.
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
                return;
            }

    const auto close = closeNames (id, parameterIds (processor));
    fail ("unknown parameter \"" + id + "\""
          + (close.isEmpty() ? juce::String (" (see --list-params)") : "; did you mean " + close.joinIntoString (", ") + "?"));
}

juce::StringArray closeNames (const juce::String& name, const juce::StringArray& candidates)
{
    struct Scored
    {
        int distance;
        juce::String name;
    };
    std::vector<Scored> scored;
    // The tolerance grows with the typed name: 2 edits for names shorter than nine characters,
    // otherwise a third of the length, so 4 for a 12-character name.
    const int allowed = std::max (2, name.length() / 3);
    for (const auto& c : candidates)
    {
        int d = editDistance (name, c);
        // A name that contains the typed one ("bell" in "bellHz") is close too.
        if (name.length() >= 3 && c.containsIgnoreCase (name))
            d = std::min (d, 1);
        if (d <= allowed)
            scored.push_back ({ d, c });
    }
    // The stable sort keeps equally close names in candidate order, and only the first four are
    // returned.
    std::stable_sort (scored.begin(), scored.end(), [] (const Scored& a, const Scored& b) { return a.distance < b.distance; });

    juce::StringArray close;
    for (size_t i = 0; i < scored.size() && i < 4; ++i)
        close.add (scored[i].name);
    return close;
}

ParameterDescription describeParameter (juce::RangedAudioParameter& p)
{
    ParameterDescription d;
    d.id = p.getParameterID();
    d.name = p.getName (64);
    // The kind follows the JUCE parameter class: choice is checked before bool, and anything else
    // counts as a number with its range text.
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&p))
    {
        d.kind = "choice";
        d.range = c->choices.joinIntoString (" | ");
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
    {
        d.kind = "switch";
        d.range = "on | off";
    }
    else
    {
        d.kind = "number";
        d.range = rangeText (p);
    }
    d.defaultText = p.getText (p.getDefaultValue(), 64);
    return d;
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String out;
    out << "ID           name                         kind    range / choices                          default\n";
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto d = describeParameter (*ranged);
        // Fixed widths match the header, but paddedRight never shortens a longer text, which then
        // pushes the later columns to the right.
        out << d.id.paddedRight (' ', 12) << " "
            << d.name.paddedRight (' ', 28) << " "
            << d.kind.paddedRight (' ', 7) << " "
            << d.range.paddedRight (' ', 40) << " "
            << d.defaultText << "\n";
    }
    return out;
}
