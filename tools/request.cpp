// request.cpp - the snapshot tool's command line, read into one request,
// and its table of formats, from which the help, the choice of a format and
// the refusals all come.
#include "request.h"

#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bode.h"
#include "gif.h"
#include "wav.h"

namespace snapshot {

// One row per format: its kind, its name for --format and as an extension, its name with an
// article for messages, then the mask of options it takes. check() compares that mask with the
// options given, and refuses a bit that is given but absent here. Row order matters to the reader:
// names() and timed_names() list the formats in this order.
const Format kFormats[] = {
    {Kind::Png, "png", "a PNG", kScale | kIcon | kPaper | kPlate, false, false, false},
    {Kind::Gif, "gif", "a GIF", kAnimate | kDelay | kScale | kIcon | kPaper, true, false, false},
    {Kind::Wav, "wav", "a WAV", kAnimate | kDelay | kRate | kSeconds | kFloat, true, false, false},
    {Kind::Svg, "svg", "an SVG", kIcon | kPaper | kPlate | kA4, false, false, false},
    {Kind::Pdf, "pdf", "a PDF", kIcon | kPaper | kPlate | kA4, false, true, false},
    {Kind::Mp4, "mp4", "an MP4", kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
    {Kind::Webm, "webm", "a WebM", kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
    {Kind::Mkv, "mkv", "an MKV", kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
};
// Taken from the array itself, so a row added or removed changes the count with no second edit.
const int kFormatCount = sizeof kFormats / sizeof kFormats[0];

namespace {

// The formats' names joined: "png, gif, wav, svg or pdf", or with a dot
// before each and "and" before the last, ".png, .gif, ... and .pdf".
std::string names(const char *dot, const char *last, unsigned taking = 0) {
    // A first pass counts the rows that will be listed, because the second must know when it
    // reaches the final one to put `last` before it. With `taking` at 0 every row is listed;
    // otherwise only rows whose mask shares a bit with it. names(".", " or ", kAnimate) gives
    // ".gif, .wav, .mp4, .webm or .mkv".
    std::string s;
    int count = 0, shown = 0;
    for (const Format &f : kFormats) count += !taking || (f.takes & taking);
    for (const Format &f : kFormats) {
        if (taking && !(f.takes & taking)) continue;
        // The increment happens inside the comparison. With three names, the second makes shown 2
        // and gets a comma, and the third makes it 3, equal to count, and gets `last`. The first
        // name takes the else branch, so nothing precedes it.
        if (shown) s += ++shown == count ? last : ", ";
        else ++shown;
        s += std::string(dot) + f.name;
    }
    return s;
}

// The format names are spliced in from kFormats, but the ranges and defaults are plain text here.
// A limit changed in read_options or in a constant it uses has to be changed in this text as well.
// The leading std::string makes the later + signs join strings rather than add pointers.
std::string help() {
    return std::string(
               "usage: lissajous-snapshot [--from A,B,P] [-a N] [-b N] [-p DEGREES] [--icon] [--scale N]\n"
               "                          [--paper] [-o FILE]\n"
               "       lissajous-snapshot --keys [--from A,B,P] [--icon] [--scale N] [--paper] [-o FILE] < CODES\n"
               "       lissajous-snapshot --animate [--delay MS] [--from A,B,P] [--icon] [--scale N] [--paper]\n"
               "                          [--keys | -a N -b N -p DEGREES] [-o FILE]\n"
               "       lissajous-snapshot [--animate | --keys] [--delay MS] [-a N -b N -p DEGREES] [--rate HZ]\n"
               "                          [--seconds S] [--float] -o FILE.wav\n"
               "       lissajous-snapshot --listen SOUND [-o FILE]\n"
               "       lissajous-snapshot --plate [--ratios A:B,...] [--phases DEGREES,...] [--paper]\n"
               "                          [--scale N] -o FILE.png|.svg|.pdf\n"
               "       lissajous-snapshot --sweep LOW:HIGH:STEPS [--seconds S] [-o FILE.wav|.flac]\n"
               "       lissajous-snapshot --bode TAKE [--loopback LOOP] [--lang LANG]\n"
               "                          [-o FILE.csv|.png|.svg|.pdf [--paper]]\n"
               "       lissajous-snapshot --listen SOUND --loopback LOOP [-o FILE.csv]\n"
               "\n"
               "Writes the frame the Lissajous viewer shows, as a PNG (or SVG or PDF), to\n"
               "FILE or stdout (not to a terminal); or the figure as stereo sound, left x\n"
               "and right y.\n"
               "  -a N                 x multiplier, 1 to 10 (default 5)\n"
               "  -b N                 y multiplier, 1 to 10 (default 8)\n"
               "  -p, --phase=DEGREES  phase, 0 to 360 (default 0)\n"
               "  -o, --output=FILE    write to FILE instead of stdout (- is stdout); a file\n"
               "                       is replaced only once it is complete\n"
               "      --icon           write only the 321x321 square around the curve\n"
               "      --scale=N        every pixel as an N x N block, 1 to 16 (default 1);\n"
               "                       not for SVG or PDF, which are sharp at any size\n"
               "      --paper          for print: a white ground, the curve and the texts\n"
               "                       black, the axes grey and their ticks white gaps\n"
               "      --from=A,B,P     start from a, b and the phase, reached silently;\n"
               "                       -a, -b and -p then default to these\n"
               "      --keys           play the key codes read from stdin (one byte each)\n"
               "                       and write the last frame drawn (at the end of input\n"
               "                       or after Escape); a GIF or a WAV gets every frame\n"
               "      --animate        write every frame drawn, in order, as one looping GIF\n"
               "                       (or a video with its sound, or a WAV)\n"
               "      --delay=MS       how long each frame shows or sounds, 20 to 655350 ms\n"
               "                       (default 40); with --animate, or --keys to a GIF\n"
               "                       or a WAV\n"
               "      --format=NAME    ") +
           names("", " or ") + "; otherwise FILE's extension\n" + "                       tells (" +
           names(".", ", ") +
           "), and a name\n"
           "                       without one is a PNG (a GIF with --animate)\n"
           "                       (.mp4: H.264 and AAC; .webm: VP9 and Opus; .mkv:\n"
           "                       lossless FFV1 and FLAC; a video needs --animate or --keys)\n"
           "      --rate=HZ        WAV: samples a second, 8000 to 192000 (default 48000)\n"
           "      --seconds=S      WAV of a state: its length, up to 600 (default 1),\n"
           "                       rounded up to whole periods of the figure\n"
           "      --float          WAV: 32-bit float samples instead of 16-bit\n"
           "      --describe       print the state's shape in words (the kind of curve,\n"
           "                       how it touches its frame and crosses itself, the\n"
           "                       interval), in Polish or with --lang en in English\n"
           "      --lang=LANG      pl or en: the language of what the tool prints and of\n"
           "                       the texts in its outputs (default: the locale's,\n"
           "                       LC_ALL, LC_MESSAGES or LANG, where it is Polish or\n"
           "                       English; otherwise Polish)\n"
           "      --listen=SOUND   read a, b and the phase from a stereo sound (left x,\n"
           "                       right y; any file libsndfile opens, - for stdin):\n"
           "                       print them, with the interval and any detune, or\n"
           "                       with -o write that state's frame or sound; in\n"
           "                       Polish, or with --lang en in English\n"
           "      --sweep=LOW:HIGH:STEPS  a stepped sine to play through a circuit: STEPS\n"
           "                       (2 to 200) tones from LOW to HIGH Hz (1 to below\n"
           "                       24000), log spaced, each --seconds long (0.3 to\n"
           "                       600, default 0.5), both channels alike, 48 kHz; a\n"
           "                       WAV, or FLAC by the file's name\n"
           "      --bode=TAKE      read a take of a stepped sine (left before the\n"
           "                       circuit, right after it): each step's gain and\n"
           "                       angle with their 95 % intervals, as a table, or\n"
           "                       with -o as CSV or a Bode plot (PNG, SVG, PDF)\n"
           "      --loopback=LOOP  a sweep recorded with both inputs fed the same\n"
           "                       signal: the card's own skew, divided out of --bode's\n"
           "                       steps or --listen's reading\n"
           "      --a4             SVG or PDF: an A4 page for a worksheet, the curve large\n"
           "                       with its axes and a caption (or the plate under its\n"
           "                       title), in the chosen language\n"
           "      --plate          the table of figures: a row for each a:b, a column for\n"
           "                       each phase, each cell the state's icon, labelled\n"
           "      --ratios=LIST    the plate's rows, a:b as -a and -b take them (default\n"
           "                       1:1,1:2,1:3,2:3,3:5)\n"
           "      --phases=LIST    the plate's columns, in degrees (default 0,45,90,135,180)\n"
           "  -h, --help           show this help\n"
           "      --version        show the version\n";
}

// Returns a value within lo and hi, both included, or ends the run with status 2. `opt` goes into
// the message as it stands, so callers can pass a phrase such as "--from's a" to say which part of
// a longer value was wrong.
long parse_long(const char *opt, const char *text, long lo, long hi) {
    // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // make a good number look out of range.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Empty text leaves end at text, and "5x" leaves it at the x. strtol skips leading blanks by
    // itself, so " 5" has to be caught by looking at the first character; the cast keeps isspace
    // defined for bytes above 127.
    if (end == text || *end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        usage_error(std::string("option ") + opt + " takes a whole number, not '" + text + "'");
    if (v < lo || v > hi)
        usage_error(std::string("option ") + opt + " must be from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not " + text);
    return v;
}

// Decimal only: digits with at most one point among them, then perhaps a
// power of ten (strtod alone would also take "0x10", "inf" and " 1").
bool decimal(const char *text) {
    // One pointer walks the text and must end on its terminator. Digits on both sides of the point
    // are counted together, so "5." and ".5" pass while "." does not. No sign is accepted in
    // front, which also rules out negative numbers.
    const char *c = text;
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c) ++digits;
    if (*c == '.')
        for (++c; *c >= '0' && *c <= '9'; ++c) ++digits;
    if (digits && (*c == 'e' || *c == 'E')) {
        // Steps over the e and, if present, its sign: in "1e-3" the pointer lands on the 3. In
        // "1e" it lands on the terminator, and the next line refuses it. Reading c[1] stays inside
        // the string, since c is on the e and the terminator comes after it at the latest.
        c += c[1] == '+' || c[1] == '-' ? 2 : 1;
        if (!(*c >= '0' && *c <= '9')) return false;
        while (*c >= '0' && *c <= '9') ++c;
    }
    // Anything left over fails here: a second point, a trailing letter, or an exponent with no
    // digits before it.
    return digits > 0 && *c == '\0';
}

// decimal() decides on the spelling first and strtod only converts what it let through, so
// hexadecimal, "inf" and leading blanks do not reach the conversion.
double parse_seconds(const char *text) {
    errno = 0;
    char *end = nullptr;
    const double v = decimal(text) ? std::strtod(text, &end) : 0;
    // When decimal() refused the text, strtod was not called and end is still null; testing !end
    // before *end avoids following that null pointer. The range leaves out 0 and includes
    // kMaxSeconds. The 600 in the message is written by hand and goes with that constant.
    if (end == text || !end || *end != '\0' || errno == ERANGE || !(v > 0 && v <= wav::kMaxSeconds))
        usage_error(std::string("option --seconds takes a length of more than 0 and up to 600, not '") + text + "'");
    return v;
}

// The items of a comma-separated list, each non-empty; status 2 otherwise.
std::vector<std::string> items(const char *opt, const char *text, const char *form) {
    // Cuts the text at each comma, keeping order and duplicates: "0,90,0" gives three items. The
    // loop ends at the item that has no comma after it.
    std::vector<std::string> out;
    std::string t = text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = t.find(',', at);
        out.push_back(t.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        // Covers an empty text, two commas in a row and a comma at the end. After a final comma
        // `at` equals the length, for which substr returns an empty string rather than throwing,
        // so "1:1," is refused here too.
        if (out.back().empty()) usage_error(std::string("option ") + opt + " takes " + form + ", not '" + t + "'");
        if (comma == std::string::npos) return out;
        // A comma was found inside the text, so this is at most the text's length, the largest
        // start that substr accepts.
        at = comma + 1;
    }
}

// A plate holds at most this many rows and columns: a whole table of
// figures fits, and its picture stays within what a PNG reader takes.
constexpr std::size_t kMostPlateCells = 20;

// The items of --ratios or --phases, at most kMostPlateCells of them.
std::vector<std::string> plate_items(const char *opt, const char *text, const char *form, const char *what) {
    // Splitting comes before counting, so a list with an empty item is reported as malformed even
    // when it is also too long.
    std::vector<std::string> list = items(opt, text, form);
    // Twenty items pass and twenty-one are refused. The message spells the limit out twice as 20,
    // so it has to be changed together with kMostPlateCells.
    if (list.size() > kMostPlateCells)
        usage_error(std::string("option ") + opt + " takes at most 20 " + what + " (a plate of at most 20 x 20 cells), not " +
                    std::to_string(list.size()));
    return list;
}

// A:B,A:B... for --ratios: the program's own a and b, in that order.
std::vector<std::pair<int, int>> parse_ratios(const char *text) {
    // Pairs keep the order in which they were typed, and a ratio given twice stays twice.
    // "1:1,3:2" gives (1, 1) and (3, 2).
    std::vector<std::pair<int, int>> out;
    for (const std::string &item : plate_items("--ratios", text, "A:B,A:B... (such as 1:1,3:2)", "ratios")) {
        const std::size_t colon = item.find(':');
        // Exactly one colon is asked for here. An item such as "3:" gets through, and parse_long
        // then refuses its empty second half.
        if (colon == std::string::npos || item.find(':', colon + 1) != std::string::npos)
            usage_error("option --ratios takes A:B,A:B... (such as 1:1,3:2), not '" + std::string(text) + "'");
        // The two option phrases make a message read "option --ratios' a must be from ...", naming
        // the half at fault. The strings made by substr live until the whole statement ends, so
        // their c_str() pointers hold during the calls.
        out.emplace_back(static_cast<int>(parse_long("--ratios' a", item.substr(0, colon).c_str(), kLowest.a, kHighest.a)),
                         static_cast<int>(parse_long("--ratios' b", item.substr(colon + 1).c_str(), kLowest.b, kHighest.b)));
    }
    return out;
}

// DEGREES,DEGREES... for --phases.
std::vector<int> parse_phases(const char *text) {
    // Each phase has the same bounds as -p. Order and repeats are kept, as for the ratios.
    std::vector<int> out;
    for (const std::string &item : plate_items("--phases", text, "DEGREES,DEGREES... (such as 0,90)", "phases"))
        out.push_back(static_cast<int>(parse_long("--phases", item.c_str(), kLowest.fi_st, kHighest.fi_st)));
    return out;
}

// LOW:HIGH:STEPS for --sweep: decimal frequencies, a whole number of steps.
void parse_sweep(const char *text, Request &r) {
    // Checks the form and fills the sweep fields of r. Whether the frequencies and the step count
    // make a usable sweep is left to lab_request, which runs after all options are read and so
    // knows the step length and the language.
    const std::string t = text;
    // With no first colon, c2 takes c1's npos, so the test of c2 below covers both missing.
    // Searching from c1 + 1 in that case would wrap round to 0 and start over from the beginning.
    const std::size_t c1 = t.find(':'), c2 = c1 == std::string::npos ? c1 : t.find(':', c1 + 1);
    const std::string form = "option --sweep takes LOW:HIGH:STEPS (such as 100:10000:21), not '" + t + "'";
    if (c2 == std::string::npos || t.find(':', c2 + 1) != std::string::npos) usage_error(form);
    // In "100:10000:21" the colons are at 3 and 9, so low is the 3 characters from 0 and high the
    // 9 - 3 - 1 = 5 characters from 4.
    const std::string low = t.substr(0, c1), high = t.substr(c1 + 1, c2 - c1 - 1);
    // Since decimal() has accepted both texts whole, the strtod calls below can do without an end
    // pointer. An empty part, as in ":10000:21", fails here as well.
    if (!decimal(low.c_str()) || !decimal(high.c_str())) usage_error(form);
    r.sweep_low = std::strtod(low.c_str(), nullptr), r.sweep_high = std::strtod(high.c_str(), nullptr);
    // These wide bounds keep the number well within an int and refuse text that is not a whole
    // number. The narrower limits on steps come from bode::sweep_bounds_error in lab_request.
    r.sweep_steps = static_cast<int>(parse_long("--sweep's steps", t.substr(c2 + 1).c_str(), 0, 100000));
    r.sweep = true;
}

// A,B,PHASE for --from.
State parse_state(const char *text) {
    // For "3,2,90" the commas are at 1 and 3, and the parts are "3", "2" and "90". Too few or too
    // many commas get the message about the form; a bad number gets parse_long's own, naming its
    // part.
    const std::string t = text;
    const std::size_t c1 = t.find(','), c2 = c1 == std::string::npos ? c1 : t.find(',', c1 + 1);
    if (c2 == std::string::npos || t.find(',', c2 + 1) != std::string::npos)
        usage_error("option --from takes A,B,PHASE (such as 3,2,90), not '" + t + "'");
    const std::string parts[3] = {t.substr(0, c1), t.substr(c1 + 1, c2 - c1 - 1), t.substr(c2 + 1)};
    // Members of a braced list are evaluated from left to right, so when several parts are wrong
    // the first one is reported.
    return State{static_cast<int>(parse_long("--from's a", parts[0].c_str(), kLowest.a, kHighest.a)),
                 static_cast<int>(parse_long("--from's b", parts[1].c_str(), kLowest.b, kHighest.b)),
                 static_cast<int>(parse_long("--from's phase", parts[2].c_str(), kLowest.fi_st, kHighest.fi_st))};
}

// Finds the row of a kind and returns a reference into kFormats, which lasts as long as the
// program. format_of uses it for its defaults.
const Format &by_kind(Kind k) {
    for (const Format &f : kFormats)
        if (f.kind == k) return f;
    // Reached only when a kind has no row in the table. That is a mistake in the program and not
    // in the command line, so it does not go through usage_error.
    std::abort();
}

// The format --format names, or status 2.
const Format &named_format(const std::string &name) {
    // The comparison is exact, so --format PNG is refused, while a file named x.PNG is accepted
    // because format_of lowers the extension first.
    for (const Format &f : kFormats)
        if (name == f.name) return f;
    usage_error("unknown format '" + name + "'; it writes " + names("", " and "));
}

// The format a file's name asks for: by its extension, or PNG (a GIF when
// animated) for a name without one. An extension with no writer is status
// 2, never another format's bytes under that name.
const Format &format_of(const char *path, bool animate) {
    // The fallback is settled first because both a missing path and a name without an extension
    // return it.
    const Format &plain = by_kind(animate ? Kind::Gif : Kind::Png);
    if (!path) return plain;
    const std::string name = path;
    const std::size_t slash = name.rfind('/'), dot = name.rfind('.');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The dot counts only inside the last part of the path, with something before and after it.
    // "dir.d/out", ".png" and "out." therefore all get the default format, while "a.tar.gz" has
    // the extension gz and is refused below.
    if (dot == std::string::npos || dot < base || dot == base || dot + 1 == name.size()) return plain;
    std::string ext = name.substr(dot + 1);
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Format &f : kFormats)
        if (ext == f.name) return f;
    // The extension is cut from the name again so that the message shows it as typed, not in lower
    // case.
    usage_error("cannot write ." + name.substr(dot + 1) + "; it writes " + names(".", " and "));
}

// "a GIF or a WAV"
std::string timed_names() {
    // Videos are left out of the loop and added as one phrase at the end. With the present table
    // the result is "a GIF or a WAV or a video".
    std::string s;
    for (const Format &f : kFormats)
        if (f.timed && !f.video) s += std::string(s.empty() ? "" : " or ") + f.what;
    return s + " or a video";
}

// Ties one option bit, as kept in Request::given and Format::takes, to the spelling used in
// messages.
struct Named {
    Option option;
    const char *name;
};
// check() goes through this list, so a bit that is missing here is not compared with the format at
// all. Its order also decides which refusal is printed when several options do not fit; --animate
// comes first.
const Named kOptionNames[] = {{kAnimate, "--animate"}, {kDelay, "--delay"}, {kScale, "--scale"},
                              {kIcon, "--icon"},       {kPaper, "--paper"}, {kRate, "--rate"},
                              {kSeconds, "--seconds"}, {kFloat, "--float"}, {kPlate, "--plate"},
                              {kA4, "--a4"}};

// What the format does not take, refused by the table.
void check(const Request &r, const Format &f) {
    // Returns only if the format takes all the listed options that were given. The loop settles
    // what the table can express; the tests after it cover combinations that also depend on
    // whether a sequence of frames is written.
    for (const Named &o : kOptionNames) {
        if (!r.has(o.option) || (f.takes & o.option)) continue;
        // This option has its own wording, which lists the extensions that can hold an animation
        // instead of the formats by article.
        if (o.option == kAnimate)
            usage_error(std::string(f.what) + " holds one frame; write --animate as " + names(".", " or ", kAnimate));
        // Built from the table: --a4 with a PNG is answered with "--a4 does not go with a PNG; it
        // goes with an SVG or a PDF".
        std::string takers;
        for (const Format &g : kFormats)
            if (g.takes & o.option) takers += std::string(takers.empty() ? "" : " or ") + g.what;
        usage_error(std::string(o.name) + " does not go with " + f.what + "; it goes with " + takers);
    }
    if (f.video && !r.sequence(f))
        usage_error(std::string(f.what) + " is a video of the frames: it needs --animate or --keys");
    // Formats that do not take --delay were refused in the loop. What is left for this test is a
    // format that takes it while a single frame or state is written, such as a GIF without
    // --animate or --keys.
    if (r.has(kDelay) && !r.sequence(f)) usage_error("--delay goes with --animate, or --keys to " + timed_names());
    if (f.kind == Kind::Wav && r.sequence(f) && r.has(kSeconds))
        usage_error("--seconds goes with the WAV of a state; an animation's frames sound for --delay each");
}

// An abbreviation that more than one long option begins with is named as
// such (getopt_long reports it as unknown).
void ambiguous(const char *arg, const option *options) {
    // Ends the run only when at least two long options match. Otherwise it returns, and
    // read_options goes on to report the option as unknown.
    if (std::strncmp(arg, "--", 2) != 0) return;
    // The name stops at the equals sign, so "--ph=30" is looked up as "ph", which begins both
    // --phase and --phases.
    const std::string given = std::string(arg + 2).substr(0, std::strcspn(arg + 2, "="));
    std::vector<std::string> matches;
    for (const option *o = options; o->name; ++o)
        if (!given.empty() && std::strncmp(o->name, given.c_str(), given.size()) == 0) matches.push_back(o->name);
    if (matches.size() < 2) return;
    std::string said;
    // The first name has no separator and the last gets "or". For "--s" the list reads "--scale,
    // --seconds or --sweep".
    for (std::size_t i = 0; i < matches.size(); ++i)
        said += (i == 0 ? "--" : i + 1 == matches.size() ? " or --" : ", --") + matches[i];
    usage_error("option '--" + given + "' is ambiguous: it could be " + said);
}

}  // namespace

// Ends a run whose result is text on standard output, with status 0 only if that text was really
// delivered. Output is buffered, so a full disk may first show when the buffer is flushed.
[[noreturn]] void exit_printed() {
    errno = 0;
    // fflush reports what was still waiting, ferror an error left by an earlier write, and fclose
    // one that appears only on closing. ferror sets no errno of its own, hence EIO as the reason
    // when errno is still 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "lissajous-snapshot: write error: %s\n", std::strerror(errno ? errno : EIO));
        std::exit(1);
    }
    std::exit(0);
}

// Refusals of the command line end here with status 2, which keeps them apart from the status 1 of
// a failed write. Because it does not return, callers may use a value right after their check, and
// a function with a result may end on it.
[[noreturn]] void usage_error(const std::string &msg) {
    std::fprintf(stderr, "lissajous-snapshot: %s (see --help)\n", msg.c_str());
    std::exit(2);
}

// Unlike named_format, this ignores case and returns Lab::None for an unknown name instead of
// ending the run, since the callers differ in what they accept.
Lab lab_format(const char *name) {
    static const struct {
        const char *name;
        Lab lab;
    } kLabs[] = {{"csv", Lab::Csv}, {"png", Lab::Png}, {"svg", Lab::Svg}, {"pdf", Lab::Pdf}, {"wav", Lab::Wav}, {"flac", Lab::Flac}};
    std::string n = name;
    for (char &c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto &l : kLabs)
        if (n == l.name) return l.lab;
    return Lab::None;
}

namespace {

// The Lab that --format or the output's name asks for; Lab::None for a
// name with no extension, none given, or one that is not the lab's.
Lab lab_asked(const Request &r, bool *named) {
    *named = r.format_name || r.out_path;
    // --format outranks the file's name. *named lets the caller tell "nothing was asked for" from
    // "something was asked for that is not in the lab's list", as both give Lab::None.
    if (r.format_name) return lab_format(r.format_name);
    if (!r.out_path) return Lab::None;
    const std::string name = r.out_path;
    const std::size_t slash = name.rfind('/'), dot = name.rfind('.');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= base || dot + 1 == name.size()) return Lab::None;
    return lab_format(name.c_str() + dot + 1);
}

}  // namespace

namespace {

// The language without --lang: the first of LC_ALL, LC_MESSAGES and LANG
// that is set, where it names Polish (pl...) or English (en...); otherwise,
// and for any other, Polish.
bool locale_polish() {
    // The first variable that is set and not empty decides, and the search stops there:
    // LC_ALL=de_DE gives Polish even with LANG=en_US. Only a value beginning with "en" gives
    // English, so "C" means Polish too.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "en", 2) != 0;
    }
    return true;
}

// Which kinds of option the command line gave, for the checks of what goes together.
struct Given {
    // These options have no bit in Request::given, so check() does not see them; lab_request and
    // read_request test the flags instead. `params` stands for -a, -b or -p, and `lists` for
    // --ratios or --phases.
    bool params = false, from = false, lang = false, lists = false;
};

// The options into r; --help and --version answered here.
Given read_options(int argc, char **argv, Request &r) {
    // Codes for options without a letter start at 256, above any character, so they cannot be
    // taken for 'a' or 'h'. The test of optopt further down relies on the same boundary.
    enum { oIcon = 256, oKeys, oAnimate, oDelay, oVersion, oScale, oFrom, oFormat, oRate, oSeconds, oFloat, oPaper,
           oListen, oDescribe, oLang, oPlate, oRatios, oPhases, oSweep, oBode, oLoopback, oA4 };
    static const option kOptions[] = {
        {"phase", required_argument, nullptr, 'p'},     {"output", required_argument, nullptr, 'o'},
        {"icon", no_argument, nullptr, oIcon},          {"keys", no_argument, nullptr, oKeys},
        {"animate", no_argument, nullptr, oAnimate},    {"delay", required_argument, nullptr, oDelay},
        {"help", no_argument, nullptr, 'h'},            {"version", no_argument, nullptr, oVersion},
        {"scale", required_argument, nullptr, oScale},  {"from", required_argument, nullptr, oFrom},
        {"format", required_argument, nullptr, oFormat}, {"rate", required_argument, nullptr, oRate},
        {"seconds", required_argument, nullptr, oSeconds}, {"float", no_argument, nullptr, oFloat},
        {"paper", no_argument, nullptr, oPaper},          {"listen", required_argument, nullptr, oListen},
        {"describe", no_argument, nullptr, oDescribe},    {"lang", required_argument, nullptr, oLang},
        {"plate", no_argument, nullptr, oPlate},          {"ratios", required_argument, nullptr, oRatios},
        {"phases", required_argument, nullptr, oPhases},  {"sweep", required_argument, nullptr, oSweep},
        {"bode", required_argument, nullptr, oBode},      {"loopback", required_argument, nullptr, oLoopback},
        {"a4", no_argument, nullptr, oA4},
        {nullptr, 0, nullptr, 0},
    };
    Given g;
    opterr = 0;  // our own messages
    int opt;
    // The colon at the start of the option string makes getopt_long return ':' for a missing value
    // and '?' for an unknown option, so the two get different messages. Values are checked as they
    // are met, and of a repeated option the last one counts.
    while ((opt = getopt_long(argc, argv, ":a:b:p:o:h", kOptions, nullptr)) != -1) {
        // The word getopt_long has just dealt with, kept for the messages below.
        const char *name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        switch (opt) {
            case 'a': r.a = static_cast<int>(parse_long("-a", optarg, kLowest.a, kHighest.a)), g.params = true; break;
            case 'b': r.b = static_cast<int>(parse_long("-b", optarg, kLowest.b, kHighest.b)), g.params = true; break;
            case 'p':
                r.p = static_cast<int>(parse_long("-p", optarg, kLowest.fi_st, kHighest.fi_st)), g.params = true;
                break;
            case 'o': r.out_path = optarg; break;
            case oIcon: r.given |= kIcon; break;
            case oKeys: r.keys = true; break;
            // The value and the bit are stored together: the bit records that the option was
            // typed, even with its default value, so check() can refuse --scale=1 for an SVG.
            case oScale: r.scale = parse_long("--scale", optarg, 1, 16), r.given |= kScale; break;
            case oFrom: r.from = parse_state(optarg), g.from = true; break;
            case oListen: r.listen = optarg; break;
            case oDescribe: r.describe = true; break;
            case oLang:
                // strcmp gives 0 for equal texts, so the refusal needs both comparisons to be
                // nonzero. Case counts: "EN" is refused.
                if (std::strcmp(optarg, "pl") && std::strcmp(optarg, "en"))
                    usage_error(std::string("option --lang takes pl or en, not '") + optarg + "'");
                r.lang_pl = !std::strcmp(optarg, "pl");
                g.lang = true;
                break;
            case oAnimate: r.given |= kAnimate; break;
            case oDelay: r.delay = parse_long("--delay", optarg, anim::kMinDelayMs, anim::kMaxDelayMs), r.given |= kDelay; break;
            case oFormat: r.format_name = optarg; break;
            case oRate: r.rate = parse_long("--rate", optarg, wav::kMinRate, wav::kMaxRate), r.given |= kRate; break;
            case oSeconds: r.seconds = parse_seconds(optarg), r.given |= kSeconds; break;
            case oFloat: r.given |= kFloat; break;
            case oPaper: r.given |= kPaper; break;
            case oA4: r.given |= kA4; break;
            case oPlate: r.given |= kPlate; break;
            case oRatios: r.ratios = parse_ratios(optarg), g.lists = true; break;
            case oPhases: r.phases = parse_phases(optarg), g.lists = true; break;
            // Only the form is checked at this point, because --seconds and --lang may still
            // follow on the command line.
            case oSweep: parse_sweep(optarg, r); break;
            case oBode: r.bode = optarg; break;
            case oLoopback: r.loopback = optarg; break;
            case 'h': {
                // Longer than stdio's buffer: a failed write is seen here, with its reason.
                const std::string text = help();
                // Cleared so that the reason printed belongs to this write; if the failure leaves
                // no errno, EIO stands in.
                errno = 0;
                if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
                    std::fprintf(stderr, "lissajous-snapshot: write error: %s\n", std::strerror(errno ? errno : EIO));
                    std::exit(1);
                }
                exit_printed();
            }
            case oVersion: std::puts("lissajous-snapshot " LISSAJOUS_VERSION); exit_printed();
            case ':': usage_error(std::string("option ") + name + " needs a value");
            default:
                // Comes first because getopt_long reports an ambiguous abbreviation with the same
                // '?' as an unknown option.
                ambiguous(name, kOptions);
                // For an unknown letter optopt holds that letter. It can also hold 'h' for
                // "--help=1", a long option given a value it does not take, so the word must begin
                // with a single dash to be reported as a letter.
                if (optopt && optopt < 256 && name[0] == '-' && name[1] != '-')
                    usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
                usage_error(std::string("unknown option '") + name + "'");
        }
    }
    // Words that are neither options nor their values are still there once the loop ends, and the
    // tool takes none.
    if (optind < argc) usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    return g;
}

}  // namespace

namespace {

// --sweep and --bode: what goes with them, and what they write.
void lab_request(Request &r, const Given &g) {
    // Gathers what neither --sweep nor --bode goes with, so both branches share one test and add
    // their own mask of permitted bits. Called only when at least one of the two was given; if
    // both were, the sweep branch refuses.
    const bool others = g.params || g.from || r.keys || r.animate() || r.plate() || r.describe || r.listen;
    bool named = false;
    const Lab asked = lab_asked(r, &named);
    if (r.sweep) {
        // Clearing kSeconds from the mask leaves the bits that do not belong, so any nonzero rest
        // is refused.
        if (others || r.bode || r.loopback || (r.given & ~kSeconds))
            usage_error("--sweep writes a sweep: it goes only with --seconds, -o, --format and --lang");
        const std::string bounds = bode::sweep_bounds_error(
            bode::Sweep{r.sweep_low, r.sweep_high, r.sweep_steps, r.seconds, bode::kSweepRate}, r.lang_pl);
        if (!bounds.empty()) usage_error(bounds);
        if (r.has(kSeconds) && r.seconds < bode::kLeastStep)
            usage_error(r.lang_pl ? "krok przemiatania trwa od 0,3 do 600 s" : "a sweep's step lasts 0.3 to 600 s");
        // A step's default length replaces the one meant for the WAV of a state. The bit is tested
        // rather than the value, so that a length typed by the user is kept.
        if (!r.has(kSeconds)) r.seconds = 0.5;
        const char *base = r.out_path ? std::strrchr(r.out_path, '/') : nullptr;
        // True for a file name without a dot in its last part, such as "dir.d/tone", when --format
        // is absent. Such a name is written as a WAV, whereas "tone.png" or "tone.txt" goes on to
        // the refusal below.
        const bool plain = r.out_path && !r.format_name && !std::strchr(base ? base + 1 : r.out_path, '.');
        r.lab = !named || plain ? Lab::Wav : asked;
        if (r.lab != Lab::Wav && r.lab != Lab::Flac) usage_error("--sweep writes .wav or .flac");
    } else {
        if (others || (r.given & ~kPaper))
            usage_error("--bode reads a sweep: it goes only with --loopback, -o, --format, --paper and --lang");
        if (!*r.bode || (r.loopback && !*r.loopback)) usage_error("options --bode and --loopback need a file name, not ''");
        if (r.loopback && !std::strcmp(r.bode, "-") && !std::strcmp(r.loopback, "-"))
            usage_error("only one of --bode and --loopback can be read from stdin");
        // Without -o or --format the result is a table of text. A name has to lead to one of the
        // lab's formats, so "-o out" with no extension gives Lab::None and is refused, unlike with
        // --sweep.
        r.lab = !named ? Lab::Table : asked;
        if (r.lab == Lab::None || r.lab == Lab::Wav || r.lab == Lab::Flac)
            usage_error("--bode writes a table, or -o FILE.csv, .png, .svg or .pdf");
        // The table and the CSV hold no picture, so the print colours have nothing to apply to.
        if (r.has(kPaper) && (r.lab == Lab::Table || r.lab == Lab::Csv)) usage_error("--paper goes with the Bode plot: .png, .svg or .pdf");
    }
    // The table is meant to be read on a terminal and is exempt; the other kinds need a file or a
    // pipe.
    if (r.lab != Lab::Table && !r.out_path && isatty(STDOUT_FILENO))
        usage_error("will not write to a terminal; use -o FILE or a pipe");
}

}  // namespace

// Turns the command line into a request or ends the run. On return, *format points to the format
// to write, or is null when the lab's output, a printed description or a reading was asked for.
// The tests run from special modes to ordinary files, and each special mode returns before a
// format is chosen.
Request read_request(int argc, char **argv, const Format **format) {
    Request r;
    // Set before the options are read, so that --lang overrides it.
    r.lang_pl = locale_polish();
    const Given g = read_options(argc, argv, r);
    *format = nullptr;
    if (r.out_path && !*r.out_path) usage_error("option -o needs a file name, not ''");
    // Done before anything looks at the name, so "-" is handled like a missing -o: with --listen
    // alone it still means printing the reading.
    if (r.out_path && !std::strcmp(r.out_path, "-")) r.out_path = nullptr;  // standard output
    // Past this branch r.bode is null, which is why the next test of --loopback needs to look only
    // at --listen.
    if (r.sweep || r.bode) {
        lab_request(r, g);
        return r;
    }
    if (r.loopback && !r.listen) usage_error("--loopback goes with --bode or --listen");
    if (r.loopback && !*r.loopback) usage_error("option --loopback needs a file name, not ''");
    if (r.loopback && r.listen && !std::strcmp(r.listen, "-") && !std::strcmp(r.loopback, "-"))
        usage_error("only one of --listen and --loopback can be read from stdin");
    if (r.out_path && !*r.out_path) usage_error("option -o needs a file name, not ''");
    if (r.out_path && !std::strcmp(r.out_path, "-")) r.out_path = nullptr;  // standard output
    if (r.keys && g.params) usage_error("--keys does not go with -a, -b or -p");
    // The lists only choose the plate's rows and columns, so without --plate they would have no
    // effect.
    if (g.lists && !r.plate()) usage_error("--ratios and --phases go with --plate");
    if (r.plate() && (g.params || g.from || r.keys || r.animate() || r.listen || r.describe || r.has(kIcon)))
        usage_error("--plate draws its own states, each as its icon: it does not go with -a, -b, -p, --from, --keys, "
                    "--animate, --icon, --listen or --describe");
    // What prints rather than writes a file: no format.
    *format = nullptr;
    // Any bit in r.given is an option about a picture, a sound or the plate, and words have no use
    // for it, so the whole mask is tested at once.
    if (r.describe) {
        if (r.out_path || r.format_name || r.given || r.listen)
            usage_error("--describe prints the shape in words: it goes only with -a, -b, -p, --from, --keys and --lang");
        return r;
    }
    if (r.listen && (g.params || g.from || r.keys || r.animate()))
        usage_error("--listen reads the state: it does not go with -a, -b, -p, --from, --keys or --animate");
    if (r.listen && !*r.listen) usage_error("option --listen needs a file name, not ''");
    // With neither a file nor a format the reading is printed and *format stays null. Given one of
    // them, the state that was read is written like any other, through the choice of format below.
    if (r.listen && !r.out_path && !r.format_name) {
        if (r.given) usage_error("--listen without -o prints the reading; the options of a picture or a WAV need -o");
        return r;
    }
    bool named = false;
    // CSV is the one lab format picked out here, as kFormats has no row for it and format_of would
    // refuse the name. The others carry on to the ordinary table.
    if (r.listen && lab_asked(r, &named) == Lab::Csv) {
        if (r.given) usage_error("--listen's CSV is the reading alone: the options of a picture or a WAV do not go with it");
        r.lab = Lab::Csv;
        return r;
    }
    // --format wins over the extension, so "--format svg -o x.png" writes SVG into x.png.
    const Format &f = r.format_name ? named_format(r.format_name) : format_of(r.out_path, r.animate());
    check(r, f);
    // Comes after check(), so an option that does not fit is reported first, on a terminal as well
    // as in a pipe.
    if (!r.out_path && isatty(STDOUT_FILENO))
        usage_error(std::string("will not write ") + f.what + " to a terminal; use -o FILE or a pipe");
    *format = &f;
    // The pointer handed back refers to a row of kFormats, not to a local copy, so it stays valid
    // after this returns.
    return r;
}

}  // namespace snapshot
