// step_search.h - where a take of a stepped sine holds its steps, and the
// stretch of each that is measured.
//
// Each channel is searched in blocks of a power of two samples (at least
// kBlockSeconds), half overlapping, for one held tone. The left channel
// (x, before the circuit) finds the steps; where it holds no tone, the
// right one is searched too, so that a step whose x is lost (the leads
// swapped on a notch) is still found. A step is a run of blocks holding one
// tone for at least kLeastStep seconds. Its stretch starts after the first
// block that holds it and, where the tone rose out of quiet, at least
// kSettle after that rise, for the circuit to settle; it ends where its
// last block starts. Pure: no I/O.
#ifndef STEP_SEARCH_H
#define STEP_SEARCH_H

#include <cstddef>
#include <memory>
#include <vector>

namespace bode {

constexpr double kLeastStep = 0.3;  // a step holds its tone at least this long, in seconds
constexpr double kSettle = 0.04;    // a tone that rises out of quiet settles this long, at least
constexpr double kBlockSeconds = 0.05;  // the search's blocks: at least this long, half overlapping
constexpr double kSilent = 1e-4;        // a stretch's RMS below this (-80 dBFS) holds nothing
constexpr double kTonal = 0.5;          // a tone holds at least this share of its block's energy

// A step found: its tone, the stretch to measure in frames of the take
// [from, to), and the channel whose tone found it (1: the right, x lost).
struct Found {
    double hz = 0;
    long long from = 0, to = 0;
    int channel = 0;
};

struct Searched {
    std::vector<Found> steps;  // by time
    double loudest_left = 0;   // the left channel's loudest block's RMS
};

class StepSearch {
public:
    StepSearch(long rate, int channels);
    ~StepSearch();
    StepSearch(const StepSearch &) = delete;
    StepSearch &operator=(const StepSearch &) = delete;
    // The take's frames in order, interleaved.
    void add(const float *frames, std::size_t count);
    // The steps, once the whole take has been added.
    Searched result() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace bode

#endif
