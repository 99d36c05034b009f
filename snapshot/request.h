// request.h - what one run of lissajous-snapshot is asked to do, read from
// its command line, and the table of the formats it writes.
#ifndef SNAPSHOT_REQUEST_H
#define SNAPSHOT_REQUEST_H

#include <string>
#include <utility>
#include <vector>

#include "viewer/viewer.h"

namespace snapshot {

// The options that not every format takes, one bit each.
enum Option : unsigned {
    kAnimate = 1u << 0,  // --animate
    kDelay = 1u << 1,    // --delay
    kScale = 1u << 2,    // --scale
    kIcon = 1u << 3,     // --icon
    kPaper = 1u << 4,    // --paper
    kRate = 1u << 5,     // --rate
    kSeconds = 1u << 6,  // --seconds
    kFloat = 1u << 7,    // --float
    kPlate = 1u << 8,    // --plate
    kA4 = 1u << 9,       // --a4
    kQuiz = 1u << 10,    // --quiz
    kBlank = 1u << 11,   // --blank
};

enum class Kind { Png, Gif, Wav, Svg, Pdf, Mp4, Webm, Mkv };

// One row a format: a new format is a new row and its writer.
struct Format {
    Kind kind;
    const char *name;     // as --format names it, and the file's extension
    const char *label;    // its name in a sentence: "PNG", "WebM"
    bool an;              // "an SVG" in English
    unsigned takes;       // the options it takes
    bool timed;           // a sequence of frames in time (--animate and --keys give every frame)
    bool dated;           // carries a date: SOURCE_DATE_EPOCH
    bool video;           // a video: needs --animate or --keys
};

extern const Format kFormats[];

// A format named in a sentence of the run's language: "a PNG", "an SVG".
std::string what(const Format &f);

// What a lab run writes: --sweep's sound, --bode's table, CSV or plot, or
// --listen's reading as CSV.
enum class Lab { None, Table, Csv, Png, Svg, Pdf, Wav, Flac };

struct Request {
    State from = kStart;
    int a = -1, b = -1, p = -1;  // -1: as the state started from
    bool keys = false;           // key codes from standard input
    const char *out_path = nullptr;  // null: standard output
    const char *format_name = nullptr;
    const char *listen = nullptr;  // --listen: the sound file to read the state from
    const char *against = nullptr; // --against: the reference it is read against, as given
    double against_hz = 0;         // and in Hz
    int channel = -1;              // --channel: 0 left, 1 right; -1 not given (the left)
    bool describe = false;         // --describe: the shape in words, on standard output
    bool lang_pl = true;           // --lang: pl, or en
    bool sweep = false;            // --sweep: a stepped sine to play through a circuit
    double sweep_low = 100, sweep_high = 10000;
    int sweep_steps = 21;
    const char *bode = nullptr;      // --bode: the take of a sweep to read
    const char *loopback = nullptr;  // --loopback: the card's own take, divided out
    Lab lab = Lab::None;
    long delay = 40, scale = 1, rate = 48000;
    double seconds = 1;
    // --plate: a row for each a : b, a column for each phase.
    std::vector<std::pair<int, int>> ratios{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 5}};
    std::vector<int> phases{0, 45, 90, 135, 180};
    unsigned long seed = 1;  // --seed: the quiz's order
    unsigned given = 0;  // the Options on the command line
    bool has(Option o) const { return given & o; }
    bool animate() const { return has(kAnimate); }
    bool plate() const { return has(kPlate); }
    // Every frame in turn, rather than the last one.
    bool sequence(const Format &f) const { return animate() || (keys && f.timed); }
};

// The lab's format names: "csv", "png", ...; and the Lab a name or a
// file's extension asks for (Lab::None when it names none of them).
Lab lab_format(const char *name);

// The request of a command line; --help and --version are answered and bad
// input refused (one line, status 2) here. The format is chosen and checked
// against what it takes; *format is null for --listen without -o, which
// prints the reading instead.
Request read_request(int argc, char **argv, const Format **format);

// Standard output flushed and closed, then status 0; or, when what was
// printed could not be written, one line on standard error and status 1.
[[noreturn]] void exit_printed();

// One line on standard error and status 2.
[[noreturn]] void usage_error(const std::string &msg);


}  // namespace snapshot

#endif
