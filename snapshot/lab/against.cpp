// against.cpp - a take's tone against a reference, from the command line.
#include "snapshot/lab/against.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snapshot/lab/lab.h"
#include "writers/output.h"
#include "reading/tuning.h"
#include "writers/wav.h"
#include "writers/words.h"

namespace against {
namespace {

using snapshot::Say;
using snapshot::say;

// A listen of "-" is standard input, so it is named in words instead of by the dash. The process
// ends here with status 1, so callers go on without a return.
[[noreturn]] void fail(const snapshot::Request &r, const std::string &why) {
    std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", std::strcmp(r.listen, "-") ? r.listen : say(Say::Stdin).c_str(), why.c_str());
    std::exit(1);
}

// A number with all the digits a double holds, for CSV.
std::string full(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// One header line and one row. turn_s stays empty when the take is in tune and vibrato_cents when
// none is named, so that neither shows as a measured 0.
void write_csv(const snapshot::Request &r, const tuning::Tuning &t) {
    snapshot::Output out(r.out_path);
    std::FILE *file = out.open();
    const std::string text = "a,b,tone_hz,reference_hz,detune_cents,turn_s,vibrato_cents\n" + std::to_string(t.a) + "," +
                             std::to_string(t.b) + "," + full(t.hz) + "," + full(t.reference_hz) + "," + full(t.cents) + "," +
                             (t.in_tune() ? "" : full(t.turn_seconds)) + "," + (t.vibrato_cents > 0 ? full(t.vibrato_cents) : "") + "\n";
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) out.fail(errno);
    int err = 0;
    if (!out.close(&err)) out.fail(err);
}

}  // namespace

void read_against(const snapshot::Request &r) {
    std::string missing;
    if (!wav::available(&missing)) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", say(Say::CannotReadSound, {missing}).c_str());
        std::exit(1);
    }
    wav::SoundFile sound;
    std::string why;
    if (!sound.open(r.listen, r.lang_pl, &why)) fail(r, why);
    // A negative channel means that none was chosen, and the first is read.
    const int channel = r.channel < 0 ? 0 : r.channel;
    // This must come before the reading: tuning::read brings a channel too high down to the last,
    // so channel 1 of a mono take would quietly be read as channel 0.
    if (channel >= sound.channels()) fail(r, say(Say::NoRightChannel));
    const tuning::Tuning t = tuning::read(
        sound.rate(), sound.channels(), channel, [&](const Block &block) { return sound.play(block, &why); }, r.against_hz);
    // The play callback leaves its reason in why, so an unread take is reported with that and not
    // with no_tuning_text's general words.
    if (t.why == tuning::NoTuning::Unread) fail(r, why);
    if (!t.ok()) fail(r, tuning::no_tuning_text(t, r.lang_pl));
    if (r.lab == snapshot::Lab::Csv) {
        write_csv(r, t);
        std::exit(0);
    }
    std::printf("%s\n", tuning::tuning_text(t, r.lang_pl).c_str());
    snapshot::exit_printed();
}

}  // namespace against
