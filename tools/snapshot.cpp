// lissajous-snapshot - the viewer's frames as PNG, or all of them as an
// animated GIF, without a display.
//
// The viewer runs in this process on the headless backend: the parameters
// become the key presses that reach them, played through its own key loop,
// and the last frame it draws is written out (or, animated, every frame).
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif.h"
#include "headless.h"

int lissajous_main();

namespace {

const char kUsage[] =
    "usage: lissajous-snapshot [-a N] [-b N] [-p DEGREES] [--icon] [-o FILE]\n"
    "       lissajous-snapshot --keys [--icon] [-o FILE] < CODES\n"
    "       lissajous-snapshot --animate [--delay MS] [--icon] [--keys | -a N -b N -p DEGREES] [-o FILE]\n"
    "\n"
    "Writes the frame the Lissajous viewer shows, as a PNG, to FILE or stdout\n"
    "(not to a terminal).\n"
    "  -a N                 x multiplier, 1 to 10 (default 5)\n"
    "  -b N                 y multiplier, 1 to 10 (default 8)\n"
    "  -p, --phase=DEGREES  phase, 0 to 360 (default 0)\n"
    "  -o, --output=FILE    write to FILE instead of stdout\n"
    "      --icon           write only the 320x320 square around the curve\n"
    "      --keys           play the key codes read from stdin (one byte each)\n"
    "                       and write the last frame drawn (at the end of input\n"
    "                       or after Escape)\n"
    "      --animate        write every frame drawn, in order, as one looping GIF\n"
    "      --delay=MS       how long each frame shows, 20 to 655350 ms\n"
    "                       (default 40); only with --animate\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n";

[[noreturn]] void usage_error(const std::string &msg) {
    std::fprintf(stderr, "lissajous-snapshot: %s (see --help)\n", msg.c_str());
    std::exit(2);
}

long parse_long(const char *opt, const char *text, long lo, long hi) {
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        usage_error(std::string("option ") + opt + " takes a whole number, not '" + text + "'");
    if (v < lo || v > hi)
        usage_error(std::string("option ") + opt + " must be from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not " + text);
    return v;
}

const char *g_out = nullptr;  // null: stdout
bool g_icon = false;
bool g_created = false;          // g_out is a regular file of ours, to remove on failure
std::FILE *g_file = nullptr;     // where an animation goes as it is drawn
anim::GifWriter *g_gif = nullptr;
long g_delay = 40;

// The square the curve stays within: columns 160..479, rows 80..399.
bgi::Canvas icon_of(const bgi::Canvas &c) {
    return bgi::Canvas{c.px + 80 * c.stride + 160, 320, 320, c.stride};
}

const bgi::Canvas &shown() {
    static bgi::Canvas c;
    c = g_icon ? icon_of(bgi::headless::picture()) : bgi::headless::picture();
    return c;
}

[[noreturn]] void write_failed(int err) {
    std::fprintf(stderr, "lissajous-snapshot: cannot write %s: %s\n", g_out ? g_out : "stdout",
                 std::strerror(err ? err : EIO));
    if (g_created) std::remove(g_out);  // never a device or a pipe that was named
    std::_Exit(1);
}

std::FILE *open_output() {
    std::FILE *f = g_out ? std::fopen(g_out, "wb") : stdout;
    if (!f) write_failed(errno);
    struct stat st;
    g_created = g_out && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    return f;
}

bool close_output(std::FILE *f) { return (g_out ? std::fclose(f) : std::fflush(f)) == 0; }

// Writes the picture as it stands and ends the process with the outcome.
[[noreturn]] void write_png_and_exit() {
    std::vector<unsigned char> png;
    if (!bgi::headless::encode_png(shown(), png)) {
        std::fprintf(stderr, "lissajous-snapshot: cannot encode the PNG\n");
        std::_Exit(1);
    }
    std::FILE *f = open_output();
    errno = 0;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const int err = errno;
    if (!close_output(f) || !ok) write_failed(err ? err : errno);
    std::_Exit(0);
}

[[noreturn]] void finish_gif_and_exit() {
    errno = 0;
    const bool ok = g_gif->finish();
    const int err = errno;
    if (!close_output(g_file) || !ok) write_failed(err ? err : errno);
    std::_Exit(0);
}

void add_frame() {
    if (!g_gif) g_gif = new anim::GifWriter(g_file, shown().w, shown().h);
    errno = 0;
    if (!g_gif->frame(shown(), g_delay)) write_failed(errno);
}

void on_event(bgi::headless::Event e, void *) {
    using bgi::headless::Event;
    if (e == Event::InputEnd && bgi::headless::read_error()) {
        std::fprintf(stderr, "lissajous-snapshot: cannot read the key codes: %s\n", std::strerror(errno));
        if (g_created) std::remove(g_out);
        std::_Exit(2);
    }
    if (!g_file) {
        if (e != Event::Waiting) write_png_and_exit();
        return;
    }
    // A frame is complete whenever the viewer waits, and after Escape when
    // it closes; at the end of input the last wait took the last frame.
    if (e != Event::InputEnd) add_frame();
    if (e != Event::Waiting) finish_gif_and_exit();
}

void repeat(std::vector<unsigned char> &codes, int times, std::initializer_list<unsigned char> key) {
    for (int i = 0; i < times; ++i) codes.insert(codes.end(), key);
}

enum { kIcon = 256, kKeys, kAnimate, kDelay, kVersion };

}  // namespace

int main(int argc, char **argv) {
    static const option kOptions[] = {
        {"phase", required_argument, nullptr, 'p'},     {"output", required_argument, nullptr, 'o'},
        {"icon", no_argument, nullptr, kIcon},          {"keys", no_argument, nullptr, kKeys},
        {"animate", no_argument, nullptr, kAnimate},    {"delay", required_argument, nullptr, kDelay},
        {"help", no_argument, nullptr, 'h'},            {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    long a = 5, b = 8, p = 0;
    bool keys = false, params = false, animate = false, delay_given = false;
    opterr = 0;  // our own messages
    int opt;
    while ((opt = getopt_long(argc, argv, ":a:b:p:o:h", kOptions, nullptr)) != -1) {
        const char *name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        switch (opt) {
            case 'a': a = parse_long("-a", optarg, 1, 10), params = true; break;
            case 'b': b = parse_long("-b", optarg, 1, 10), params = true; break;
            case 'p': p = parse_long("-p", optarg, 0, 360), params = true; break;
            case 'o': g_out = optarg; break;
            case kIcon: g_icon = true; break;
            case kKeys: keys = true; break;
            case kAnimate: animate = true; break;
            case kDelay:
                g_delay = parse_long("--delay", optarg, anim::kMinDelayMs, anim::kMaxDelayMs);
                delay_given = true;
                break;
            case 'h': std::fputs(kUsage, stdout); return 0;
            case kVersion: std::puts("lissajous-snapshot " LISSAJOUS_VERSION); return 0;
            case ':': usage_error(std::string("option ") + name + " needs a value");
            default:
                if (optopt && optopt < 256 && name[0] == '-' && name[1] != '-')
                    usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
                usage_error(std::string("unknown option '") + name + "'");
        }
    }
    if (optind < argc) usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    if (keys && params) usage_error("--keys does not go with -a, -b or -p");
    if (delay_given && !animate) usage_error("--delay goes only with --animate");
    if (!g_out && isatty(STDOUT_FILENO))
        usage_error(std::string("will not write a ") + (animate ? "GIF" : "PNG") +
                    " to a terminal; use -o FILE or a pipe");

    std::vector<unsigned char> codes;
    if (!keys) {
        repeat(codes, static_cast<int>(5 - a), {0, 72});  // up: a - 1
        repeat(codes, static_cast<int>(a - 5), {0, 80});  // down: a + 1
        repeat(codes, static_cast<int>(8 - b), {0, 75});  // left: b - 1
        repeat(codes, static_cast<int>(b - 8), {0, 77});  // right: b + 1
        repeat(codes, static_cast<int>(p), {'a'});        // phase + 1
    }
    if (animate) g_file = open_output();
    if (keys)
        bgi::headless::play_from(stdin);  // as the viewer asks: any number of codes in constant memory
    else
        bgi::headless::play(codes.data(), codes.size());
    bgi::headless::on_event(on_event, nullptr);
    lissajous_main();
    return 1;  // not reached: the viewer ends in getch or closegraph
}
