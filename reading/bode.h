// bode.h - a circuit's response at every frequency, from one take of a
// stepped sine: the left channel before the circuit, the right after it.
//
// The reading finds the steps in any take of a stepped sine (the sweep of
// sweep_tone.h, or a generator turned by hand): stretches where a channel
// holds one tone for at least 0.3 s, wherever they start, with silence,
// noise or clicks around them (step_search.h). Each is measured as it
// passes (step_measure.h): Y/X at its tone gives the gain and the angle,
// with 95 % intervals from what the fit leaves (the measurement's own
// noise). The angles are unwrapped over the steps measured well, from the
// lowest of the best (the pass band); a weak step's angle is put nearest
// its neighbours' and moves none of them.
//
// A loopback take (both inputs fed the same signal) gives the sound card's
// own response: divided out of a take's, or fitted as one delay and one
// gain. Pure: no I/O. The take is played twice.
#ifndef BODE_H
#define BODE_H

#include <complex>
#include <string>
#include <vector>

#include "reading/listen.h"
#include "reading/step_search.h"
#include "reading/sweep_tone.h"

namespace bode {

struct Step {
    double hz = 0;
    double start = 0, seconds = 0;  // the stretch measured, in seconds from the take's start
    double gain_db = 0, gain_pm_db = 0;  // y/x, and the half-width of its 95 % interval
    double angle = 0, angle_pm = 0;      // the angle of y over x, unwrapped from step to step, degrees
    double snr_db = 0;                   // the right channel's tone over the rest of it
    bool weak = false;                   // y lost in noise (or x, or y silent): kept, with its wide interval
    bool x_lost = false;                 // found on the right channel alone: x holds no tone
    bool y_silent = false;               // the right channel holds nothing at all
    // Neither lost nor silent: its gain and angle are numbers to show.
    bool shown() const { return !x_lost && !y_silent; }
};

enum class NoBode {
    None,
    OneChannel,
    TooFewSteps,       // fewer than two steps
    TooQuiet,          // fewer than two steps, the left channel too quiet for them
    SilentRight,       // the right channel silent at every step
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

// Why the leads may be swapped, where they may.
enum class Leads { Fine, YLouder, XLost };

struct Bode {
    NoBode why = NoBode::None;
    long rate = 0;
    std::vector<Step> steps;  // by time, as they were played
    double left_hz = 0, right_hz = 0;     // for NotSameFrequency, and a step beyond the loopback
    double loop_low = 0, loop_high = 0;   // the loopback's frequencies, for OutsideLoopback
    double loudest_left = 0;              // the left channel's loudest block's RMS, for TooQuiet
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

// Whether the leads look swapped: y louder than x by over 20 dB at most
// steps shown, or x lost at a step where y is not.
Leads leads_of(const Bode &b);

// Why there is no reading, in words.
std::string no_bode_text(const Bode &b, bool polish);

}  // namespace bode

#endif
