// lissajous-snapshot - the viewer's frames as PNG, without a display.
//
// The viewer runs in this process on the headless backend: the parameters
// become the key presses that reach them, played through its own key loop,
// and the last frame it draws is written out.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"

int lissajous_main();

namespace {

const char kUsage[] =
    "usage: lissajous-snapshot [-a N] [-b N] [-p DEGREES] [--icon] [-o FILE]\n"
    "       lissajous-snapshot --keys [--icon] [-o FILE] < CODES\n"
    "\n"
    "Writes the frame the Lissajous viewer shows, as a PNG, to FILE or stdout.\n"
    "  -a N        x multiplier, 1 to 10 (default 5)\n"
    "  -b N        y multiplier, 1 to 10 (default 8)\n"
    "  -p DEGREES  phase, 0 to 360 (default 0)\n"
    "  -o FILE     write to FILE instead of stdout\n"
    "  --icon      write only the 320x320 square around the curve\n"
    "  --keys      play the key codes read from stdin (one byte each) and\n"
    "              write the last frame drawn (at the end of input or after\n"
    "              Escape)\n"
    "  --help      show this help\n";

[[noreturn]] void usage_error(const std::string &msg) {
    std::fprintf(stderr, "lissajous-snapshot: %s (see --help)\n", msg.c_str());
    std::exit(2);
}

int parse_int(const char *opt, const char *text, int lo, int hi) {
    if (!text) usage_error(std::string("option ") + opt + " needs a value");
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        usage_error(std::string("option ") + opt + " takes a whole number, not '" + text + "'");
    if (v < lo || v > hi)
        usage_error(std::string("option ") + opt + " must be from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not " + text);
    return static_cast<int>(v);
}

const char *g_out = nullptr;  // null: stdout
bool g_icon = false;

// The square the curve stays within: columns 160..479, rows 80..399.
bgi::Canvas icon_of(const bgi::Canvas &c) {
    return bgi::Canvas{c.px + 80 * c.stride + 160, 320, 320, c.stride};
}

// Writes the picture as it stands and ends the process with the outcome.
[[noreturn]] void write_and_exit() {
    std::vector<unsigned char> png;
    const bgi::Canvas &frame = bgi::headless::picture();
    if (!bgi::headless::encode_png(g_icon ? icon_of(frame) : frame, png)) {
        std::fprintf(stderr, "lissajous-snapshot: cannot encode the PNG\n");
        std::_Exit(1);
    }
    FILE *f = g_out ? std::fopen(g_out, "wb") : stdout;
    if (!f) {
        std::fprintf(stderr, "lissajous-snapshot: cannot write %s: %s\n", g_out, std::strerror(errno));
        std::_Exit(1);
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const int err = ok ? 0 : errno;
    const bool closed = (g_out ? std::fclose(f) : std::fflush(f)) == 0;
    if (!ok || !closed) {
        std::fprintf(stderr, "lissajous-snapshot: cannot write %s: %s\n", g_out ? g_out : "stdout",
                     std::strerror(err ? err : errno));
        if (g_out) std::remove(g_out);
        std::_Exit(1);
    }
    std::_Exit(0);
}

void on_event(bgi::headless::Event e, void *) {
    if (e != bgi::headless::Event::Waiting) write_and_exit();
}

void repeat(std::vector<unsigned char> &codes, int times, std::initializer_list<unsigned char> key) {
    for (int i = 0; i < times; ++i) codes.insert(codes.end(), key);
}

}  // namespace

int main(int argc, char **argv) {
    int a = 5, b = 8, p = 0;
    bool keys = false, params = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "-a")) {
            a = parse_int(arg, i + 1 < argc ? argv[++i] : nullptr, 1, 10);
            params = true;
        } else if (!std::strcmp(arg, "-b")) {
            b = parse_int(arg, i + 1 < argc ? argv[++i] : nullptr, 1, 10);
            params = true;
        } else if (!std::strcmp(arg, "-p")) {
            p = parse_int(arg, i + 1 < argc ? argv[++i] : nullptr, 0, 360);
            params = true;
        } else if (!std::strcmp(arg, "-o")) {
            if (i + 1 >= argc) usage_error("option -o needs a file name");
            g_out = argv[++i];
        } else if (!std::strcmp(arg, "--icon")) {
            g_icon = true;
        } else if (!std::strcmp(arg, "--keys")) {
            keys = true;
        } else {
            usage_error(std::string("unknown option '") + arg + "'");
        }
    }
    if (keys && params) usage_error("--keys does not go with -a, -b or -p");

    std::vector<unsigned char> codes;
    if (keys) {
        unsigned char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) codes.insert(codes.end(), buf, buf + n);
        if (std::ferror(stdin)) {
            std::fprintf(stderr, "lissajous-snapshot: cannot read the key codes: %s\n", std::strerror(errno));
            return 2;
        }
    } else {
        repeat(codes, 5 - a, {0, 72});  // up: a - 1
        repeat(codes, a - 5, {0, 80});  // down: a + 1
        repeat(codes, 8 - b, {0, 75});  // left: b - 1
        repeat(codes, b - 8, {0, 77});  // right: b + 1
        repeat(codes, p, {'a'});        // phase + 1
    }
    bgi::headless::play(codes.data(), codes.size());
    bgi::headless::on_event(on_event, nullptr);
    lissajous_main();
    write_and_exit();  // not reached: the viewer ends in getch or closegraph
}
