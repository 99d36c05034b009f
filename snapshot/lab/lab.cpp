// lab.cpp - the sweep written, its take read, and the lab's numbers in
// words and in CSV.
#include "snapshot/lab/lab.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "snapshot/lab/bode_plot.h"
#include "reading/numbers.h"
#include "writers/output.h"
#include "writers/wav.h"
#include "writers/words.h"

namespace lab {
namespace {

using snapshot::Lab;
using snapshot::Output;
using snapshot::Say;
using snapshot::say;

// A number to so many decimals in the run's marks, signed where asked.
std::string fixed(double v, int decimals, bool polish, bool sign = false) {
    return numbers::decimal(v, decimals, polish, sign ? numbers::Sign::Plus : numbers::Sign::Minus);
}

// A path of "-" is shown as the word for standard input. Since this exits, callers go on without
// checking for a return.
[[noreturn]] void fail(const char *path, const std::string &why, int status) {
    std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", std::strcmp(path, "-") ? path : say(Say::Stdin).c_str(), why.c_str());
    std::exit(status);
}

void need_sound_library() {
    std::string missing;
    if (wav::available(&missing)) return;
    std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotReadSound, {missing}).c_str());
    std::exit(1);
}

// A take's sweep read, or one line and status 1: the file cannot be read,
// or it holds no sweep to measure.
bode::Bode read_take(const char *path, bool polish) {
    // The library is checked before the take is opened, so that its absence is reported as such
    // and not as a fault of this path.
    need_sound_library();
    wav::SoundFile sound;
    std::string why;
    if (!sound.open(path, polish, &why)) fail(path, why, 1);
    // The reader pulls the take block by block through this function, which leaves the reason for
    // a failed read in why. That text is used only for Unread; any other failure gets its words
    // from no_bode_text.
    const bode::Bode b = bode::read(sound.rate(), sound.channels(), [&](const Block &block) { return sound.play(block, &why); });
    if (b.why == bode::NoBode::Unread) fail(path, why, 1);
    if (!b.ok()) fail(path, bode::no_bode_text(b, polish), 1);
    // Doubtful leads are a warning on stderr only: the reading is still returned, and stdout stays
    // free for the table.
    const bode::Leads leads = bode::leads_of(b);
    if (leads != bode::Leads::Fine)
        std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", std::strcmp(path, "-") ? path : say(Say::Stdin).c_str(),
                     say(leads == bode::Leads::XLost ? Say::LeadsXLost : Say::LeadsYLouder).c_str());
    return b;
}

// The output's file written by write, or one line and status 1.
template <class Write>
void written(const snapshot::Request &r, Write write) {
    Output out(r.out_path);
    std::FILE *file = out.open();
    // Cleared so that a write failing without setting errno is not reported with a number left by
    // an earlier call.
    errno = 0;
    if (!write(file)) out.fail(errno);
    int err = 0;
    // Closing is checked as well, because buffered bytes may reach the disk only then, so a full
    // disk can first show here.
    if (!out.close(&err)) out.fail(err);
}

bool put(std::FILE *f, const std::string &text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

}  // namespace

void play_sweep(const snapshot::Request &r) {
    const bode::Sweep s{r.sweep_low, r.sweep_high, r.sweep_steps, r.seconds, bode::kSweepRate};
    std::string missing;
    if (!wav::available(&missing)) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotWriteSound, {missing}).c_str());
        std::exit(1);
    }
    // The length is worked out and tested before written opens the output, so a sweep that is too
    // long ends as a usage error with no output opened.
    const long long frames = bode::sweep_frames(s);
    if (!wav::fits(frames, false, &missing)) snapshot::usage_error(missing);
    written(r, [&](std::FILE *file) {
        // Exactly one of the two is set, and every choice below tests flac to tell which. The WAV
        // writer is given the frame count at the start, the FLAC writer is not.
        std::unique_ptr<wav::WavWriter> wav;
        std::unique_ptr<wav::FlacWriter> flac;
        if (r.lab == Lab::Flac) flac = std::make_unique<wav::FlacWriter>(file, s.rate);
        else wav = std::make_unique<wav::WavWriter>(file, s.rate, false, frames);
        if (flac ? !flac->ok() : !wav->ok()) return false;
        bode::SweepTone tone(s);
        // Two channels of 4096 frames. The tone and the writers count in frames, so got is at most
        // 4096, not 8192.
        std::vector<float> block(2 * 4096);
        std::size_t got;
        while ((got = tone.next(block.data(), 4096)) > 0)
            if (!(flac ? flac->write(block.data(), got) : wav->write(block.data(), got))) return false;
        // The result of finish is the result of the whole write, and it runs while the file is
        // still open: written closes it only after this function returns.
        return flac ? flac->finish() : wav->finish();
    });
    std::exit(0);
}

void read_sweep(const snapshot::Request &r, long long source_date) {
    const bool polish = r.lang_pl;
    bode::Bode b = read_take(r.bode, polish);
    if (r.loopback) {
        const bode::Bode loop = read_take(r.loopback, polish);
        b = bode::corrected(b, loop);
        // Dividing out the loopback can leave nothing to show even though both takes read well, so
        // the result is tested again and reported under the sweep's own path.
        if (!b.ok()) fail(r.bode, bode::no_bode_text(b, polish), 1);
    }
    if (r.lab == Lab::Table) {
        std::fputs(bode_table(b, polish).c_str(), stdout);
        snapshot::exit_printed();
    }
    std::string missing;
    // CSV and SVG need no cairo. The test stands before written, so that a missing cairo is
    // reported before the output is opened.
    if (r.lab != Lab::Csv && r.lab != Lab::Svg && !plot::available(&missing)) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotWritePlot, {missing}).c_str());
        std::exit(1);
    }
    written(r, [&](std::FILE *file) {
        if (r.lab == Lab::Csv) return put(file, bode_csv(b));
        // Whatever is not PNG or SVG falls through to PDF here; a new output kind needs its own
        // case, or it would be drawn as one.
        const plot::Kind kind = r.lab == Lab::Png ? plot::Kind::Png : r.lab == Lab::Svg ? plot::Kind::Svg : plot::Kind::Pdf;
        return plot::write_bode(file, kind, b, polish, r.has(snapshot::kPaper), source_date);
    });
    std::exit(0);
}

Card card_from(const char *path, bool polish) { return bode::card_of(read_take(path, polish)); }

bool holds_sweep(long rate, int channels, const Take &take) { return bode::read(rate, channels, take).ok(); }

std::string tones_text(const Reading &r, bool polish) {
    // Two tones of different frequency have no single delay between them, so only 1:1 goes on to
    // the time.
    if (!(r.a == 1 && r.b == 1)) return "; " + fixed(r.left_hz, 1, polish) + " Hz : " + fixed(r.right_hz, 1, polish) + " Hz";
    // The angle as a time: arg(Y/X) / (360 f), in µs, or ms from one on.
    const double t = r.left_hz > 0 ? r.angle / (360 * r.left_hz) : 0;
    // At 1000 Hz an angle of -41.3 degrees is -41.3 / 360000 s, shown as -114.7 µs; 90 degrees at
    // 100 Hz is 0.0025 s, shown as 2.500 ms. A frequency of zero gives a time of 0.
    const std::string dt = std::fabs(t) < 1e-3 ? fixed(t * 1e6, 1, polish) + " µs" : fixed(t * 1e3, 3, polish) + " ms";
    return "; " + fixed(r.left_hz, 1, polish) + " Hz; \u0394t " + dt;
}

void write_reading_csv(const snapshot::Request &r, const Reading &reading) {
    const bool one = reading.a == 1 && reading.b == 1;
    // The fields follow the header's order below, so both must change together. A value that does
    // not apply (a negative phase_within, the angle outside 1:1, cents when not detuned) leaves
    // its field empty but keeps its comma.
    const std::string row = std::to_string(reading.a) + "," + std::to_string(reading.b) + "," + numbers::csv(reading.left_hz, 3) +
                            "," + numbers::csv(reading.right_hz, 3) + "," + numbers::csv(reading.phase, 2) + "," +
                            (reading.phase_within >= 0 ? numbers::csv(reading.phase_within, 3) : "") + "," +
                            numbers::csv(reading.gain_db, 3) + "," + (one ? numbers::csv(reading.angle, 3) : "") + "," +
                            (reading.detuned() ? numbers::csv(reading.cents, 2) : "") + "\n";
    written(r, [&](std::FILE *file) {
        return put(file, "a,b,left_hz,right_hz,phase_deg,phase_pm_deg,gain_db,angle_deg,detune_cents\n" + row);
    });
    std::exit(0);
}

namespace {

// An interval's decimals as --listen's line gives them: two below 0.1, one from there.
int decimals_of(double pm) { return pm < 0.1 ? 2 : 1; }

// An interval with those decimals, never below its last digit, and
// rounded up, so that what is shown holds what was measured.
std::string interval(double pm, bool polish) {
    const int d = decimals_of(pm);
    const double scale = d == 2 ? 100 : 10;
    // 0.034 becomes 3.4, then 4, and is shown as 0.04; 0.25 is shown as 0.3, and 0.002 is lifted
    // to 0.01. The 1e-9 absorbs floating-point excess: 0.07 * 100 comes out just above 7 and would
    // otherwise be shown as 0.08.
    return fixed(std::ceil(std::max(pm, 1 / scale) * scale - 1e-9) / scale, d, polish);
}

// A CSV number with all the digits a double holds.
std::string full(double v) {
    if (!std::isfinite(v)) return "";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

std::string bode_table(const bode::Bode &b, bool polish) {
    std::string s;
    for (const bode::Step &step : b.steps) {
        s += fixed(step.hz, 1, polish) + " Hz: ";
        // Silence on y is tested first, so a step with both faults is named for y; bode_csv
        // chooses the same way.
        if (step.y_silent) {
            s += snapshot::say_in(polish, Say::YSilent) + "\n";
            continue;
        }
        if (step.x_lost) {
            s += snapshot::say_in(polish, Say::XLost) + "\n";
            continue;
        }
        // Each figure takes its decimals from its own interval: a gain of 1.234 dB reads +1.23 ±
        // 0.04 for an interval of 0.034, but +1.2 ± 0.3 for 0.25.
        s += "y/x " + fixed(step.gain_db, decimals_of(step.gain_pm_db), polish, true) + " dB \u00b1 " +
             interval(step.gain_pm_db, polish) + " dB, " + fixed(step.angle, decimals_of(step.angle_pm), polish, true) +
             "\u00b0 \u00b1 " + interval(step.angle_pm, polish) + "\u00b0; S/N " + fixed(step.snr_db, 0, polish) + " dB";
        // A weak step keeps its figures and only gains a remark, unlike the two cases above.
        if (step.weak) s += snapshot::say_in(polish, Say::LostInNoise);
        s += "\n";
    }
    if (b.skew.known && b.skew.linear) {
        const bode::Skew &k = b.skew;
        s += snapshot::say_in(polish, Say::CardSkew,
                              {fixed(k.delay_s * 1e6, 2, polish, true), fixed(k.delay_samples, 2, polish, true),
                               fixed(k.gain_db, 2, polish, true)}) +
             "\n";
    }
    return s;
}

std::string bode_csv(const bode::Bode &b) {
    std::string s = "frequency_hz,gain_db,gain_pm_db,phase_deg,phase_pm_deg,snr_db,note\n";
    for (const bode::Step &step : b.steps) {
        s += full(step.hz) + ",";
        // Both branches must fill the header's seven columns. An x_lost step at 1000 Hz with an
        // S/N of 12 gives "1000,,,,,12,x_lost"; a silent one leaves the S/N empty too.
        if (step.shown())
            s += full(step.gain_db) + "," + full(step.gain_pm_db) + "," + full(step.angle) + "," + full(step.angle_pm) + "," +
                 full(step.snr_db) + "," + (step.weak ? "weak" : "") + "\n";
        else
            s += std::string(",,,,") + (step.x_lost && !step.y_silent ? full(step.snr_db) : "") + "," +
                 (step.y_silent ? "y_silent" : "x_lost") + "\n";
    }
    return s;
}

}  // namespace lab
