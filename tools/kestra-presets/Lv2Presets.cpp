/*
 * Produces the LV2 form of the factory presets. Each preset gets a Turtle file under presets/ with
 * its URI, label, plug-in, optional bank and its state as base-64 text. The bundle's manifest
 * keeps the wrapper's non-preset blocks and gains one bank block per distinct category. It also
 * gains one block per preset pointing at that file.
 */
#include "Lv2Presets.h"

namespace kestra_presets::lv2
{
namespace
{
juce::String literal (const juce::String& text)
{
    // Backslashes are escaped first so those added for quotes and line breaks are not doubled: a"b
    // becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

juce::String bankUri (const juce::String& pluginUri, const juce::String& category)
{
    return pluginUri + "/presets/bank/" + slugOf (category);
}

juce::String fileOf (const Preset& preset)
{
    return "presets/" + slugOf (preset.name) + ".ttl";
}

// The wrapper stores and restores the plug-in's state as one string of JUCE's
// base-64 text under this key.
juce::String stateKey (const juce::String& pluginUri)
{
    return pluginUri + ":StateString";
}

// The statements shared by the manifest and the preset's own file.
juce::String describe (const juce::String& pluginUri, const Preset& preset)
{
    juce::String t;
    // The last statement ends with ';' so each caller appends its own final property and the
    // closing '.'.
    t << "<" << presetUri (pluginUri, preset) << ">\n"
      << "\ta pset:Preset ;\n"
      << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
      << "\trdfs:label " << literal (preset.name) << " ;\n";
    if (preset.category.isNotEmpty())
        t << "\tpset:bank <" << bankUri (pluginUri, preset.category) << "> ;\n";
    return t;
}

// The wrapper's helper writes the manifest as blocks separated by blank
// lines; the preset blocks are the ones that declare a preset or a bank.
juce::String withoutPresets (const juce::String& manifest)
{
    juce::StringArray kept;
    const auto lines = juce::StringArray::fromLines (manifest);

    juce::String block;
    auto flush = [&]
    {
        // Whitespace-only blocks are dropped, as are any declaring a preset or bank, whether the
        // wrapper's or ones an earlier run appended, so a second run removes the first run's
        // blocks.
        if (block.trim().isNotEmpty() && ! block.contains ("a pset:Preset") && ! block.contains ("a pset:Bank"))
            kept.add (block.trimEnd());
        block.clear();
    };
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            flush();
        else
            block << line << "\n";
    }
    // The last block has no blank line after it, so it is flushed here.
    flush();
    // Kept blocks are rejoined with one blank line between them, and the trailing newline lets the
    // listing below append directly.
    return kept.joinIntoString ("\n\n") + "\n";
}
} // namespace

juce::String presetUri (const juce::String& pluginUri, const Preset& preset)
{
    // fileOf uses the same slug, so a preset's URI and its file name match.
    return pluginUri + "/presets/" + slugOf (preset.name);
}

juce::String presetTurtle (const juce::String& pluginUri, const Preset& preset)
{
    juce::String t;
    t << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
      << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
      << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
      << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
      << "\n"
      << describe (pluginUri, preset)
      << "\tstate:state [\n"
      << "\t\t<" << stateKey (pluginUri) << "> " << literal (preset.state.toBase64Encoding()) << "\n"
      << "\t] .\n";
    return t;
}

juce::Result writeBundle (const juce::String& pluginUri, const std::vector<Preset>& presets, const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = manifestFile.loadFileAsString();
    // The manifest must name this plug-in and declare the prefixes the appended blocks use; the
    // state prefix is needed only in the preset files, which declare it themselves.
    if (! manifest.contains ("<" + pluginUri + ">"))
        return juce::Result::fail (manifestFile.getFullPathName() + " does not describe " + pluginUri);
    for (const char* prefix : { "@prefix lv2:", "@prefix pset:", "@prefix rdfs:" })
        if (! manifest.contains (prefix))
            return juce::Result::fail (manifestFile.getFullPathName() + " lacks " + prefix);

    // Presets renamed or removed from the table leave no files behind.
    const auto folder = bundle.getChildFile ("presets");
    folder.deleteRecursively();
    if (const auto made = folder.createDirectory(); ! made)
        return made;

    juce::String listing = withoutPresets (manifest);
    juce::StringArray banks;
    for (const auto& preset : presets)
    {
        // Each distinct category is declared once, in the order categories first appear among the
        // presets.
        if (preset.category.isNotEmpty() && ! banks.contains (preset.category))
        {
            banks.add (preset.category);
            listing << "\n<" << bankUri (pluginUri, preset.category) << ">\n"
                    << "\ta pset:Bank ;\n"
                    << "\trdfs:label " << literal (preset.category) << " .\n";
        }
    }
    for (const auto& preset : presets)
    {
        const auto file = bundle.getChildFile (fileOf (preset));
        // Written with "\n" line endings and no Unicode header, over any file already there.
        if (! file.replaceWithText (presetTurtle (pluginUri, preset), false, false, "\n"))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
        // The manifest repeats the preset's statements and points with rdfs:seeAlso to its file,
        // relative to the bundle.
        listing << "\n" << describe (pluginUri, preset) << "\trdfs:seeAlso <" << fileOf (preset) << "> .\n";
    }

    // The manifest is rewritten only after every preset file was written; an earlier failure
    // leaves it unchanged, though presets/ has already been replaced.
    if (! manifestFile.replaceWithText (listing, false, false, "\n"))
        return juce::Result::fail ("cannot write " + manifestFile.getFullPathName());
    return juce::Result::ok();
}
} // namespace kestra_presets::lv2
