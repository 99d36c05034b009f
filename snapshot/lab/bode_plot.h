// bode_plot.h - a sweep's reading as a Bode plot: the gain in dB and the
// angle in degrees against a logarithmic frequency axis, each step with
// its interval drawn, and above them a row of each step's figure, the 1:1
// ellipse that its gain and angle draw, in the program's colours.
//
// The plot is laid out once as lines and texts; SVG writes them as XML
// (the texts as text), PNG and PDF draw them through cairo (PDF's texts as
// text too).
#ifndef SNAPSHOT_LAB_BODE_PLOT_H
#define SNAPSHOT_LAB_BODE_PLOT_H

#include <cstdio>
#include <string>
#include <vector>

#include "reading/bode.h"

namespace plot {

enum class Kind { Png, Svg, Pdf };

struct Line {
    std::vector<std::pair<double, double>> points;
    unsigned rgb;
    double width;
    bool filled = false;  // a closed shape, filled
};

struct Text {
    double x, y;  // the baseline's start, middle or end
    double size;
    int anchor;  // -1 start, 0 middle, 1 end
    unsigned rgb;
    std::string text;  // UTF-8
};

struct Plot {
    double w = 0, h = 0;
    unsigned ground = 0;
    std::vector<Line> lines;
    std::vector<Text> texts;
    std::string title, description;
    std::string lang;  // theirs: pl or en
};

// The plot of a reading, in Polish or English, on the program's black or,
// on paper, black on white.
Plot bode_plot(const bode::Bode &b, bool polish, bool paper);

// Whether cairo can be loaded (PNG and PDF); if not, why.
bool available(std::string *why);

// False if a write failed (errno tells why) or cairo did.
bool write_bode(std::FILE *out, Kind kind, const bode::Bode &b, bool polish, bool paper, long long source_date);
bool write_svg(std::FILE *out, const Plot &p);

}  // namespace plot

#endif
