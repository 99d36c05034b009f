// step_measure.h - one step's response, Y/X, from its stretch as it passes,
// in memory that does not grow with the stretch's length.
//
// Both channels are taken in Hann-windowed frames, half overlapping, of
// about eight periods of the step's tone (longer where that would make more
// than kMostFrames of them). Each frame's sums are kept without the
// channel's mean, which is known only at the end, and the mean's share is
// taken out then. The reference channel's phase advance from frame to frame
// refines the tone's frequency (where its sine then leaves less); Y/X is fitted through the origin over the
// frames, and what the fit leaves gives its spread. The right channel's
// tone against the rest of it is a sine and a constant fitted by least
// squares to all of its samples at the refined frequency, from sums kept in
// short chunks (at most 8192 of them: longer ones for a longer stretch).
// Pure: no I/O.
#ifndef STEP_MEASURE_H
#define STEP_MEASURE_H

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

namespace bode {

// What a step's stretch gives.
struct Measured {
    std::complex<double> h;                // Y/X
    double hz = 0, h_sd = 0, snr_db = 0;   // h_sd: the standard deviation of each part of h
    double right_rms = 0;                  // the right channel's RMS, its mean off
    double other_hz = 0;                   // the right channel's own tone, two bins or more from hz; else 0
    int frames = 0;
};

class StepMeasure {
public:
    // A stretch of length frames at about hz, its frequency refined from
    // channel reference (0 the left, 1 the right).
    StepMeasure(long rate, double hz, long long length, int reference);
    // The stretch's next frames, interleaved, width samples a frame.
    void add(const float *frames, std::size_t count, std::size_t width);
    Measured result() const;

private:
    struct Sums {
        std::complex<double> x, y, w;  // each channel's windowed tone, and the window's own at the tone
    };
    double tone_to_rest(int channel, double omega) const;
    double other_right_tone(double hz) const;

    long rate_;
    double omega_;
    long long at_ = 0;
    int reference_;
    int len_, hop_;
    std::vector<double> window_;
    std::complex<double> turn_, phasor_ = 1;  // e^{-i omega}, and e^{-i omega n}
    Sums new_, old_;
    int in_hop_ = 0;
    long long hops_ = 0;
    std::vector<Sums> frames_;
    double sum_[2] = {0, 0}, squares_[2] = {0, 0};  // each channel's samples, and their squares
    std::complex<double> chunk_[2];
    long long chunk_length_ = 256, in_chunk_ = 0;  // samples a chunk (doubled as they pass kMostChunks), and in this one
    std::vector<std::array<std::complex<double>, 2>> chunks_;  // both channels at omega, chunk by chunk
    long long middle_from_;
    std::size_t middle_size_;
    std::vector<double> middle_;  // the right channel in the middle of the stretch
};

}  // namespace bode

#endif
