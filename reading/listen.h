// listen.h - a figure read from two real signals: the inverse of the sample
// function. Left is x, right is y; from the two tones it reads the ratio of
// their frequencies as a : b (coprime, each 1 to 10), the phase that the
// program's curve needs to draw the heard curve, and how far the pair is
// from exact (the detune in cents, and the time the figure takes to turn
// back to the same shape).
//
// It assumes no base frequency, and no clean take: a recording that starts
// before its tones and stops after them, fades, hum, DC and harmonics read
// as the tones alone. The take is played more than once:
// - the survey: the spectrum of each channel's loudest blocks (Eigen's FFT,
//   which builds natively and with Emscripten) finds its tone where it
//   sounds, with silence and noise left out;
// - the measure: Hann-windowed frames of eight periods of the lower tone,
//   half overlapping, each give each tone's phase and energy there. Only the
//   frames where both tones sound (within 30 dB of their loudest frame) fit
//   each tone's phase line, weighted by the tone's energy, so that a quiet or
//   noisy frame cannot move it; the line gives the exact frequency and the
//   phase. Where frames were left out or uneven and the survey was far
//   enough off for it to matter, they are measured once more at the line's
//   frequency.
// Memory is a few blocks and a few numbers a frame, not the samples. Pure: no I/O.
#ifndef LISTEN_H
#define LISTEN_H

#include <complex>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class NoReading {
    None,
    OneChannel,
    SilentLeft,
    SilentRight,
    NoToneLeft,
    NoToneRight,
    NotTogether,     // each channel has a tone, but never both at once
    NoRatio,         // no a : b near enough, or two as near
    RatioBeyondTen,  // the larger frequency over ten times the smaller
    TooShort,
    Unread,          // the take could not be played through
    OutsideCard,     // 1:1 at a frequency the card's loopback does not reach
    TooLow,          // a tone below 2 Hz
};

struct Reading {
    NoReading why = NoReading::None;  // None: a reading
    int a = 0, b = 0, fi_st = 0;      // the state that draws the heard curve
    double left_hz = 0, right_hz = 0;
    double phi = 0;           // the phase as measured, in degrees, before it is chosen among equals and rounded
    double cents = 0;         // the left tone's distance from exactly a/b of the right
    int next_a = 0, next_b = 0;  // the next nearest a : b (for a refusal), and its distance
    double next_cents = 0;
    double turn_seconds = 0;  // 1 / |b f_left - a f_right|, the time of one turn; 0 when exact
    // The lab's numbers, where measured is true: the phase, in degrees, of
    // those that draw the same curve the one nearest fi_st (within half a
    // degree of it: -0.3 by 0, not 359.7); the half-width of its 95 %
    // interval from the measurement's own noise (-1 where too few frames
    // tell it); the right tone's amplitude over the left's in dB; and for
    // 1:1, the angle of y over x, -180 to 180 degrees: negative when y
    // lags, as through a low-pass. (The phase cannot tell +phi from -phi:
    // the figure is the same.)
    double phase = 0, phase_within = -1, gain_db = 0, angle = 0;
    bool measured = false;
    bool ok() const { return why == NoReading::None; }
    bool detuned() const { return ok() && (cents >= 0.1 || cents <= -0.1); }
};

// The whole phases from 0 to 359 whose curve for a : b is the one phase's,
// in order, phase among them: time shifted by a period of y, or run
// backwards, the figure is the same, and no reading or pupil can tell
// them apart.
std::vector<int> same_figure_phases(int a, int b, int phase);

// Why there is no reading, in words (Polish, or English).
std::string no_reading_text(const Reading &r, bool polish);

// The reading as the snapshot tool prints it and the page shows it:
// "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,2° ± 0,1°; y/x −3,0 dB;
// odstrojenie +5,0 centa; obrót co 0,40 s" (for 1:1 the angle follows the
// gain: "y/x −3,0 dB, −45,0°"). In English (polish false): "...; 3:2
// perfect fifth; phase 37.2° ± 0.1°; y/x −3.0 dB; detuned +5.0 cents;
// turns every 0.40 s".
std::string reading_text(const Reading &r, bool polish = true);
// The lab's part of it alone: "; faza 37,2° ± 0,1°; y/x −3,0 dB".
std::string lab_text(const Reading &r, bool polish = true);

// A take that can be played from its first frame as often as asked: each
// call hands every frame to block, interleaved, channels samples a frame
// (left and right first), in order, and says whether it was read whole.
using Block = std::function<void(const float *frames, std::size_t count)>;
using Take = std::function<bool(const Block &block)>;

// A sound card's own skew between its inputs, as a loopback take tells it:
// the right channel's response over the left's at hz (false beyond the
// frequencies it was measured at), and the same as one delay and one gain.
// A reading divides it out of the right tone: for 1:1 by the response at
// the tone's frequency; for other ratios by the delay and the gain, which
// apply to the right tone at its own frequency.
struct Card {
    std::function<bool(double hz, std::complex<double> *h)> at;
    double delay_s = 0, gain_db = 0;
};

// The reading of a take: a detuned pair's phase at the first sample, or
// with newest at the last one (live input); a pair that names no detune,
// its phase where both tones sound. A take that fails to play is
// NoReading::Unread.
Reading listen(long rate, int channels, const Take &take, bool newest = false, const Card *card = nullptr);
// The same of frames in memory.
Reading listen(const float *frames, std::size_t count, long rate, int channels, bool newest = false);
// A two-channel take of frames frames whose tones are known to lie near hz
// (a caller that made one of them, or surveyed it, knows): measured and
// named as listen() does, without the survey, and with no phase read
// (a, b, left_hz, right_hz, cents and turn_seconds, or why there are none).
Reading listen_near(long rate, const Take &take, long long frames, const double hz[2]);

#endif
