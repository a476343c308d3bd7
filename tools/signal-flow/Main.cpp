// signal-flow: draws the manual's picture of the plug-in's signal flow as an
// SVG file, byte for byte the same on every run.
//
// usage: signal-flow OUT.svg            writes the picture
//        signal-flow --check FILE.svg   exits 1 unless FILE holds exactly it
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Canvas size in pixels, written as both size and viewBox so one SVG unit is one pixel; everything
// picture() draws must fit within 1080 by 446.
constexpr int kWidth = 1080;
constexpr int kHeight = 446;

// The palette: the main path, the side chain, and the quiet parts.
const char* const kInk = "#23262b";
const char* const kMain = "#2f5f80";
const char* const kKey = "#a45a1c";
const char* const kQuiet = "#6b7078";
const char* const kPaper = "#fbfaf7";
// Each fill is the pale partner of the stroke of the same part: main path, key, quiet.
const char* const kMainFill = "#e8f0f6";
const char* const kKeyFill = "#f8ede2";
const char* const kQuietFill = "#f0efec";

// An integer rectangle in canvas pixels; cx and cy truncate, e.g. x 20 and w 85 give cx 62.
struct Box
{
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

// Escapes &, < and > for element content; text() is the only caller.
std::string escape (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

class Svg
{
public:
    // Writes the header once: size, title, and one arrow-head marker per kind (arrow-main,
    // arrow-key, arrow-quiet) in its colour, then the paper rectangle first so every later shape
    // is drawn over it.
    Svg()
    {
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
            << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
            << "<title>Kestra: signal flow</title>\n"
            << "<defs>\n";
        // refX 9 puts the tip on the polyline's end point, and auto-start-reverse turns it along
        // the last segment.
        for (const auto& [id, colour] : { std::pair { "main", kMain }, { "key", kKey }, { "quiet", kQuiet } })
            out << "<marker id=\"arrow-" << id << "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" "
                << "markerHeight=\"7\" orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"" << colour
                << "\"/></marker>\n";
        out << "</defs>\n"
            << "<rect width=\"" << kWidth << "\" height=\"" << kHeight << "\" fill=\"" << kPaper << "\"/>\n";
    }

    // A box with a title and up to two lines below it.
    void box (const Box& b, const char* stroke, const char* fill, const std::string& title,
              const std::vector<std::string>& lines = {})
    {
        out << "<rect x=\"" << b.x << "\" y=\"" << b.y << "\" width=\"" << b.w << "\" height=\"" << b.h
            << "\" rx=\"7\" fill=\"" << fill << "\" stroke=\"" << stroke << "\" stroke-width=\"1.6\"/>\n";
        const int lineHeight = 15;
        const int textHeight = 17 + lineHeight * (int) lines.size();
        // Centres the text block, 17 pixels for the title plus 15 per line, with the title's
        // baseline 13 below the block's top. For a 74-high box at y 96 with two lines: cy 133,
        // block 47, title at 133 − 23 + 13 = 123, lines at 141 and 156.
        int y = b.cy() - textHeight / 2 + 13;
        text (b.cx(), y, title, 14, kInk, true);
        for (const auto& line : lines)
        {
            // The first line gets 3 extra pixels below the title.
            y += lineHeight + (line == lines.front() ? 3 : 0);
            text (b.cx(), y, line, 11, kQuiet, false);
        }
    }

    void text (int x, int y, const std::string& s, int size, const char* colour, bool bold, const char* anchor = "middle")
    {
        out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << size << "\" fill=\"" << colour
            << "\" text-anchor=\"" << anchor << "\"" << (bold ? " font-weight=\"bold\"" : "") << ">" << escape (s)
            << "</text>\n";
    }

    void dot (int x, int y, const char* colour)
    {
        out << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"3.5\" fill=\"" << colour << "\"/>\n";
    }

    // A line through the points, with an arrow head at the end.
    void arrow (const std::vector<std::pair<int, int>>& points, const char* kind, const char* colour, bool dashed = false)
    {
        out << "<polyline points=\"";
        for (size_t i = 0; i < points.size(); ++i)
            out << (i > 0 ? " " : "") << points[i].first << "," << points[i].second;
        // kind picks the marker id, so it must be one of main, key or quiet as defined in the
        // constructor.
        out << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.8\""
            << (dashed ? " stroke-dasharray=\"6 4\"" : "") << " marker-end=\"url(#arrow-" << kind << ")\"/>\n";
    }

    // Closes the document; it must be called once, after every shape.
    std::string finish()
    {
        out << "</svg>\n";
        return out.str();
    }

private:
    std::ostringstream out;
};

std::string picture()
{
    Svg svg;

    // The main path, left to right.
    const int mainY = 96, mainH = 74;
    // The main boxes stand in a row with 30-pixel gaps; Input and Output are 50 high and offset
    // 12, so their centres meet the 74-high row's centre at y 133.
    const Box input { 20, mainY + 12, 84, 50 };
    const Box eq { 134, mainY, 170, mainH };
    const Box lanes { 334, mainY, 150, mainH };
    const Box cell { 514, mainY, 170, mainH };
    const Box mix { 714, mainY, 110, mainH };
    const Box bypass { 854, mainY, 110, mainH };
    const Box output { 994, mainY + 12, 70, 50 };

    svg.text (20, 30, "Main signal", 13, kMain, true, "start");
    svg.text (20, 248, "Side chain (the key)", 13, kKey, true, "start");

    svg.box (input, kMain, kMainFill, "Input");
    svg.box (eq, kMain, kMainFill, "Tessel equaliser", { "HIGH PASS, LOW, MID,", "HIGH, LOW PASS, phase" });
    svg.box (lanes, kMain, kMainFill, "Channels", { "Stereo, Dual L/R", "or Mid/Side" });
    svg.box (cell, kMain, kMainFill, "Optical cell", { "REDUCTION, COMPRESS /", "LIMIT, then GAIN" });
    svg.box (mix, kMain, kMainFill, "MIX", { "dry against", "compressed" });
    svg.box (bypass, kMain, kMainFill, "BYPASS", { "MATCH levels", "the bypass" });
    svg.box (output, kMain, kMainFill, "Output");

    for (const auto& [from, to] : { std::pair { input, eq }, { eq, lanes }, { lanes, cell }, { cell, mix }, { mix, bypass },
                                    { bypass, output } })
        svg.arrow ({ { from.right(), from.cy() }, { to.x - 2, to.cy() } }, "main", kMain);

    // The dry signal around the cell, delayed as much as the cell delays.
    const int dryX = lanes.right() + 14;
    // dryX is 498, in the gap between Channels and the cell; the branch climbs to y 60, runs
    // across to MIX's centre at 769 and drops onto its top.
    svg.dot (dryX, lanes.cy(), kMain);
    svg.arrow ({ { dryX, lanes.cy() }, { dryX, 60 }, { mix.cx(), 60 }, { mix.cx(), mix.y - 2 } }, "main", kMain);
    // Centred between the branch point and MIX, 7 pixels above the line at y 60.
    svg.text ((dryX + mix.cx()) / 2, 53, "dry, delayed to line up", 11, kQuiet, false);

    // The side chain below it.
    const int keyY = 268, keyH = 74;
    // The key row repeats the 30-pixel gaps of the main row; Side-chain input is offset 12 like
    // Input.
    const Box sidechain { 20, keyY + 12, 140, 50 };
    const Box source { 190, keyY, 180, keyH };
    const Box filter { 400, keyY, 220, keyH };
    const Box detector { 650, keyY, 176, keyH };

    svg.box (sidechain, kKey, kKeyFill, "Side-chain input");
    svg.box (source, kKey, kKeyFill, "Key source", { "the channels, or EXTERNAL", "KEY at its LEVEL" });
    svg.box (filter, kKey, kKeyFill, "Key filter", { "HIGH-PASS, shelves, bell,", "LOW-PASS, EMPHASIS" });
    svg.box (detector, kKey, kKeyFill, "Detector and lamp", { "light on the cell", "sets its gain" });

    // The channels feed the key; the key drives the cell.
    const int tapX = lanes.cx();
    // From the bottom of Channels at x 409 down to y 230, left to the Key source's centre at 280
    // and into its top.
    svg.arrow ({ { tapX, lanes.bottom() }, { tapX, 230 }, { source.cx(), 230 }, { source.cx(), source.y - 2 } }, "key", kKey);
    svg.arrow ({ { sidechain.right(), sidechain.cy() }, { source.x - 2, source.cy() } }, "key", kKey);
    svg.arrow ({ { source.right(), source.cy() }, { filter.x - 2, filter.cy() } }, "key", kKey);
    svg.arrow ({ { filter.right(), filter.cy() }, { detector.x - 2, detector.cy() } }, "key", kKey);
    // Leaves the detector's top, climbs to y 210 and enters the cell from below, so it ends at
    // bottom + 2 rather than y − 2.
    svg.arrow ({ { detector.cx(), detector.y }, { detector.cx(), 210 }, { cell.cx(), 210 }, { cell.cx(), cell.bottom() + 2 } },
               "key", kKey);

    // KEY LISTEN puts the filtered key on the output instead.
    const int listenY = keyY + keyH + 26;
    // Dashed, because KEY LISTEN replaces the output rather than adding a path; it runs along y
    // 368 below the key row and rises into Output from below.
    svg.arrow ({ { filter.cx(), filter.bottom() }, { filter.cx(), listenY }, { output.cx(), listenY }, { output.cx(), output.bottom() + 2 } },
               "key", kKey, true);
    // Centred between the detector's right edge and Output's centre (927), moved 14 left to 913,
    // and 7 above the dashed line.
    svg.text ((detector.right() + output.cx()) / 2 - 14, listenY - 7, "KEY LISTEN: hear the key instead", 11, kKey, false);

    // What the editor shows, and where it looks.
    const int meterY = 416;
    svg.text (20, meterY + 4, "Shown:", 12, kQuiet, true, "start");
    // The meter row's boxes span y 402 to 428, inside the 446-high canvas.
    const Box vu { 80, meterY - 14, 290, 26 };
    const Box graph { 384, meterY - 14, 300, 26 };
    const Box history { 698, meterY - 14, 250, 26 };
    for (const auto& [b, label] : { std::pair { vu, "VU: gain reduction, or output (+4, +10)" },
                                    { graph, "key graph: the key's spectrum, the filter" },
                                    { history, "GR HISTORY: the last ten seconds" } })
    {
        // An empty title leaves only the frame (with an empty text element); the label is drawn
        // separately in ink at size 11, 4 below the centre.
        svg.box (b, kQuiet, kQuietFill, "");
        svg.text (b.cx(), b.cy() + 4, label, 11, kInk, false);
    }
    return svg.finish();
}
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> args (argv + 1, argv + argc);
    // Drawn before the arguments are checked, for both modes.
    const auto svg = picture();
    if (args.size() == 2 && args[0] == "--check")
    {
        std::ifstream in (args[1], std::ios::binary);
        // Read as raw bytes for an exact comparison; a missing file reads as empty and so fails
        // it.
        const std::string stored ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        if (stored == svg)
            return 0;
        std::cerr << args[1] << " is not what signal-flow draws: run it again (tools/signal-flow)\n";
        return 1;
    }
    if (args.size() != 1)
    {
        std::cerr << "usage: signal-flow OUT.svg | signal-flow --check FILE.svg\n";
        // Exit codes: 0 for a match or a written file, 1 for a mismatch or a failed write, 2 for
        // bad usage.
        return 2;
    }
    std::ofstream out (args[0], std::ios::binary);
    out << svg;
    // good() turns false if the file could not be opened or written.
    return out.good() ? 0 : 1;
}
