// bode.h - a circuit's response at every frequency, from one take of a
// stepped sine: the left channel before the circuit, the right after it.
//
// The sweep to play is a sine held at each of its frequencies in turn, log
// spaced, the phase running on from step to step so that the circuit is not
// struck. Its reading finds the steps in any take of a stepped sine (this
// sweep, or a generator turned by hand): stretches where the left channel
// holds one tone for at least 0.3 s, wherever they start, with silence,
// noise or clicks around them. The start of each, while the circuit
// settles, is left out; the rest is measured in the frames of
// tone_frames.h, both channels at the left tone's frequency, and their
// ratio Y/X fitted over the frames gives the gain and the angle, with 95 %
// intervals from what the fit leaves (the measurement's own noise).
//
// A loopback take (both inputs fed the same signal) gives the sound card's
// own response: divided out of a take's, or fitted as one delay and one
// gain. Pure: no I/O. The take is played twice.
#ifndef BODE_H
#define BODE_H

#include <complex>
#include <string>
#include <vector>

#include "listen.h"

namespace bode {

constexpr long kSweepRate = 48000;
constexpr double kLeastStep = 0.3;  // a step holds its tone at least this long, in seconds
constexpr int kFewestSteps = 2, kMostSteps = 200;
constexpr double kLowestHz = 1;

// The sweep: steps tones from low_hz to high_hz, log spaced, each
// step_seconds long, at half scale on both channels.
struct Sweep {
    double low_hz = 100, high_hz = 10000;
    int steps = 21;
    double step_seconds = 0.5;
    long rate = kSweepRate;
};

// Empty when the sweep is within its bounds; otherwise why not, in Polish or English.
std::string sweep_bounds_error(const Sweep &s, bool polish);
// Step k's frequency: low (high / low)^(k / (steps - 1)).
double step_hz(const Sweep &s, int k);
// The frames of the whole sweep.
long long sweep_frames(const Sweep &s);

// The sweep's samples in order, interleaved left and right, as many as asked
// at a time; each step's tone starts where the last one's phase stood.
class SweepTone {
public:
    explicit SweepTone(const Sweep &s) : sweep_(s) {}
    // Up to count frames; how many were given (0 at the end).
    std::size_t next(float *frames, std::size_t count);

private:
    Sweep sweep_;
    int step_ = 0;
    long long at_ = 0, step_end_ = -1;  // frames: the sweep's, and where this step ends
    long long in_step_ = 0;
    double start_phase_ = 0, omega_ = 0;
};

struct Step {
    double hz = 0;
    double start = 0, seconds = 0;  // the stretch measured, in seconds from the take's start
    double gain_db = 0, gain_pm_db = 0;  // y/x, and the half-width of its 95 % interval
    double angle = 0, angle_pm = 0;      // the angle of y over x, unwrapped from step to step, degrees
    double snr_db = 0;                   // the right channel's tone over the rest of it
    bool weak = false;                   // y lost in noise: kept, with its wide interval
    std::complex<double> response;       // Y/X as measured
};

enum class NoBode {
    None,
    OneChannel,
    TooFewSteps,       // fewer than two steps
    NotSameFrequency,  // at a step the right channel holds a tone of its own
    OutsideLoopback,   // a step beyond the loopback's frequencies
    Unread,            // the take could not be played through
};

// The card's skew: how late the right channel is against the left, and how
// much weaker, fitted over the steps as one delay and one gain.
struct Skew {
    double delay_s = 0, delay_samples = 0, gain_db = 0;
    bool known = false;   // fewer than two steps that are not weak tell nothing
    bool linear = false;  // every step within 2 degrees and 0.5 dB of them, as a loopback's are
};

struct Bode {
    NoBode why = NoBode::None;
    long rate = 0;
    std::vector<Step> steps;  // by time, as they were played
    double left_hz = 0, right_hz = 0;     // for NotSameFrequency, and a step beyond the loopback
    double loop_low = 0, loop_high = 0;   // the loopback's frequencies, for OutsideLoopback
    Skew skew;
    bool ok() const { return why == NoBode::None; }
};

// The reading of a take of a stepped sine.
Bode read(long rate, int channels, const Take &take);
Bode read(const float *frames, std::size_t count, long rate, int channels);

// The take's steps with the loopback's response divided out: Y/X over the
// loopback's, interpolated in log frequency between its steps; each
// interval from both. A step beyond the loopback's frequencies is refused.
Bode corrected(const Bode &take, const Bode &loop);

// The loopback's response at hz, interpolated; false beyond its steps.
bool response_at(const Bode &loop, double hz, std::complex<double> *h);

// The card a loopback names, for a single reading.
Card card_of(const Bode &loop);

// Why there is no reading, in words.
std::string no_bode_text(const Bode &b, bool polish);

}  // namespace bode

#endif
