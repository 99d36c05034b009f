// lissajous-snapshot - the viewer's frames as PNG, SVG or PDF, or all of
// them as an animated GIF, or the figure as sound (WAV), without a display.
//
// The viewer runs in this process on the headless backend: the parameters
// become the key presses that reach them, played through its own key loop,
// and the last frame it draws is written out (or, animated, every frame;
// as sound, the state of each frame in turn).
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gif.h"
#include "graphics.h"
#include "sound.h"
#include "wav.h"
#include "headless.h"
#include "headless_png.h"
#include "keys.h"
#include "trevin.h"
#include "vector.h"
#include "viewer.h"

namespace {

const char kUsage[] =
    "usage: lissajous-snapshot [--from A,B,P] [-a N] [-b N] [-p DEGREES] [--icon] [--scale N]\n"
    "                          [--paper] [-o FILE]\n"
    "       lissajous-snapshot --keys [--from A,B,P] [--icon] [--scale N] [--paper] [-o FILE] < CODES\n"
    "       lissajous-snapshot --animate [--delay MS] [--from A,B,P] [--icon] [--scale N] [--paper]\n"
    "                          [--keys | -a N -b N -p DEGREES] [-o FILE]\n"
    "       lissajous-snapshot [--animate | --keys] [-a N -b N -p DEGREES] [--rate HZ]\n"
    "                          [--seconds S] [--float] -o FILE.wav\n"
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
    "                       or after Escape)\n"
    "      --animate        write every frame drawn, in order, as one looping GIF\n"
    "      --delay=MS       how long each frame shows, 20 to 655350 ms\n"
    "                       (default 40); only with --animate\n"
    "      --format=NAME    png, gif, wav, svg or pdf; otherwise FILE's extension\n"
    "                       tells (.png, .gif, .wav, .svg, .pdf), and a name\n"
    "                       without one is a PNG (a GIF with --animate)\n"
    "      --rate=HZ        WAV: samples a second, 8000 to 192000 (default 48000)\n"
    "      --seconds=S      WAV of a state: its length, up to 600 (default 1),\n"
    "                       rounded up to whole periods of the figure\n"
    "      --float          WAV: 32-bit float samples instead of 16-bit\n"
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

// The temporary file being written, for the signal handler to remove: a
// stopped run leaves what was there before, and nothing of its own.
char g_temp[PATH_MAX + 32];
volatile std::sig_atomic_t g_have_temp = 0;

extern "C" void remove_temp_and_end(int sig) {
    if (g_have_temp) unlink(g_temp);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// SIGTERM, SIGINT and SIGHUP (unless ignored, as under nohup) remove the
// temporary file and end as the signal would; a write past the file size
// limit fails with EFBIG instead of ending the process.
void handle_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = remove_temp_and_end;
        sigemptyset(&act.sa_mask);
        sigaction(sig, &act, nullptr);
    }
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
        if (temp_.size() >= sizeof g_temp) fail(ENAMETOOLONG);
        std::memcpy(g_temp, temp_.c_str(), temp_.size() + 1);
        const int fd = mkstemp(g_temp);
        if (fd < 0) {
            temp_.clear();
            fail(errno);
        }
        temp_ = g_temp;
        g_have_temp = 1;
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
        if (ok) forget_temp();
        *err = errno;
        return ok;
    }

    // Says why on stderr, removes what is ours and ends with status 1.
    [[noreturn]] void fail(int err) {
        std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", name(), std::strerror(err ? err : EIO));
        discard();
        std::exit(1);
    }

    void discard() {
        if (file_ && file_ != stdout) std::fclose(file_);
        file_ = nullptr;
        if (!temp_.empty()) std::remove(temp_.c_str());
        forget_temp();
    }

private:
    void forget_temp() {
        g_have_temp = 0;
        temp_.clear();
    }

    const char *path_;
    std::FILE *file_ = nullptr;
    std::string final_, temp_;
};

// The frame as written: whole, or the square around the curve.
bgi::Canvas shown(const bgi::Canvas &c, bool icon) {
    if (!icon) return c;
    return bgi::Canvas{c.px + kIconTop * c.stride + kIconLeft, kIconSide, kIconSide, c.stride};
}

// A,B,PHASE for --from.
State parse_state(const char *text) {
    const std::string t = text;
    const std::size_t c1 = t.find(','), c2 = c1 == std::string::npos ? c1 : t.find(',', c1 + 1);
    if (c2 == std::string::npos || t.find(',', c2 + 1) != std::string::npos)
        usage_error("option --from takes A,B,PHASE (such as 3,2,90), not '" + t + "'");
    const std::string parts[3] = {t.substr(0, c1), t.substr(c1 + 1, c2 - c1 - 1), t.substr(c2 + 1)};
    return State{static_cast<int>(parse_long("--from's a", parts[0].c_str(), kLowest.a, kHighest.a)),
                 static_cast<int>(parse_long("--from's b", parts[1].c_str(), kLowest.b, kHighest.b)),
                 static_cast<int>(parse_long("--from's phase", parts[2].c_str(), kLowest.fi_st, kHighest.fi_st))};
}

enum { kIcon = 256, kKeys, kAnimate, kDelay, kVersion, kScale, kFrom, kFormat, kRate, kSeconds, kFloat, kPaper };

enum class Format { Png, Gif, Wav, Svg, Pdf };
const char *const kFormatNames[] = {"png", "gif", "wav", "svg", "pdf"};

// "PNG", "SVG" and so on, for messages.
std::string upper_name(Format f) {
    std::string name = kFormatNames[static_cast<int>(f)];
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The format --format names, or status 2.
Format named_format(const std::string &name) {
    for (int i = 0; i < 5; ++i)
        if (name == kFormatNames[i]) return static_cast<Format>(i);
    usage_error("unknown format '" + name + "'; it writes png, gif, wav, svg and pdf");
}

// The format a file's name asks for: by its extension, or PNG (a GIF when
// animated) for a name without a known one. One the tool does not write is
// status 2 rather than PNG bytes under that name.
Format format_of(const char *path, bool animate) {
    const Format plain = animate ? Format::Gif : Format::Png;
    if (!path) return plain;
    std::string name = path;
    const std::size_t slash = name.rfind('/'), dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return plain;
    std::string ext = name.substr(dot + 1);
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char *known : kFormatNames)
        if (ext == known) return named_format(ext);
    for (const char *other : {"jpg", "jpeg", "bmp", "webp", "tif", "tiff", "mp3", "ogg", "flac", "eps", "ps"})
        if (ext == other) usage_error("cannot write ." + ext + "; it writes .png, .gif, .wav, .svg and .pdf");
    return plain;
}

double parse_seconds(const char *text) {
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])) ||
        !(v > 0 && v <= wav::kMaxSeconds))
        usage_error(std::string("option --seconds takes a length of more than 0 and up to 600, not '") + text + "'");
    return v;
}

// SOURCE_DATE_EPOCH for a document's date, or -1 for none.
long long source_date() {
    const char *v = std::getenv("SOURCE_DATE_EPOCH");
    if (!v || !*v) return -1;
    char *end = nullptr;
    errno = 0;
    const long long t = std::strtoll(v, &end, 10);
    return *end || errno || t < 0 ? -1 : t;
}

// The help lines, as the trace sees them drawn in the curve's colour.
std::vector<std::string> g_help;
int g_traced_colour = 0;

void collect_help(const bgi::Call &call) {
    if (call.op == bgi::Op::Colour) g_traced_colour = call.v[0];
    if (call.op == bgi::Op::Text && g_traced_colour == kCurveColour) g_help.push_back(bgi::utf8_from_cp1250(call.text));
}

// The frame just drawn, as vectors: the curve through the points that
// rysuj_wykres draws, before they are truncated to pixels, and the axes
// and texts of the same frame drawn again without the curve, by the
// viewer's own parts as klatka calls them (the help lines in the colour the
// curve leaves).
vector::Figure figure_of_frame(bool icon, bool paper) {
    vector::Figure f;
    f.area = icon ? bgi::Rect{kIconLeft, kIconTop, kIconSide, kIconSide}
                  : bgi::Rect{0, 0, bgi::headless::picture().w, bgi::headless::picture().h};
    f.paper = paper;
    f.curve_colour = kCurveColour;
    auto at = [](double t) { return vector::Point{screen_x(fx(t)), screen_y(fy(t))}; };
    const double dt = 0.01;  // as rysuj_wykres steps
    f.curve.push_back(at(0));
    for (double t = dt; t <= dt + 6.283185307179586; t += dt) f.curve.push_back(at(t));
    g_help.clear();
    bgi::headless::set_trace(collect_help);
    cleardevice();
    uklad(kAxesColour);
    setcolor(kCurveColour);
    opis();
    bgi::headless::set_trace(nullptr);
    f.help = g_help;
    vector::add_pixels(f, bgi::headless::picture(), kAxesColour);
    const State s = current_state();
    f.title = "a = " + std::to_string(s.a) + ", b = " + std::to_string(s.b) + ", fi_st = " + std::to_string(s.fi_st);
    return f;
}

// The frame for print, every pixel in its colour on paper.
bgi::Canvas on_paper(const bgi::Canvas &c, std::vector<std::uint8_t> &keep) {
    keep.resize(static_cast<std::size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            keep[static_cast<std::size_t>(y) * c.w + x] =
                static_cast<std::uint8_t>(vector::paper_colour(c.px[static_cast<long long>(y) * c.stride + x]));
    return bgi::Canvas{keep.data(), c.w, c.h, c.w};
}

}  // namespace

int main(int argc, char **argv) {
    handle_signals();
    static const option kOptions[] = {
        {"phase", required_argument, nullptr, 'p'},     {"output", required_argument, nullptr, 'o'},
        {"icon", no_argument, nullptr, kIcon},          {"keys", no_argument, nullptr, kKeys},
        {"animate", no_argument, nullptr, kAnimate},    {"delay", required_argument, nullptr, kDelay},
        {"help", no_argument, nullptr, 'h'},            {"version", no_argument, nullptr, kVersion},
        {"scale", required_argument, nullptr, kScale},  {"from", required_argument, nullptr, kFrom},
        {"format", required_argument, nullptr, kFormat}, {"rate", required_argument, nullptr, kRate},
        {"seconds", required_argument, nullptr, kSeconds}, {"float", no_argument, nullptr, kFloat},
        {"paper", no_argument, nullptr, kPaper},          {nullptr, 0, nullptr, 0},
    };
    long a = -1, b = -1, p = -1;  // -1: as the state started from
    State from = kStart;
    const char *out_path = nullptr;  // null: stdout
    bool icon = false, scale_given = false, float32 = false, paper = false;
    long delay = 40, scale = 1, rate = 48000;
    double seconds = 1;
    const char *format_name = nullptr;
    bool keys = false, params = false, animate = false, delay_given = false, sound_given = false;
    opterr = 0;  // our own messages
    int opt;
    while ((opt = getopt_long(argc, argv, ":a:b:p:o:h", kOptions, nullptr)) != -1) {
        const char *name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        switch (opt) {
            case 'a': a = parse_long("-a", optarg, kLowest.a, kHighest.a), params = true; break;
            case 'b': b = parse_long("-b", optarg, kLowest.b, kHighest.b), params = true; break;
            case 'p': p = parse_long("-p", optarg, kLowest.fi_st, kHighest.fi_st), params = true; break;
            case 'o': out_path = optarg; break;
            case kIcon: icon = true; break;
            case kKeys: keys = true; break;
            case kScale: scale = parse_long("--scale", optarg, 1, 16), scale_given = true; break;
            case kFrom: from = parse_state(optarg); break;
            case kAnimate: animate = true; break;
            case kDelay:
                delay = parse_long("--delay", optarg, anim::kMinDelayMs, anim::kMaxDelayMs);
                delay_given = true;
                break;
            case kFormat: format_name = optarg; break;
            case kRate: rate = parse_long("--rate", optarg, wav::kMinRate, wav::kMaxRate), sound_given = true; break;
            case kSeconds: seconds = parse_seconds(optarg), sound_given = true; break;
            case kFloat: float32 = true, sound_given = true; break;
            case kPaper: paper = true; break;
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
    const Format format = format_name ? named_format(format_name) : format_of(out_path, animate);
    const bool sound = format == Format::Wav;
    const bool vectors = format == Format::Svg || format == Format::Pdf;
    if (keys && params) usage_error("--keys does not go with -a, -b or -p");
    if (delay_given && !animate) usage_error("--delay goes only with --animate");
    if (format == Format::Png && animate) usage_error("a PNG holds one frame; write --animate as .gif or .wav");
    if (vectors && animate)
        usage_error("an " + upper_name(format) + " holds one frame; write --animate as .gif or .wav");
    if (vectors && scale_given) usage_error("--scale does not go with SVG or PDF, which are sharp at any size");
    if (sound && paper) usage_error("--paper does not go with a WAV");
    if (sound && (scale_given || icon)) usage_error(std::string(icon ? "--icon" : "--scale") + " does not go with a WAV");
    if (!sound && sound_given) usage_error("--rate, --seconds and --float go only with a WAV");
    if (sound && (animate || keys) && seconds != 1)
        usage_error("--seconds goes with the WAV of a state; an animation's frames sound for --delay each");
    if (!out_path && isatty(STDOUT_FILENO))
        usage_error("will not write a " + upper_name(format) + " to a terminal; use -o FILE or a pipe");

    // The library of the format, before anything is written.
    std::string missing;
    if ((sound && !wav::available(&missing)) || (format == Format::Pdf && !vector::pdf_available(&missing))) {
        std::fprintf(stderr, "lissajous-snapshot: cannot write a %s: %s\n", upper_name(format).c_str(),
                     missing.c_str());
        return 1;
    }

    if (keys && isatty(STDIN_FILENO))
        std::fputs("lissajous-snapshot: reading key codes from the terminal until end of input (Ctrl+D)\n", stderr);

    // The state started from is reached silently: its frame is the first one
    // written. Then the keys that reach the state asked for, or those on
    // stdin, which are read as the viewer asks for them (any number of them
    // in constant memory).
    std::vector<unsigned char> codes = keys_reaching(from);
    const std::size_t silent = codes.size();
    if (!keys) {
        const State to{a < 0 ? from.a : static_cast<int>(a), b < 0 ? from.b : static_cast<int>(b),
                       p < 0 ? from.fi_st : static_cast<int>(p)};
        const std::vector<unsigned char> more = keys_reaching(to, from);
        codes.insert(codes.end(), more.begin(), more.end());
    }
    const bgi::headless::Keys source{codes.data(), codes.size(), keys ? stdin : nullptr};
    std::size_t frames = 0;

    Output out(out_path);
    std::unique_ptr<anim::GifWriter> gif;
    std::unique_ptr<wav::WavWriter> wave;
    std::unique_ptr<FigureSound> follower;
    std::vector<float> samples;
    std::vector<std::uint8_t> light;  // a frame on paper
    long long sounded_ms = 0, sounded = 0;  // the frames' time so far, and the samples written for it
    int err = 0;
    bgi::headless::FrameHook each_frame;
    std::FILE *stream = nullptr;
    const bool sequence = animate || (sound && keys);
    if (sequence) {
        // Every frame is encoded as it is drawn, the file opened first.
        stream = out.open();
        each_frame = [&](const bgi::Canvas &c) {
            if (frames++ < silent) return true;
            errno = 0;
            if (sound) {
                // Each frame's state for its delay; the samples end at the
                // one nearest to the time so far, so rounding never drifts.
                const State now = current_state();
                if (!wave) {
                    wave = std::make_unique<wav::WavWriter>(stream, rate, float32);
                    follower = std::make_unique<FigureSound>(rate, now);
                }
                follower->set(now);
                sounded_ms += delay;
                const long long upto = (sounded_ms * rate + 500) / 1000;
                samples.resize(static_cast<std::size_t>(2 * (upto - sounded)));
                follower->fill(samples.data(), samples.size() / 2);
                sounded = upto;
                if (wave->write(samples.data(), samples.size() / 2)) return true;
            } else {
                const bgi::Canvas frame = paper ? on_paper(shown(c, icon), light) : shown(c, icon);
                if (!gif)
                    gif = std::make_unique<anim::GifWriter>(stream, frame.w, frame.h, static_cast<int>(scale));
                if (gif->frame(frame, delay)) return true;
            }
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
    errno = 0;
    if (sequence) {
        const bool ok = sound ? wave && wave->finish() : gif && gif->finish();
        err = errno;
        if (!ok) out.fail(err);
    } else if (sound) {
        // The state, for the length asked, rounded up to whole periods.
        const long span = whole_periods(rate);
        const long long wanted = static_cast<long long>(std::ceil(seconds * static_cast<double>(rate) - 1e-9));
        const long long total = (wanted + span - 1) / span * span;
        std::FILE *f = out.open();
        wav::WavWriter w(f, rate, float32);
        FigureSound s(rate, current_state());
        samples.resize(2 * static_cast<std::size_t>(span));
        bool ok = w.ok();
        for (long long n = 0; ok && n < total; n += span) {
            s.fill(samples.data(), static_cast<std::size_t>(span));
            ok = w.write(samples.data(), static_cast<std::size_t>(span));
        }
        ok = ok && w.finish();
        if (!ok) out.fail(errno);
    } else if (vectors) {
        const vector::Figure figure = figure_of_frame(icon, paper);
        std::FILE *f = out.open();
        const bool ok = format == Format::Svg ? vector::write_svg(f, figure) : vector::write_pdf(f, figure, source_date());
        if (!ok) out.fail(errno);
    } else {
        const bgi::Canvas whole = shown(bgi::headless::picture(), icon);
        const bgi::Canvas frame = paper ? on_paper(whole, light) : whole;
        std::FILE *f = out.open();
        if (format == Format::Gif) {
            anim::GifWriter one(f, frame.w, frame.h, static_cast<int>(scale));
            const bool ok = one.frame(frame, delay) && one.finish();
            if (!ok) out.fail(errno);
        } else {
            std::vector<unsigned char> png;
            if (!bgi::headless::encode_png(frame, png, static_cast<int>(scale))) {
                std::fprintf(stderr, "lissajous-snapshot: cannot encode the PNG\n");
                out.discard();
                return 1;
            }
            if (std::fwrite(png.data(), 1, png.size(), f) != png.size()) out.fail(errno);
        }
    }
    if (!out.close(&err)) out.fail(err);
    return 0;
}
