#include "ParameterSetting.h"

#include "RenderError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (RenderError::usage, message.toStdString());
}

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

// Choice and switch texts compare ignoring case and spaces: "12khz" is "12 kHz".
juce::String squeezed (const juce::String& s)
{
    return s.removeCharacters (" \t").toLowerCase();
}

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

float choiceValue (juce::AudioParameterChoice& c, const juce::String& text)
{
    for (int i = 0; i < c.choices.size(); ++i)
        if (squeezed (c.choices[i]) == squeezed (text))
            return (float) i;
    fail (c.getParameterID() + ": \"" + text + "\" is not one of " + c.choices.joinIntoString (", "));
}

float switchValue (juce::AudioParameterBool& b, const juce::String& text)
{
    const auto t = squeezed (text);
    if (t == "on" || t == "true" || t == "yes" || t == "1")
        return 1.0f;
    if (t == "off" || t == "false" || t == "no" || t == "0")
        return 0.0f;
    fail (b.getParameterID() + ": \"" + text + "\" is not a switch position (on or off)");
}

float floatValue (juce::RangedAudioParameter& p, const juce::String& text)
{
    // A text the parameter itself shows at an end of its range reads back as
    // that end ("Off" for the key high-pass).
    for (float end : { 0.0f, 1.0f })
        if (squeezed (p.getText (end, 64)) == squeezed (text) && ! startsWithNumber (text))
            return p.convertFrom0to1 (end);

    if (! startsWithNumber (text))
        fail (p.getParameterID() + ": \"" + text + "\" is not a number (range " + rangeText (p) + ")");

    // The parameter's rules read the leading number, scale it and clamp it to
    // the range. A number that lies outside the range is a mistake the user
    // should hear about rather than a silent clamp: it shows as a value stuck
    // at an end of the range while a slightly nudged number stays stuck too.
    const juce::String trimmed = text.trimStart();  // outlives the pointer read through it
    auto start = trimmed.getCharPointer();
    const double typed = juce::CharacterFunctions::readDoubleValue (start);
    if (! std::isfinite (typed))
        fail (p.getParameterID() + ": \"" + text + "\" is not a finite number");
    const juce::String rest = juce::String (start);
    const double nudge = std::max (std::abs (typed), 1.0) * 1.0e-4;
    auto normalisedFor = [&] (double number) { return p.getValueForText (juce::String (number, 10) + rest); };

    const float v = p.getValueForText (text);
    const bool stuckLow = v <= 0.0f && normalisedFor (typed + nudge) <= 0.0f;
    const bool stuckHigh = v >= 1.0f && normalisedFor (typed - nudge) >= 1.0f;
    if (stuckLow || stuckHigh)
        fail (p.getParameterID() + ": " + text + " is outside the range " + rangeText (p));
    return p.convertFrom0to1 (v);
}
} // namespace

float plainValueForText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choiceValue (*c, text.trim());
    if (auto* b = dynamic_cast<juce::AudioParameterBool*> (&parameter))
        return switchValue (*b, text.trim());
    return floatValue (parameter, text.trim());
}

void applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
            {
                const float plain = plainValueForText (*ranged, text);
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
    std::stable_sort (scored.begin(), scored.end(), [] (const Scored& a, const Scored& b) { return a.distance < b.distance; });

    juce::StringArray close;
    for (size_t i = 0; i < scored.size() && i < 4; ++i)
        close.add (scored[i].name);
    return close;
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

        juce::String kind, range;
        if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            kind = "choice";
            range = c->choices.joinIntoString (" | ");
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
        {
            kind = "switch";
            range = "on | off";
        }
        else
        {
            kind = "number";
            range = rangeText (*ranged);
        }
        const auto defaultText = ranged->getText (ranged->getDefaultValue(), 64);
        out << ranged->getParameterID().paddedRight (' ', 12) << " "
            << ranged->getName (64).paddedRight (' ', 28) << " "
            << kind.paddedRight (' ', 7) << " "
            << range.paddedRight (' ', 40) << " "
            << defaultText << "\n";
    }
    return out;
}
