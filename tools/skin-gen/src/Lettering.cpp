/*
 * Turns text into outlines using three DejaVu font files read from a fixed system directory.
 * typeface() loads all three once and keeps them in a static table, textPath() lays one line of
 * text out in one of them as a path, and centredOn() moves and scales such a path into place.
 */
#include "Lettering.h"

#include <cstdio>
#include <cstdlib>

namespace skingen
{
namespace
{
const char* fileOf (Face face)
{
    switch (face)
    {
        case Face::bold: return "DejaVuSans-Bold.ttf";
        case Face::condensedBold: return "DejaVuSansCondensed-Bold.ttf";
        case Face::book: return "DejaVuSans.ttf";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

juce::Typeface::Ptr load (Face face)
{
    const juce::File dir ("/usr/share/fonts/truetype/dejavu");
    const auto file = dir.getChildFile (fileOf (face));
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        std::fprintf (stderr, "skin-gen: cannot read %s (package fonts-dejavu-core)\n",
                      file.getFullPathName().toRawUTF8());
        // Exit code 2 stops the whole run on a missing font file, so no image is drawn in some
        // other face.
        std::exit (2);
    }
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

juce::Typeface::Ptr typeface (Face face)
{
    // Filled on the first call only, in enum order so that int (face) picks the matching entry.
    // All three files are read at that point, so a missing one ends the run even if just one face
    // is wanted.
    static juce::Typeface::Ptr faces[3] = { load (Face::bold), load (Face::condensedBold), load (Face::book) };
    return faces[int (face)];
}

juce::Path textPath (const juce::String& text, Face face, float height, float tracking)
{
    juce::Font font (typeface (face));
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

juce::Path centredOn (juce::Path path, float cx, float cy, float k)
{
    const auto b = path.getBounds();
    // Moving the bounds centre to the origin before scaling keeps the centre fixed under k, so it
    // lands exactly on (cx, cy).
    path.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                             .scaled (k)
                             .translated (cx, cy));
    return path;
}

} // namespace skingen
