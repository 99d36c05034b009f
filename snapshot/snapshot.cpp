// lissajous-snapshot - the viewer's frames as PNG, SVG or PDF, or all of
// them as an animated GIF, or the figure as sound (WAV), without a display;
// or the state read from a stereo sound (--listen).
//
// The viewer runs in this process on the headless backend: the parameters
// become the key presses that reach them, played through its own key loop,
// and the last frame it draws is written out (or, animated, every frame;
// as sound, the state of each frame in turn). The command line is read into
// one request (request.cpp), against the table of formats there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "writers/gif.h"
#include "bgi/graphics.h"
#include "bgi/headless/headless.h"
#include "bgi/headless/headless_png.h"
#include "bgi/keys.h"
#include "snapshot/lab/against.h"
#include "snapshot/lab/lab.h"
#include "reading/listen.h"
#include "reading/interval.h"
#include "snapshot/option_values.h"
#include "writers/output.h"
#include "snapshot/sheets/page_a4.h"
#include "writers/frame.h"
#include "snapshot/sheets/plate_sheet.h"
#include "sound/player.h"
#include "snapshot/request.h"
#include "reading/shape.h"
#include "sound/sound.h"
#include "viewer/trevin.h"
#include "writers/vector.h"
#include "writers/video.h"
#include "viewer/viewer.h"
#include "writers/wav.h"
#include "writers/words.h"

namespace {

using snapshot::Format;
using snapshot::Output;
using snapshot::Kind;
using snapshot::Request;
using snapshot::Say;
using snapshot::say;

std::string g_reading;  // what --listen read, in words

// How many frames the key loop draws for these codes: the first, then one
// a code up to and including Escape.
long long frames_drawn(const std::vector<unsigned char> &codes) {
    long long n = 1;
    for (unsigned char c : codes) {
        ++n;
        if (c == 27) break;
    }
    return n;
}

// Every code on standard input, before the first frame: a WAV's header
// holds its length. False, with errno, on a read error.
bool read_codes(std::vector<unsigned char> &codes) {
    unsigned char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) codes.insert(codes.end(), buf, buf + n);
    return !std::ferror(stdin);
}

// The sample at a time in milliseconds, the nearest one, in 64 bits
// without overflow for any time whose sample count fits.
long long sample_at(long long ms, long rate) { return ms / 1000 * rate + (ms % 1000 * rate + 500) / 1000; }

// The player's samples for a number of frames, handed on in blocks.
template <class Put>
bool sound_for(FigurePlayer &player, long long frames, Put put) {
    constexpr std::size_t kBlock = 4096;
    static float block[2 * kBlock];
    while (frames > 0) {
        const std::size_t n = frames < static_cast<long long>(kBlock) ? static_cast<std::size_t>(frames) : kBlock;
        player.fill(block, n);
        if (!put(block, n)) return false;
        frames -= static_cast<long long>(n);
    }
    return true;
}

// The sound of a sequence of frames, as the WAV and the videos have it:
// the frames that only reach the state started from are silent, and every
// other sounds its state for its delay, ending at the sample nearest to
// the time so far, so that rounding never drifts.
class FrameSound {
public:
    FrameSound(long rate, long delay_ms, std::size_t silent) : rate_(rate), delay_(delay_ms), silent_(silent) {}

    // The frame just drawn: false for a silent one, which is not written.
    bool shown() { return frames_++ >= silent_; }

    // Its sound, handed to put(samples, frames) in blocks; false when put fails.
    template <class Put>
    bool sound(State now, Put put) {
        if (!player_) player_ = std::make_unique<FigurePlayer>(rate_, now);
        player_->set(now);
        ms_ += delay_;
        const long long upto = sample_at(ms_, rate_), count = upto - sounded_;
        sounded_ = upto;
        return sound_for(*player_, count, put);
    }

private:
    long rate_, delay_;
    std::size_t silent_, frames_ = 0;
    long long ms_ = 0, sounded_ = 0;
    std::unique_ptr<FigurePlayer> player_;
};

// The viewer's keys from the request, and how many of them only reach the
// state started from (their frames are not written).
struct Codes {
    std::vector<unsigned char> codes;
    std::size_t silent;
};

Codes codes_of(const Request &r) {
    Codes c{keys_reaching(r.from), 0};
    c.silent = c.codes.size();
    if (!r.keys) {
        const State to{r.a < 0 ? r.from.a : r.a, r.b < 0 ? r.from.b : r.b, r.p < 0 ? r.from.fi_st : r.p};
        const std::vector<unsigned char> more = keys_reaching(to, r.from);
        c.codes.insert(c.codes.end(), more.begin(), more.end());
    }
    return c;
}

[[noreturn]] void read_failed(Output &out) {
    std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotReadCodes, {std::strerror(errno)}).c_str());
    out.discard();
    std::exit(2);
}

// The samples of a WAV: its frames for their delays, or a state for its
// length rounded up to whole periods (at least one). Refused, one line and
// status 2, when they are more than the format holds.
long long wav_length(const Request &r, const Codes &c, bool sequence) {
    long long total = 0;
    bool over = false;
    if (sequence) {
        const long long sounding = frames_drawn(c.codes) - static_cast<long long>(c.silent);
        long long ms = 0;
        over = __builtin_mul_overflow(sounding, static_cast<long long>(r.delay), &ms) ||
               ms / 1000 > std::numeric_limits<long long>::max() / r.rate - 1;
        if (!over) total = sample_at(ms, r.rate);
    } else {
        const long span = whole_periods(r.rate);
        const long long wanted = static_cast<long long>(std::ceil(r.seconds * static_cast<double>(r.rate) - 1e-9));
        total = std::max<long long>(1, (wanted + span - 1) / span) * span;
    }
    std::string why;
    if (over) snapshot::usage_error(say(Say::LongerThanWav));
    if (!wav::fits(total, r.has(snapshot::kFloat), &why)) snapshot::usage_error(why);
    return total;
}

// The figure as sound: a state for its length, or every frame for its delay.
void write_wav(const Request &r, Codes c, Output &out) {
    const bool sequence = r.animate() || r.keys;
    if (r.keys && !read_codes(c.codes)) read_failed(out);
    const long long total = wav_length(r, c, sequence);
    const bgi::headless::Keys source{c.codes.data(), c.codes.size(), nullptr};
    std::FILE *stream = out.open();
    wav::WavWriter w(stream, r.rate, r.has(snapshot::kFloat), total);
    if (!w.ok()) out.fail(errno);
    const auto put = [&w](const float *samples, std::size_t n) {
        errno = 0;
        return w.write(samples, n);
    };
    if (sequence) {
        FrameSound sound(r.rate, r.delay, c.silent);
        int err = 0;
        const auto each_frame = [&](const bgi::Canvas &) {
            if (!sound.shown()) return true;
            const bool ok = sound.sound(current_state(), put);
            err = errno;
            return ok;
        };
        const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, source, each_frame);
        if (end.end == bgi::headless::End::Stopped) out.fail(err);
    } else {
        bgi::headless::run(lissajous_main, source);
        FigurePlayer s(r.rate, current_state());
        if (!sound_for(s, total, put)) out.fail(errno);
    }
    errno = 0;
    if (!w.finish()) out.fail(errno);
}

video::Kind video_kind(const Format &f) {
    return f.kind == Kind::Mp4 ? video::Kind::Mp4 : f.kind == Kind::Webm ? video::Kind::Webm : video::Kind::Mkv;
}

// The frame as a video's picture: its colours, or on paper.
void video_picture(const bgi::Canvas &c, bool paper, std::vector<std::uint32_t> &rgb) {
    rgb.resize(static_cast<std::size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const int index = c.px[static_cast<long long>(y) * c.stride + x] & 15;
            rgb[static_cast<std::size_t>(y) * c.w + x] = bgi::kPalette[paper ? vector::paper_colour(index) : index];
        }
}

// Every frame drawn as a video, each with its sound for its delay (the
// samples of the WAV of the same frames); the frame after Escape, which
// repeats the last, is left out, as the GIF merges it.
void write_video(const Request &r, const Format &f, const Codes &c, Output &out) {
    const video::Kind kind = video_kind(f);
    const bgi::headless::Keys source{c.codes.data(), c.codes.size(), r.keys ? stdin : nullptr};
    std::FILE *stream = out.open();
    const int fd = fileno(stream), flags = fcntl(fd, F_GETFL);
    const bool seekable = lseek(fd, 0, SEEK_CUR) >= 0 && !(flags & O_APPEND);
    const bool icon = r.has(snapshot::kIcon), paper = r.has(snapshot::kPaper);
    const int n = static_cast<int>(r.scale);
    std::unique_ptr<video::VideoWriter> film;
    std::vector<std::uint32_t> waiting, picture;  // the frame drawn last, not yet encoded
    State waiting_state{};                        // and the state it sounds
    FrameSound sound(video::kRate, r.delay, c.silent);
    // The frame waiting, and then its sound, as the WAV has it: a frame and
    // its sound go in together, so that both end together.
    const auto encode_waiting = [&]() {
        if (waiting.empty()) return true;
        if (!film->frame(waiting.data())) return false;
        return sound.sound(waiting_state, [&](const float *samples, std::size_t count) { return film->sound(samples, count); });
    };
    const auto each_frame = [&](const bgi::Canvas &canvas) {
        if (!sound.shown()) return true;
        const bgi::Canvas shown_frame = frame::shown(canvas, icon);
        if (!film) film = std::make_unique<video::VideoWriter>(stream, kind, shown_frame.w, shown_frame.h, n, r.delay, seekable);
        if (!encode_waiting()) return false;
        video_picture(shown_frame, paper, picture);
        waiting.swap(picture);
        waiting_state = current_state();
        return film->ok();
    };
    const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, source, each_frame);
    if (end.end == bgi::headless::End::ReadError) read_failed(out);
    auto failed = [&]() {
        const std::string why = film ? film->error() : say(Say::NoFrame);
        film.reset();  // its encoding thread ended first
        std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", out.name(), why.c_str());
        out.discard();
        std::exit(1);
    };
    if (end.end == bgi::headless::End::Stopped || !film) failed();
    // After Escape the last frame repeats the one before: it is left out, and its sound with it.
    if (end.end != bgi::headless::End::Returned && !encode_waiting()) failed();
    if (!film->finish()) failed();
}

// Every frame as one GIF, encoded as it is drawn.
void write_animation(const Request &r, const Codes &c, Output &out) {
    const bgi::headless::Keys source{c.codes.data(), c.codes.size(), r.keys ? stdin : nullptr};
    std::FILE *stream = out.open();
    std::unique_ptr<anim::GifWriter> gif;
    std::vector<std::uint8_t> light;  // a frame on paper
    std::size_t frames = 0;
    int err = 0;
    const auto each_frame = [&](const bgi::Canvas &canvas) {
        if (frames++ < c.silent) return true;
        errno = 0;
        const bgi::Canvas shown_frame = frame::shown(canvas, r.has(snapshot::kIcon));
        const bgi::Canvas frame = r.has(snapshot::kPaper) ? frame::on_paper(shown_frame, light) : shown_frame;
        if (!gif) gif = std::make_unique<anim::GifWriter>(stream, frame.w, frame.h, static_cast<int>(r.scale));
        if (gif->frame(frame, r.delay)) return true;
        err = errno;
        return false;
    };
    const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, source, each_frame);
    if (end.end == bgi::headless::End::ReadError) read_failed(out);
    if (end.end == bgi::headless::End::Stopped) out.fail(err);
    errno = 0;
    if (!(gif && gif->finish())) out.fail(errno);
}

// The last frame drawn, as a picture.
void write_frame(const Request &r, const Format &f, const Codes &c, Output &out, long long date) {
    const bgi::headless::Keys source{c.codes.data(), c.codes.size(), r.keys ? stdin : nullptr};
    const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, source);
    if (end.end == bgi::headless::End::ReadError) read_failed(out);
    const bool icon = r.has(snapshot::kIcon), paper = r.has(snapshot::kPaper);
    errno = 0;
    if (f.kind == Kind::Svg || f.kind == Kind::Pdf) {
        const bool a4 = r.has(snapshot::kA4);
        vector::Figure figure = frame::figure_of_frame(icon || a4, paper, r.lang_pl);
        std::FILE *file = out.open();
        // On a worksheet's page, the curve large and its caption under it, in
        // a pupil's words: φ and degrees, where the window's panel says fi_st.
        const State s = current_state();
        if (a4) figure.title = "a = " + std::to_string(s.a) + ", b = " + std::to_string(s.b) + ", \u03c6 = " + std::to_string(s.fi_st) + "\u00b0";
        const std::string caption =
            r.has(snapshot::kBlank) ? say(Say::BlankCaption) : figure.title + "; " + interval_name(s.a, s.b, r.lang_pl);
        // A blank sheet's answer is not in its title or description either.
        if (r.has(snapshot::kBlank)) figure.title = say(Say::WorksheetTitle), figure.description.clear();
        const bool ok = a4 ? (f.kind == Kind::Svg ? page::write_svg(file, figure, caption) : page::write_pdf(file, figure, caption, date))
                           : f.kind == Kind::Svg ? vector::write_svg(file, figure) : vector::write_pdf(file, figure, date);
        if (!ok) out.fail(errno);
        return;
    }
    std::vector<std::uint8_t> light;
    const bgi::Canvas whole = frame::shown(bgi::headless::picture(), icon);
    const bgi::Canvas frame = paper ? frame::on_paper(whole, light) : whole;
    std::FILE *file = out.open();
    if (f.kind == Kind::Gif) {
        anim::GifWriter one(file, frame.w, frame.h, static_cast<int>(r.scale));
        if (!(one.frame(frame, r.delay) && one.finish())) out.fail(errno);
        return;
    }
    std::vector<unsigned char> png;
    if (!bgi::headless::encode_png(frame, png, static_cast<int>(r.scale))) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotEncodePng).c_str());
        out.discard();
        std::exit(1);
    }
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) out.fail(errno);
}

// A reading's phase known no better than this may be a sweep's steps read as one figure.
constexpr double kDoubtfulDegrees = 10;

// The state read from a sound, or one line and status 1, in the reading's
// language; with a loopback, the card's skew taken out of it; as CSV, written.
State listened(const Request &r) {
    const bool polish = r.lang_pl;
    const std::string name = std::strcmp(r.listen, "-") ? r.listen : say(Say::Stdin);
    auto fail = [&name](const std::string &why) {
        std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", name.c_str(), why.c_str());
        std::exit(1);
    };
    const Card card = r.loopback ? lab::card_from(r.loopback, polish) : Card{};
    wav::SoundFile sound;
    std::string why;
    if (!sound.open(r.listen, polish, &why)) fail(why);
    // Two channels the same sample for sample are one microphone copied, as no two inputs ever are.
    bool one_signal = sound.channels() >= 2;
    const std::size_t width = static_cast<std::size_t>(sound.channels());
    const Take take = [&](const Block &block) {
        return sound.play(
            [&](const float *frames, std::size_t count) {
                for (std::size_t i = 0; one_signal && i < count; ++i) one_signal = frames[i * width] == frames[i * width + 1];
                block(frames, count);
            },
            &why);
    };
    const Reading reading = listen(sound.rate(), sound.channels(), take, false, r.loopback ? &card : nullptr);
    if (reading.why == NoReading::Unread) fail(why);
    // A sweep given to --listen reads as no figure, or as one with a wide phase: said so.
    const Take again = [&](const Block &block) { return sound.play(block, &why); };
    const bool doubtful = reading.why == NoReading::NotTogether || (reading.ok() && reading.phase_within > kDoubtfulDegrees);
    if (doubtful && lab::holds_sweep(sound.rate(), sound.channels(), again)) fail(say(Say::ListenSweep));
    if (!reading.ok()) fail(no_reading_text(reading, polish));
    if (r.lab == snapshot::Lab::Csv) lab::write_reading_csv(r, reading);
    g_reading = reading_text(reading, polish) + lab::tones_text(reading, polish) + (one_signal ? say(Say::OneSignal) : "");
    return State{reading.a, reading.b, reading.fi_st};
}

// What a terminal's input is waited for, in one line.
void announce_terminal_input(const Request &r) {
    if (r.keys && isatty(STDIN_FILENO))
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::TerminalCodes).c_str());
    bool sound_from_stdin = false;
    for (const char *sound : {r.listen, r.bode, r.loopback}) sound_from_stdin = sound_from_stdin || (sound && !std::strcmp(sound, "-"));
    if (sound_from_stdin && isatty(STDIN_FILENO))
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::TerminalSound).c_str());
}

// --listen: the state read into r, or without a format the reading printed.
void read_state(Request &r, const Format *format) {
    std::string missing;
    if (!wav::available(&missing)) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotReadSound, {missing}).c_str());
        std::exit(1);
    }
    const State s = listened(r);
    if (!format) {
        std::printf("%s\n", g_reading.c_str());
        snapshot::exit_printed();
    }
    r.a = s.a, r.b = s.b, r.p = s.fi_st;
}

// --describe: the state's shape in words, reached as any picture's state is.
[[noreturn]] void print_description(const Request &r) {
    const Codes codes = codes_of(r);
    const bgi::headless::Keys source{codes.codes.data(), codes.codes.size(), r.keys ? stdin : nullptr};
    if (bgi::headless::run(lissajous_main, source).end == bgi::headless::End::ReadError) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotReadCodes, {std::strerror(errno)}).c_str());
        std::exit(2);
    }
    const State s = current_state();
    std::printf("%s\n", describe(s.a, s.b, s.fi_st, r.lang_pl).c_str());
    snapshot::exit_printed();
}

// What is refused before anything is written: a video too large, or the
// format's library missing.
void check_before_writing(const Request &r, const Format &format) {
    std::string too_large;
    if (format.video && !video::fits(video_kind(format), r.has(snapshot::kIcon) ? kIconSide : kWindowWidth,
                                     r.has(snapshot::kIcon) ? kIconSide : kWindowHeight, static_cast<int>(r.scale), &too_large))
        snapshot::usage_error(too_large);
    std::string missing;
    const video::Kind film = video_kind(format);
    if ((format.kind == Kind::Wav && !wav::available(&missing)) ||
        (format.kind == Kind::Pdf && !vector::pdf_available(&missing)) ||
        (format.video && !video::available(film, &missing))) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotWriteFormat, {snapshot::what(format), missing}).c_str());
        std::exit(1);
    }
}

// The picture, the animation, the sound, the video or the plate. The state
// started from is reached silently: its frame is the first one written. Then
// the keys that reach the state asked for, or those on stdin, which are
// read as the viewer asks for them (any number of them in constant memory),
// or for a WAV first, for its length.
void write_output(const Request &r, const Format &format) {
    const long long date = format.dated ? snapshot::source_date() : -1;
    const Codes codes = codes_of(r);
    Output out(r.out_path);
    std::vector<std::string> key;
    if (r.plate())
        key = plate::write_sheet(r, format, out, date);
    else if (format.kind == Kind::Wav)
        write_wav(r, codes, out);
    else if (format.video)
        write_video(r, format, codes, out);
    else if (r.sequence(format))
        write_animation(r, codes, out);
    else
        write_frame(r, format, codes, out, date);
    // A sheet's key goes out first: where it cannot, the sheet is not left without it.
    if (!key.empty()) {  // (a quiz to stdout is refused: its key goes there)
        std::string text;
        for (const std::string &line : key) text += line + "\n";
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            const int why = errno ? errno : EIO;
            std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::WriteError, {std::strerror(why)}).c_str());
            out.discard();
            std::exit(1);
        }
    }
    int err = 0;
    if (!out.close(&err)) out.fail(err);
    if (!key.empty()) snapshot::exit_printed();
}

}  // namespace

int main(int argc, char **argv) {
    snapshot::handle_signals();
    const Format *format = nullptr;
    Request r = snapshot::read_request(argc, argv, &format);
    announce_terminal_input(r);
    if (r.sweep) lab::play_sweep(r);
    if (r.bode) lab::read_sweep(r, r.lab == snapshot::Lab::Pdf ? snapshot::source_date() : -1);
    if (r.against) against::read_against(r);
    if (r.listen) read_state(r, format);
    if (r.describe) print_description(r);
    check_before_writing(r, *format);
    write_output(r, *format);
    return 0;
}
