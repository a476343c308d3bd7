/*
 * Turns the command-line words into an Options record, and also supplies the default output name
 * and the help text. parseOptions walks the arguments once, splitting them into positional words
 * and "--" options, each option filling its field. A repeated option overwrites the earlier value,
 * except --set, which appends so settings keep their order. The positional words become input and
 * output afterwards, depending on whether --demo was given. Every misuse throws RenderError of
 * kind usage.
 */
#include "Options.h"

#include "RenderError.h"

namespace
{
// The six-digit cap in parseBlock keeps getIntValue clear of overflow before this bound is
// checked.
constexpr int kMaxBlock = 65536;

[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (RenderError::usage, message.toStdString());
}

int parseBlock (const juce::String& text)
{
    const auto t = text.trim();
    // Only digits are accepted, so signs, decimals and inner spaces are rejected; "000" passes
    // this test and is then refused as 0 by the range check.
    if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 6)
        fail ("--block needs a whole number of samples from 1 to " + juce::String (kMaxBlock) + ", not \"" + text + "\"");
    const int n = t.getIntValue();
    if (n < 1 || n > kMaxBlock)
        fail ("--block needs a whole number of samples from 1 to " + juce::String (kMaxBlock) + ", not " + t);
    return n;
}
} // namespace

Options parseOptions (const juce::StringArray& args)
{
    Options o;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        // A single-dash word such as "-x" is positional, and "--" ends option parsing, so every
        // later word is positional even if it starts with "--".
        if (! arg.startsWith ("--") || arg == "--")
        {
            if (arg == "--")
            {
                for (++i; i < args.size(); ++i)
                    positional.add (args[i]);
                break;
            }
            positional.add (arg);
            continue;
        }

        // "--name=value" and "--name value" are both accepted.
        juce::String name = arg, inlineValue;
        bool hasInline = false;
        if (arg.containsChar ('='))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
            hasInline = true;
        }

        // value consumes the next word by advancing i, so "--preset --quiet" takes "--quiet" as
        // the preset name.
        auto value = [&]() -> juce::String
        {
            if (hasInline)
                return inlineValue;
            if (i + 1 >= args.size())
                fail (name + " needs a value");
            return args[++i];
        };
        auto flag = [&] (bool& target)
        {
            if (hasInline)
                fail (name + " takes no value");
            target = true;
        };

        if (name == "--set")
        {
            const auto v = value();
            // The ID before the first '=' must not be empty, but the value after it may be; both
            // halves are trimmed, so the single word "reduction = 45" gives ("reduction", "45").
            if (! v.containsChar ('=') || v.startsWithChar ('='))
                fail ("--set needs ID=VALUE, not \"" + v + "\"");
            o.sets.emplace_back (v.upToFirstOccurrenceOf ("=", false, false).trim(),
                                 v.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (name == "--preset") o.preset = value();
        else if (name == "--state") o.stateIn = value();
        else if (name == "--save-state") o.stateOut = value();
        else if (name == "--sidechain") o.sidechain = value();
        else if (name == "--report") o.report = value();
        else if (name == "--block") o.block = parseBlock (value());
        else if (name == "--demo") flag (o.demo);
        else if (name == "--float") flag (o.floatOutput);
        else if (name == "--quiet") flag (o.quiet);
        else if (name == "--json") flag (o.json);
        else if (name == "--list-params") flag (o.listParams);
        else if (name == "--list-presets") flag (o.listPresets);
        else if (name == "--help") flag (o.help);
        else
            fail ("unknown option " + name + " (see --help)");
    }

    if (o.demo)
    {
        // StringArray's operator[] gives an empty string out of range, so without a positional
        // word the output stays empty for defaultOutputFor.
        if (positional.size() > 1)
            fail ("too many arguments: --demo takes no INPUT, only [OUTPUT]");
        o.output = positional[0];
        return o;
    }
    // The first word is the input and the second the output; any missing one is left as an empty
    // string.
    if (positional.size() > 2)
        fail ("too many arguments: \"" + positional[2] + "\" (expected [INPUT] [OUTPUT])");
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

juce::File defaultOutputFor (const Options& options)
{
    // An empty input means the demo, written to the working directory; otherwise a relative input
    // is resolved against the working directory, and "take.flac" gives "take-kestra.wav" beside
    // it.
    if (options.input.isEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile ("kestra-demo.wav");
    const auto in = juce::File::getCurrentWorkingDirectory().getChildFile (options.input);
    return in.getSiblingFile (in.getFileNameWithoutExtension() + "-kestra.wav");
}

juce::String usageText()
{
    return
        "usage: kestra-render [options] [INPUT] [OUTPUT]\n"
        "       kestra-render [options] --demo [OUTPUT]\n"
        "\n"
        "Runs the Kestra processor over INPUT (WAV, AIFF, FLAC or Ogg; mono or stereo)\n"
        "and writes OUTPUT, aligned sample for sample with the input. Without INPUT it\n"
        "renders a built-in 20-second demo program. OUTPUT defaults to INPUT's name with\n"
        "\"-kestra.wav\", or kestra-demo.wav; its extension picks the format.\n"
        "\n"
        "options:\n"
        "  --set ID=VALUE      set a parameter, VALUE in its own units or text\n"
        "                      (--set reduction=45 --set mode=Limit --set tsHf=\"12 kHz\")\n"
        "  --preset NAME       start from a preset: a factory one, else one of yours\n"
        "  --state FILE        load a saved plug-in state\n"
        "  --save-state FILE   write the final plug-in state\n"
        "  --sidechain FILE    feed FILE to the external key (switches External Key on\n"
        "                      unless --set extKey=... says otherwise)\n"
        "  --demo              render the built-in demo (then the only argument is OUTPUT)\n"
        "  --block N           host block size in samples (default 512)\n"
        "  --float             write 32-bit float samples (default 24-bit integer)\n"
        "  --report FILE.png   draw levels and gain reduction over time\n"
        "  --json              print the summary as one JSON object\n"
        "  --quiet             no progress bar\n"
        "  --list-params       list the parameters with ranges, defaults and choices\n"
        "  --list-presets      list the factory presets and your own\n"
        "  --help              this text\n"
        "\n"
        "Settings apply in this order: --state, --preset, then every --set.\n";
}
