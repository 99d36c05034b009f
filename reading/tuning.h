// tuning.h - one signal read against a reference tone: a voice, an
// instrument or a tuning fork from one microphone, against a frequency or a
// note, as if the reference were the figure's other channel.
//
// The take's tone is found by its fundamental: the loudest blocks' summed
// spectrum (as the figure's reading surveys it) names the lowest strong
// peak of which every other strong peak is a harmonic; strong peaks that are
// not are a chord. The take, band-passed about that fundamental so that no
// harmonic stands in for it, is then read as a figure's x against the
// reference's own samples as its y (listen.h): the ratio take : reference,
// and how far the pair is from it. The take and the reference share no
// start, so no phase is named. The fundamental's frequency frame by frame
// gives its vibrato. Pure: no I/O.
#ifndef TUNING_H
#define TUNING_H

#include <string>

#include "reading/listen.h"

namespace tuning {

constexpr double kLowestHz = 20, kHighestHz = 20000;  // the references a user may name

// A reference as a user names it: a frequency in Hz ("220", "261.63") or a
// note in equal temperament with A4 = 440 Hz ("A3", "C#4", "Bb2", octaves 0
// to 9); false for anything else or beyond kLowestHz to kHighestHz.
bool reference_hz(const std::string &text, double *hz);

enum class NoTuning {
    None,
    Silent,     // nothing at all
    NoTone,     // only noise
    Chord,      // two tones at once that are not one voice's harmonics
    NoRatio,    // no take : reference the reading names
    TooShort,
    Unread,     // the take could not be played through
};

struct Tuning {
    NoTuning why = NoTuning::None;
    int a = 0, b = 0;           // take : reference
    double hz = 0;              // the take's tone, its mean
    double reference_hz = 0;
    double cents = 0;           // the take over exactly a/b of the reference: positive is sharp
    double turn_seconds = 0;    // the time the figure of the two takes to turn once; 0 when in tune
    double vibrato_cents = 0;   // half the width of the tone's vibrato; 0 where under kLeastVibrato
    Reading reading;            // the figure's reading behind it, for a refusal's words
    bool ok() const { return why == NoTuning::None; }
    bool in_tune() const { return ok() && cents < 0.05 && cents > -0.05; }
};

constexpr double kLeastVibrato = 5;  // cents: a narrower vibrato is not named

// The tone of channel (0 or 1; 0 of a mono take) of a take read against reference_hz.
Tuning read(long rate, int channels, int channel, const Take &take, double reference_hz);

// "3:2 kwinta; 8,0 centa za wysoko; obrót co 2,10 s; ton 331,5 Hz", or in
// English "3:2 perfect fifth; 8.0 cents sharp; turns every 2.10 s; the
// tone 331.5 Hz"; "w stroju" / "in tune" within 0.05 cent; then the
// vibrato where there is one: "; wibrato ±30,0 centów" / "; vibrato ±30.0 cents".
std::string tuning_text(const Tuning &t, bool polish);
// Why there is no reading, in words.
std::string no_tuning_text(const Tuning &t, bool polish);

}  // namespace tuning

#endif
