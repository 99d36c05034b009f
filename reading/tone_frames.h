// tone_frames.h - a tone's complex amplitude frame by frame: Hann-windowed
// frames, half overlapping, each tone taken at its own frequency. The
// reading of a figure and the reading of a sweep both fit their numbers
// to these frames. Pure: no I/O.
#ifndef TONE_FRAMES_H
#define TONE_FRAMES_H

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "reading/pi.h"

namespace tones {

using ::kPi;

// Student's t for a two-sided 95 % interval with nu degrees of freedom
// (Cornish-Fisher's expansion about the normal's 1.96: within 0.1 % from 3 on).
double t975(int nu);

// A Hann window of n samples, symmetric about (n - 1) / 2.
std::vector<double> hann_window(std::size_t n);

// An angle in radians brought within -pi to pi.
double wrap(double ph);

// A power spectrum's peak at bin k, to a part of a bin: the top of the
// parabola through the logarithms of it and its neighbours (k itself where
// they curve no way, and no more than half a bin from it).
double peak_bin(double left, double at, double right, std::size_t k);

// A real block's spectrum (its first half bins) searched from bin from on
// for its loudest bin, the mean's bin 0 aside: that bin, and the share of
// the spectrum's energy that it and its two neighbours each side hold.
struct Loudest {
    std::size_t bin;
    double share;
};
Loudest loudest_bin(const std::vector<std::complex<double>> &spectrum, std::size_t half, std::size_t from);

// One frame: each tone's complex amplitude at its centre, and the frame's
// energy in all.
struct Frame {
    std::complex<double> z[2];
    double energy[2];
};

// The measure: the frames of length samples every hop, each tone taken at
// its frequency (omega, radians a sample) with its channel's mean off.
class Measure {
public:
    Measure(int channels, const double omega[2], const double mean[2], int length)
        : channels_(channels), hop_(length / 2), window_(hann_window(static_cast<std::size_t>(length))) {
        for (double w : window_) sum_ += w, sum2_ += w * w;
        for (int c = 0; c < 2; ++c) turn_[2 * c] = std::cos(omega[c]), turn_[2 * c + 1] = -std::sin(omega[c]), mean_[c] = mean[c];
    }
    void add(const float *frames, std::size_t count) {
        const std::size_t width = static_cast<std::size_t>(channels_);
        const double *window = window_.data();
        // The state in plain locals, so that it stays in registers: the
        // frame that started in this hop (new), and the one before (old).
        Sums fresh = new_, older = old_;
        double re0 = at_[0], im0 = at_[1], re1 = at_[2], im1 = at_[3];
        const double tr0 = turn_[0], ti0 = turn_[1], tr1 = turn_[2], ti1 = turn_[3], m0 = mean_[0], m1 = mean_[1];
        for (std::size_t i = 0; i < count; ++i) {
            if (in_hop_ == 0 && hops_ > 0) older = fresh, fresh = Sums{};
            const double w1 = window[in_hop_], w0 = hops_ > 0 ? window[in_hop_ + hop_] : 0;
            const double x = frames[i * width] - m0, y = frames[i * width + 1] - m1;
            const double x1 = w1 * x, x0 = w0 * x, y1 = w1 * y, y0 = w0 * y;
            fresh.r0 += x1 * re0, fresh.i0 += x1 * im0, fresh.e0 += x1 * x1;
            fresh.r1 += y1 * re1, fresh.i1 += y1 * im1, fresh.e1 += y1 * y1;
            older.r0 += x0 * re0, older.i0 += x0 * im0, older.e0 += x0 * x0;
            older.r1 += y0 * re1, older.i1 += y0 * im1, older.e1 += y0 * y0;
            // e^{-i omega n}, turned a sample, its length kept at 1.
            double a0 = re0 * tr0 - im0 * ti0, b0 = re0 * ti0 + im0 * tr0;
            double a1 = re1 * tr1 - im1 * ti1, b1 = re1 * ti1 + im1 * tr1;
            if (in_hop_ == 0) {
                const double n0 = 1 / std::sqrt(a0 * a0 + b0 * b0), n1 = 1 / std::sqrt(a1 * a1 + b1 * b1);
                a0 *= n0, b0 *= n0, a1 *= n1, b1 *= n1;
            }
            re0 = a0, im0 = b0, re1 = a1, im1 = b1;
            if (++in_hop_ == hop_) {
                if (hops_ > 0) frames_.push_back(Frame{{{older.r0, older.i0}, {older.r1, older.i1}}, {older.e0, older.e1}});  // the old frame ends here
                in_hop_ = 0, ++hops_;
            }
        }
        new_ = fresh, old_ = older;
        at_[0] = re0, at_[1] = im0, at_[2] = re1, at_[3] = im1;
    }
    const std::vector<Frame> &frames() const { return frames_; }
    int hop() const { return hop_; }
    // The window's sum, and the sum of its squares.
    double sum() const { return sum_; }
    double sum_of_squares() const { return sum2_; }

private:
    int channels_, hop_;
    std::vector<double> window_;
    double sum_ = 0, sum2_ = 0;
    struct Sums {
        double r0 = 0, i0 = 0, e0 = 0, r1 = 0, i1 = 0, e1 = 0;  // left, right: the tone's sum, and the energy
    };
    double turn_[4], at_[4] = {1, 0, 1, 0};  // e^{-i omega} and e^{-i omega n}, left and right
    double mean_[2];
    Sums new_, old_;
    long long hops_ = 0;  // the frame that starts in this hop
    int in_hop_ = 0;       // how far into it
    std::vector<Frame> frames_;
};

}  // namespace tones

#endif
