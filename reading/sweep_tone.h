// sweep_tone.h - the stepped sine to play through a circuit: a sine held at
// each of its frequencies in turn, log spaced, the phase running on from
// step to step so that the circuit is not struck; and the bounds within
// which its reading reads every step back. Pure: no I/O.
#ifndef SWEEP_TONE_H
#define SWEEP_TONE_H

#include <cstddef>
#include <string>

namespace bode {

constexpr long kSweepRate = 48000;
constexpr int kFewestSteps = 2, kMostSteps = 200;
constexpr double kLowestHz = 20;      // the lowest step, and the top one's share of the rate
constexpr double kHighestShare = 0.45;
constexpr double kStepsApart = 0.01;  // neighbouring steps at least this share apart
constexpr double kLeastGapHz = 2.5;   // and this far, more than the search tells apart at any rate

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

}  // namespace bode

#endif
