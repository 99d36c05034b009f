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
#include <memory>
#include <string>
#include <vector>

#include "gif.h"
#include "headless.h"
#include "headless_png.h"
#include "viewer.h"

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
    "  -o, --output=FILE    write to FILE instead of stdout (- is stdout); a file\n"
    "                       is replaced only once it is complete\n"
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

// Where the picture goes. A regular file (or a new one) is written under a
// temporary name in its folder and renamed into place only when complete,
// so that a failed write leaves what was there before; devices, pipes and
// stdout are written directly.
class Output {
public:
    explicit Output(const char *path) : path_(path) {}
    const char *name() const { return path_ ? path_ : "stdout"; }

    std::FILE *open() {
        if (!path_) return file_ = stdout;
        struct stat st;
        const bool exists = stat(path_, &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            file_ = std::fopen(path_, "wb");
            if (!file_) fail(errno);
            return file_;
        }
        // Through a symbolic link the file it names is replaced, not the link.
        char *real = exists ? realpath(path_, nullptr) : nullptr;
        final_ = real ? real : path_;
        std::free(real);
        const std::size_t slash = final_.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
        temp_ = dir + "." + base + ".XXXXXX";
        const int fd = mkstemp(&temp_[0]);
        if (fd < 0) {
            temp_.clear();
            fail(errno);
        }
        // The mode a plain create would give, or the old file's.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask);
        file_ = fdopen(fd, "wb");
        if (!file_) fail(errno);
        return file_;
    }

    // Flushes and closes, then puts the file in place; false on failure.
    bool close(int *err) {
        errno = 0;
        const bool ok = path_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
        file_ = nullptr;
        if (ok && !temp_.empty() && std::rename(temp_.c_str(), final_.c_str()) != 0) {
            *err = errno;
            return false;
        }
        if (ok) temp_.clear();
        *err = errno;
        return ok;
    }

    // Says why on stderr, removes what is ours and ends with status 1.
    [[noreturn]] void fail(int err) {
        std::fprintf(stderr, "lissajous-snapshot: cannot write %s: %s\n", name(), std::strerror(err ? err : EIO));
        discard();
        std::exit(1);
    }

    void discard() {
        if (file_ && file_ != stdout) std::fclose(file_);
        file_ = nullptr;
        if (!temp_.empty()) std::remove(temp_.c_str());
        temp_.clear();
    }

private:
    const char *path_;
    std::FILE *file_ = nullptr;
    std::string final_, temp_;
};

// The frame as written: whole, or the square around the curve.
bgi::Canvas shown(const bgi::Canvas &c, bool icon) {
    if (!icon) return c;
    return bgi::Canvas{c.px + kIconTop * c.stride + kIconLeft, kIconSide, kIconSide, c.stride};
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
    long a = kStart.a, b = kStart.b, p = kStart.fi_st;
    const char *out_path = nullptr;  // null: stdout
    bool icon = false;
    long delay = 40;
    bool keys = false, params = false, animate = false, delay_given = false;
    opterr = 0;  // our own messages
    int opt;
    while ((opt = getopt_long(argc, argv, ":a:b:p:o:h", kOptions, nullptr)) != -1) {
        const char *name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        switch (opt) {
            case 'a': a = parse_long("-a", optarg, 1, 10), params = true; break;
            case 'b': b = parse_long("-b", optarg, 1, 10), params = true; break;
            case 'p': p = parse_long("-p", optarg, 0, 360), params = true; break;
            case 'o': out_path = optarg; break;
            case kIcon: icon = true; break;
            case kKeys: keys = true; break;
            case kAnimate: animate = true; break;
            case kDelay:
                delay = parse_long("--delay", optarg, anim::kMinDelayMs, anim::kMaxDelayMs);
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
    if (out_path && !*out_path) usage_error("option -o needs a file name, not ''");
    if (out_path && !std::strcmp(out_path, "-")) out_path = nullptr;  // standard output
    if (optind < argc) usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    if (keys && params) usage_error("--keys does not go with -a, -b or -p");
    if (delay_given && !animate) usage_error("--delay goes only with --animate");
    if (!out_path && isatty(STDOUT_FILENO))
        usage_error(std::string("will not write a ") + (animate ? "GIF" : "PNG") +
                    " to a terminal; use -o FILE or a pipe");

    if (keys && isatty(STDIN_FILENO))
        std::fputs("lissajous-snapshot: reading key codes from the terminal until end of input (Ctrl+D)\n", stderr);

    const std::vector<unsigned char> codes =
        keys ? std::vector<unsigned char>{}
             : keys_reaching(State{static_cast<int>(a), static_cast<int>(b), static_cast<int>(p)});
    // Key codes from stdin are read as the viewer asks for them: any number
    // of them in constant memory.
    const bgi::headless::Keys source = keys ? bgi::headless::Keys::from(stdin) : bgi::headless::Keys::of(codes);

    Output out(out_path);
    std::unique_ptr<anim::GifWriter> gif;
    int err = 0;
    bgi::headless::FrameHook each_frame;
    std::FILE *anim_file = nullptr;
    if (animate) {
        // Every frame is encoded as it is drawn, the file opened first.
        anim_file = out.open();
        each_frame = [&](const bgi::Canvas &c) {
            const bgi::Canvas frame = shown(c, icon);
            if (!gif) gif = std::make_unique<anim::GifWriter>(anim_file, frame.w, frame.h);
            errno = 0;
            if (gif->frame(frame, delay)) return true;
            err = errno;
            return false;
        };
    }
    const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, source, each_frame);
    if (end.end == bgi::headless::End::ReadError) {
        std::fprintf(stderr, "lissajous-snapshot: cannot read the key codes: %s\n", std::strerror(errno));
        out.discard();
        return 2;
    }
    if (end.end == bgi::headless::End::Stopped) out.fail(err);
    if (animate) {
        errno = 0;
        const bool ok = gif->finish();
        err = errno;
        if (!ok) out.fail(err);
    } else {
        std::vector<unsigned char> png;
        if (!bgi::headless::encode_png(shown(bgi::headless::picture(), icon), png)) {
            std::fprintf(stderr, "lissajous-snapshot: cannot encode the PNG\n");
            return 1;
        }
        std::FILE *f = out.open();
        errno = 0;
        if (std::fwrite(png.data(), 1, png.size(), f) != png.size()) out.fail(errno);
    }
    if (!out.close(&err)) out.fail(err);
    return 0;
}
