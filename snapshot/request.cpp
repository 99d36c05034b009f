// request.cpp - the snapshot tool's command line, read into one request,
// and its table of formats, from which the help, the choice of a format and
// the refusals all come.
#include "snapshot/request.h"

#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reading/bode.h"
#include "snapshot/option_values.h"
#include "reading/tuning.h"
#include "writers/gif.h"
#include "writers/wav.h"
#include "writers/words.h"

namespace snapshot {

const Format kFormats[] = {
    {Kind::Png, "png", "PNG", false, kScale | kIcon | kPaper | kPlate | kQuiz, false, false, false},
    {Kind::Gif, "gif", "GIF", false, kAnimate | kDelay | kScale | kIcon | kPaper, true, false, false},
    {Kind::Wav, "wav", "WAV", false, kAnimate | kDelay | kRate | kSeconds | kFloat, true, false, false},
    {Kind::Svg, "svg", "SVG", true, kIcon | kPaper | kPlate | kA4 | kQuiz | kBlank, false, false, false},
    {Kind::Pdf, "pdf", "PDF", false, kIcon | kPaper | kPlate | kA4 | kQuiz | kBlank, false, true, false},
    {Kind::Mp4, "mp4", "MP4", true, kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
    {Kind::Webm, "webm", "WebM", false, kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
    {Kind::Mkv, "mkv", "MKV", true, kAnimate | kDelay | kScale | kIcon | kPaper, true, false, true},
};

std::string what(const Format &f) { return say(f.an ? Say::AnFormat : Say::AFormat, {f.label}); }

namespace {

// The formats' names joined: "png, gif, wav, svg or pdf", or with a dot
// before each and "and" before the last, ".png, .gif, ... and .pdf".
std::string names(const char *dot, const char *last, unsigned taking = 0) {
    std::string s;
    int count = 0, shown = 0;
    for (const Format &f : kFormats) count += !taking || (f.takes & taking);
    for (const Format &f : kFormats) {
        if (taking && !(f.takes & taking)) continue;
        if (shown) s += ++shown == count ? last : ", ";
        else ++shown;
        s += std::string(dot) + f.name;
    }
    return s;
}

std::string help() { return say(Say::Help, {names("", say(Say::Or).c_str()), names(".", ", ")}); }

const Format &by_kind(Kind k) {
    for (const Format &f : kFormats)
        if (f.kind == k) return f;
    std::abort();
}

// The format --format names, or status 2.
const Format &named_format(const std::string &name) {
    for (const Format &f : kFormats)
        if (name == f.name) return f;
    usage_error(say(Say::UnknownFormat, {name, names("", say(Say::And).c_str())}));
}

namespace {

// A file name's extension, as written, after the last dot of its last
// part; empty where it has none (a dot file's leading dot is none).
std::string extension_of(const char *path) {
    if (!path) return "";
    const std::string name = path;
    const std::size_t slash = name.rfind('/'), dot = name.rfind('.');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= base || dot + 1 == name.size()) return "";
    return name.substr(dot + 1);
}

}  // namespace

// The format a file's name asks for: by its extension, or PNG (a GIF when
// animated) for a name without one. An extension with no writer is status
// 2, never another format's bytes under that name.
const Format &format_of(const char *path, bool animate) {
    const std::string written = extension_of(path);
    if (written.empty()) return by_kind(animate ? Kind::Gif : Kind::Png);
    std::string ext = written;
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Format &f : kFormats)
        if (ext == f.name) return f;
    usage_error(say(Say::CannotWriteExtension, {written, names(".", say(Say::And).c_str())}));
}

// "a, b or c", in the run's language.
std::string listed(const std::vector<std::string> &items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i)
        s += (i == 0 ? "" : i + 1 == items.size() ? say(Say::Or) : ", ") + items[i];
    return s;
}

// "a GIF, a WAV or a video"
std::string timed_names() {
    std::vector<std::string> named;
    for (const Format &f : kFormats)
        if (f.timed && !f.video) named.push_back(what(f));
    named.push_back(say(Say::AVideo));
    return listed(named);
}

struct Named {
    Option option;
    const char *name;
};
const Named kOptionNames[] = {{kAnimate, "--animate"}, {kDelay, "--delay"}, {kScale, "--scale"},
                              {kIcon, "--icon"},       {kPaper, "--paper"}, {kRate, "--rate"},
                              {kSeconds, "--seconds"}, {kFloat, "--float"}, {kPlate, "--plate"},
                              {kA4, "--a4"},           {kQuiz, "--quiz"},   {kBlank, "--blank"}};

// What the format does not take, refused by the table.
void check(const Request &r, const Format &f) {
    for (const Named &o : kOptionNames) {
        if (!r.has(o.option) || (f.takes & o.option)) continue;
        if (o.option == kAnimate)
            usage_error(say(Say::OneFrame, {what(f), names(".", say(Say::Or).c_str(), kAnimate)}));
        std::vector<std::string> takers;
        for (const Format &g : kFormats)
            if (g.takes & o.option) takers.push_back(what(g));
        usage_error(say(Say::DoesNotGo, {o.name, what(f), listed(takers)}));
    }
    if (f.video && !r.sequence(f))
        usage_error(say(Say::NeedsSequence, {what(f)}));
    if (r.has(kDelay) && !r.sequence(f)) usage_error(say(Say::DelayGoes, {timed_names()}));
    if (f.kind == Kind::Wav && r.sequence(f) && r.has(kSeconds))
        usage_error(say(Say::SecondsGoes));
}

// An abbreviation that more than one long option begins with is named as
// such (getopt_long reports it as unknown).
void ambiguous(const char *arg, const option *options) {
    if (std::strncmp(arg, "--", 2) != 0) return;
    const std::string given = std::string(arg + 2).substr(0, std::strcspn(arg + 2, "="));
    std::vector<std::string> matches;
    for (const option *o = options; o->name; ++o)
        if (!given.empty() && std::strncmp(o->name, given.c_str(), given.size()) == 0) matches.push_back(o->name);
    if (matches.size() < 2) return;
    for (std::string &m : matches) m = "--" + m;
    usage_error(say(Say::Ambiguous, {given, listed(matches)}));
}

}  // namespace

[[noreturn]] void exit_printed() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::WriteError, {std::strerror(errno ? errno : EIO)}).c_str());
        std::exit(1);
    }
    std::exit(0);
}

[[noreturn]] void usage_error(const std::string &msg) {
    std::fprintf(stderr, "lissajous-snapshot: %s %s\n", msg.c_str(), say(Say::SeeHelp).c_str());
    std::exit(2);
}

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
    if (r.format_name) return lab_format(r.format_name);
    const std::string ext = extension_of(r.out_path);
    return ext.empty() ? Lab::None : lab_format(ext.c_str());
}

}  // namespace

namespace {

// The language without --lang: the first of LC_ALL, LC_MESSAGES and LANG
// that is set: Polish for pl..., English for any other (C and POSIX, what
// scripts set for plain output, among them); Polish where none is set.
bool locale_polish() {
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "pl", 2) == 0;
    }
    return true;
}

// Which kinds of option the command line gave, for the checks of what goes together.
struct Given {
    bool params = false, from = false, lang = false, lists = false, seed = false;
};

enum { oIcon = 256, oKeys, oAnimate, oDelay, oVersion, oScale, oFrom, oFormat, oRate, oSeconds, oFloat, oPaper,
       oListen, oDescribe, oLang, oPlate, oRatios, oPhases, oSweep, oBode, oLoopback, oA4,
       oQuiz, oSeed, oAgainst, oChannel, oBlank };
const option kOptions[] = {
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
    {"a4", no_argument, nullptr, oA4},                {"quiz", no_argument, nullptr, oQuiz},
    {"seed", required_argument, nullptr, oSeed},       {"against", required_argument, nullptr, oAgainst},
    {"channel", required_argument, nullptr, oChannel}, {"blank", no_argument, nullptr, oBlank},
    {nullptr, 0, nullptr, 0},
};
const char kShort[] = ":a:b:p:o:h";

// Whether the value getopt just gave an option is the next argument and
// names an option ("--bode take.wav --loopback --lang en"): that option's
// value was left out.
bool value_is_option(int argc, char **argv) {
    if (!optarg || optind < 1 || optind > argc || optarg != argv[optind - 1] || std::strncmp(optarg, "--", 2) || !optarg[2]) return false;
    const char *name = optarg + 2;
    const std::size_t length = std::strcspn(name, "=");
    for (const option *o = kOptions; o->name; ++o)
        if (!std::strncmp(o->name, name, length)) return true;
    return false;
}

// The language of the run, before any option is read, so that a message
// about an option that comes before --lang is in it too.
bool language_of(int argc, char **argv) {
    bool pl = locale_polish();
    opterr = 0;
    int opt;
    while ((opt = getopt_long(argc, argv, kShort, kOptions, nullptr)) != -1) {
        if (value_is_option(argc, argv)) {
            --optind;  // read it as the option it is
            continue;
        }
        if (opt == oLang && (!std::strcmp(optarg, "pl") || !std::strcmp(optarg, "en"))) pl = !std::strcmp(optarg, "pl");
    }
    optind = 0;  // the next scan starts afresh
    return pl;
}

// The options into r; --help and --version answered here. (Long as the
// options are many: a case each.)
Given read_options(int argc, char **argv, Request &r) {
    Given g;
    opterr = 0;  // our own messages
    int opt;
    while ((opt = getopt_long(argc, argv, kShort, kOptions, nullptr)) != -1) {
        const char *name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        if (value_is_option(argc, argv)) usage_error(say(Say::NeedsValue, {argv[optind - 2]}));
        switch (opt) {
            case 'a': r.a = static_cast<int>(parse_long("-a", optarg, kLowest.a, kHighest.a)), g.params = true; break;
            case 'b': r.b = static_cast<int>(parse_long("-b", optarg, kLowest.b, kHighest.b)), g.params = true; break;
            case 'p':
                r.p = static_cast<int>(parse_long("-p", optarg, kLowest.fi_st, kHighest.fi_st)), g.params = true;
                break;
            case 'o': r.out_path = optarg; break;
            case oIcon: r.given |= kIcon; break;
            case oKeys: r.keys = true; break;
            case oScale: r.scale = parse_long("--scale", optarg, 1, 16), r.given |= kScale; break;
            case oFrom: r.from = parse_state(optarg), g.from = true; break;
            case oListen: r.listen = optarg; break;
            case oDescribe: r.describe = true; break;
            case oLang:
                if (std::strcmp(optarg, "pl") && std::strcmp(optarg, "en"))
                    usage_error(say(Say::LangTakes, {optarg}));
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
            case oBlank: r.given |= kBlank; break;
            case oPlate: r.given |= kPlate; break;
            case oRatios: r.ratios = parse_ratios(optarg), g.lists = true; break;
            case oPhases: r.phases = parse_phases(optarg), g.lists = true; break;
            case oSweep: parse_sweep(optarg, r); break;
            case oBode: r.bode = optarg; break;
            case oLoopback: r.loopback = optarg; break;
            case oQuiz: r.given |= kQuiz; break;
            case oAgainst:
                r.against = optarg;
                if (!tuning::reference_hz(optarg, &r.against_hz)) usage_error(say(Say::AgainstTakes, {optarg}));
                break;
            case oChannel:
                if (std::strcmp(optarg, "left") && std::strcmp(optarg, "right")) usage_error(say(Say::ChannelTakes, {optarg}));
                r.channel = std::strcmp(optarg, "left") ? 1 : 0;
                break;
            case oSeed: r.seed = static_cast<unsigned long>(parse_long("--seed", optarg, 1, 4294967295L)), g.seed = true; break;
            case 'h': {
                // Longer than stdio's buffer: a failed write is seen here, with its reason.
                const std::string text = help();
                errno = 0;
                if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
                    std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::WriteError, {std::strerror(errno ? errno : EIO)}).c_str());
                    std::exit(1);
                }
                exit_printed();
            }
            case oVersion: std::puts("lissajous-snapshot " LISSAJOUS_VERSION); exit_printed();
            case ':': usage_error(say(Say::NeedsValue, {name}));
            default:
                ambiguous(name, kOptions);
                if (optopt && optopt < 256 && name[0] == '-' && name[1] != '-')
                    usage_error(say(Say::UnknownShortOption, {std::string(1, static_cast<char>(optopt))}));
                usage_error(say(Say::UnknownOption, {name}));
        }
    }
    if (optind < argc) usage_error(say(Say::UnexpectedArgument, {argv[optind]}));
    return g;
}

}  // namespace

namespace {

// --sweep and --bode: what goes with them, and what they write.
void lab_request(Request &r, const Given &g) {
    const bool others = g.params || g.from || r.keys || r.animate() || r.plate() || r.describe || r.listen;
    bool named = false;
    const Lab asked = lab_asked(r, &named);
    if (r.sweep) {
        if (others || r.bode || r.loopback || (r.given & ~kSeconds))
            usage_error(say(Say::SweepGoes));
        if (r.has(kSeconds) && r.seconds < bode::kLeastStep)
            usage_error(say(Say::SweepStep));
        if (!r.has(kSeconds)) r.seconds = 0.5;
        const std::string bounds = bode::sweep_bounds_error(
            bode::Sweep{r.sweep_low, r.sweep_high, r.sweep_steps, r.seconds, bode::kSweepRate}, r.lang_pl);
        if (!bounds.empty()) usage_error(bounds);
        const bool no_extension = r.out_path && !r.format_name && extension_of(r.out_path).empty();
        r.lab = !named || no_extension ? Lab::Wav : asked;
        if (r.lab != Lab::Wav && r.lab != Lab::Flac) usage_error(say(Say::SweepWrites));
    } else {
        if (others || (r.given & ~kPaper))
            usage_error(say(Say::BodeGoes));
        if (!*r.bode || (r.loopback && !*r.loopback)) usage_error(say(Say::BodeNames));
        if (r.loopback && !std::strcmp(r.bode, "-") && !std::strcmp(r.loopback, "-"))
            usage_error(say(Say::OneFromStdin, {"--bode", "--loopback"}));
        r.lab = !named ? Lab::Table : asked;
        if (r.lab == Lab::None || r.lab == Lab::Wav || r.lab == Lab::Flac)
            usage_error(say(Say::BodeWrites));
        if (r.has(kPaper) && (r.lab == Lab::Table || r.lab == Lab::Csv)) usage_error(say(Say::PaperGoes));
    }
    if (r.lab != Lab::Table && !r.out_path && isatty(STDOUT_FILENO))
        usage_error(say(Say::NotTerminal));
}

}  // namespace

Request read_request(int argc, char **argv, const Format **format) {
    Request r;
    r.lang_pl = language_of(argc, argv);
    speak_polish(r.lang_pl);
    const Given g = read_options(argc, argv, r);
    *format = nullptr;
    if (r.out_path && !*r.out_path) usage_error(say(Say::NeedsFileName, {"-o"}));
    if (r.out_path && !std::strcmp(r.out_path, "-")) r.out_path = nullptr;  // standard output
    if (r.sweep || r.bode) {
        lab_request(r, g);
        return r;
    }
    if (r.loopback && !r.listen) usage_error(say(Say::LoopbackGoes));
    if (r.loopback && !*r.loopback) usage_error(say(Say::NeedsFileName, {"--loopback"}));
    if (r.loopback && r.listen && !std::strcmp(r.listen, "-") && !std::strcmp(r.loopback, "-"))
        usage_error(say(Say::OneFromStdin, {"--listen", "--loopback"}));
    if (r.keys && g.params) usage_error(say(Say::KeysGoes));
    if (g.lists && !r.plate()) usage_error(say(Say::ListsGoes));
    if (r.has(kQuiz) && !r.plate()) usage_error(say(Say::QuizGoes));
    if (r.has(kBlank) && (!r.has(kA4) || r.plate())) usage_error(say(Say::BlankGoes));
    if (g.seed && !r.has(kQuiz)) usage_error(say(Say::SeedGoes));
    if (r.plate() && (g.params || g.from || r.keys || r.animate() || r.listen || r.describe || r.has(kIcon)))
        usage_error(say(Say::PlateGoes));
    // What prints rather than writes a file: no format.
    *format = nullptr;
    if (r.describe) {
        if (r.out_path || r.format_name || r.given || r.listen)
            usage_error(say(Say::DescribeGoes));
        return r;
    }
    if (r.listen && (g.params || g.from || r.keys || r.animate()))
        usage_error(say(Say::ListenGoes));
    if (r.against && !r.listen) usage_error(say(Say::AgainstGoes));
    if (r.channel >= 0 && !r.against) usage_error(say(Say::ChannelGoes));
    if (r.against && r.loopback) usage_error(say(Say::AgainstGoes));
    if (r.listen && !*r.listen) usage_error(say(Say::NeedsFileName, {"--listen"}));
    if (r.listen && !r.out_path && !r.format_name) {
        if (r.given) usage_error(say(Say::ListenPrints));
        return r;
    }
    bool named = false;
    if (r.listen && lab_asked(r, &named) == Lab::Csv) {
        if (r.given) usage_error(say(Say::ListenCsv));
        r.lab = Lab::Csv;
        return r;
    }
    if (r.against) usage_error(say(Say::AgainstWrites));
    const Format &f = r.format_name ? named_format(r.format_name) : format_of(r.out_path, r.animate());
    check(r, f);
    if (r.has(kQuiz) && f.kind != Kind::Pdf && !r.out_path) usage_error(say(Say::QuizNeedsFile));
    if (!r.out_path && isatty(STDOUT_FILENO))
        usage_error(say(Say::NotTerminalFormat, {what(f)}));
    *format = &f;
    return r;
}

}  // namespace snapshot
