// step_measure.cpp - a step's frames, its fit, and its right channel's S/N.
#include "reading/step_measure.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>

#include "reading/step_search.h"
#include "reading/tone_frames.h"

namespace bode {

namespace {

constexpr double kCycles = 8;     // a frame holds this many periods of the tone
constexpr int kFewestFrames = 7;  // and a step at least this many frames
constexpr int kMostFrames = 4096;  // a long step's frames are made longer rather than more
constexpr std::size_t kMostChunks = 8192;  // the channels' sums at the tone, chunk by chunk: at most this many
constexpr double kMostSnr = 120;
constexpr double kOwnTone = 3;  // a right channel this far (dB) over the rest at the left's tone holds no other

// sum of e^{i theta n} for n from 0 to count - 1.
std::complex<double> geometric(double theta, long long count) {
    const double n = static_cast<double>(count), half = std::sin(theta / 2);
    if (std::fabs(half) < 1e-12) return n;
    return std::polar(std::sin(n * theta / 2) / half, theta * (n - 1) / 2);
}

}  // namespace

StepMeasure::StepMeasure(long rate, double hz, long long length, int reference)
    : rate_(rate), omega_(2 * kPi * hz / static_cast<double>(rate)), reference_(reference) {
    const double n = static_cast<double>(length), period = static_cast<double>(rate) / hz;
    const double most = std::max(kCycles * period, 2 * n / (kMostFrames + 1));
    len_ = std::max(4, static_cast<int>(std::min(most, 2 * n / (kFewestFrames + 1))) / 2 * 2);
    hop_ = len_ / 2;
    window_ = tones::hann_window(static_cast<std::size_t>(len_));
    turn_ = std::polar(1.0, -omega_);
    std::size_t size = 1024;
    while (static_cast<double>(size * 2) <= n && static_cast<double>(size) < kBlockSeconds * static_cast<double>(rate)) size *= 2;
    middle_size_ = static_cast<double>(size) <= n ? size : 0;
    middle_from_ = (length - static_cast<long long>(middle_size_)) / 2;
    middle_.reserve(middle_size_);
}

void StepMeasure::add(const float *frames, std::size_t count, std::size_t width) {
    const double *window = window_.data();
    for (std::size_t i = 0; i < count; ++i, ++at_) {
        const double x = frames[i * width], y = frames[i * width + 1];
        sum_[0] += x, sum_[1] += y, squares_[0] += x * x, squares_[1] += y * y;
        chunk_[0] += x * phasor_, chunk_[1] += y * phasor_;
        if (++in_chunk_ == chunk_length_) {
            chunks_.push_back({chunk_[0], chunk_[1]}), chunk_[0] = chunk_[1] = 0, in_chunk_ = 0;
            if (chunks_.size() == kMostChunks) {  // pairs merged: their sums add
                for (std::size_t m = 0; m < kMostChunks / 2; ++m)
                    chunks_[m] = {chunks_[2 * m][0] + chunks_[2 * m + 1][0], chunks_[2 * m][1] + chunks_[2 * m + 1][1]};
                chunks_.resize(kMostChunks / 2);
                chunk_length_ *= 2;
            }
        }
        if (at_ >= middle_from_ && middle_.size() < middle_size_) middle_.push_back(y);
        const double w1 = window[in_hop_], w0 = hops_ > 0 ? window[in_hop_ + hop_] : 0;
        new_.x += w1 * x * phasor_, new_.y += w1 * y * phasor_, new_.w += w1 * phasor_;
        old_.x += w0 * x * phasor_, old_.y += w0 * y * phasor_, old_.w += w0 * phasor_;
        phasor_ *= turn_;
        if (++in_hop_ == hop_) {
            phasor_ /= std::abs(phasor_);  // its length kept at 1
            if (hops_ > 0) frames_.push_back(old_);  // the old frame ends here
            old_ = new_, new_ = Sums{};
            in_hop_ = 0, ++hops_;
        }
    }
}

Measured StepMeasure::result() const {
    Measured out;
    out.hz = omega_ * static_cast<double>(rate_) / (2 * kPi);
    if (at_ < 2) return out;
    const double n = static_cast<double>(at_), mean[2] = {sum_[0] / n, sum_[1] / n};
    out.right_rms = std::sqrt(std::max(0.0, squares_[1] / n - mean[1] * mean[1]));
    // The frames with each channel's mean taken out.
    std::vector<std::complex<double>> x, y;
    for (const Sums &s : frames_) x.push_back(s.x - mean[0] * s.w), y.push_back(s.y - mean[1] * s.w);
    // The reference tone's mean advance a hop refines its frequency. (Y/X
    // needs no second measure at it: both channels are taken at the same one.)
    const std::vector<std::complex<double>> &ref = reference_ == 0 ? x : y;
    std::complex<double> steps = 0;
    for (std::size_t k = 1; k < ref.size(); ++k) steps += ref[k] * std::conj(ref[k - 1]);
    // Of that and the search's, the one whose sine leaves less of the
    // reference: in short frames of a low tone the advance is a little off.
    double omega = omega_;
    if (std::abs(steps) > 0) {
        const double refined = omega_ + std::arg(steps) / hop_;
        if (tone_to_rest(reference_, refined) >= tone_to_rest(reference_, omega_)) omega = refined;
    }
    out.hz = omega * static_cast<double>(rate_) / (2 * kPi);
    out.frames = static_cast<int>(x.size());
    // Y/X through the origin over the frames, and what it leaves.
    std::complex<double> xy = 0;
    double xx = 0;
    for (std::size_t k = 0; k < x.size(); ++k) xy += y[k] * std::conj(x[k]), xx += std::norm(x[k]);
    if (xx <= 0 || x.size() < 3) return out;
    out.h = xy / xx;
    double left = 0;
    for (std::size_t k = 0; k < x.size(); ++k) left += std::norm(y[k] - out.h * x[k]);
    // Half-overlapping frames share a sixth of their noise: a third more.
    const double variance = left / static_cast<double>(x.size() - 1) / xx * (1 + 2.0 / 6);
    out.h_sd = std::sqrt(variance / 2);
    out.snr_db = tone_to_rest(1, omega);

    // A right channel mostly the left's tone holds no other.
    if (out.snr_db < kOwnTone) out.other_hz = other_right_tone(out.hz);
    return out;
}

// Channel c's tone at omega against the rest of it, in dB: a sine and a
// constant fitted to its samples by least squares, and what that leaves.
// (The stretch's mean is no constant to take off first: a part period of
// the tone moves it.) Its sums at omega come from the chunks', taken at the
// frequency first given, each turned by the difference at its centre; the
// sine's own sums in closed form.
double StepMeasure::tone_to_rest(int c, double omega) const {
    const double d = omega - omega_;
    std::complex<double> at = 0;
    for (std::size_t m = 0; m < chunks_.size(); ++m)
        at += chunks_[m][c] * std::polar(1.0, -d * (static_cast<double>(m * chunk_length_) + static_cast<double>(chunk_length_ - 1) / 2));
    const long long rest = in_chunk_;
    if (rest) at += chunk_[c] * std::polar(1.0, -d * (static_cast<double>(at_ - rest) + static_cast<double>(rest - 1) / 2));
    const std::complex<double> g1 = geometric(omega, at_), g2 = geometric(2 * omega, at_);
    const double n = static_cast<double>(at_);
    const double c1 = g1.real(), s1 = g1.imag(), cc = n / 2 + g2.real() / 2, ss = n / 2 - g2.real() / 2, cs = g2.imag() / 2;
    Eigen::Matrix3d m;
    m << cc, cs, c1, cs, ss, s1, c1, s1, n;
    const Eigen::Vector3d v(at.real(), -at.imag(), sum_[c]), fit = m.ldlt().solve(v);
    const double constant = fit(2) * v(2), tone = fit(0) * v(0) + fit(1) * v(1), left = squares_[c] - constant - tone;
    if (!(tone > 0)) return -kMostSnr;
    return left <= tone * std::pow(10.0, -kMostSnr / 10) ? kMostSnr : 10 * std::log10(tone / left);
}

// The right channel's own loudest tone in the middle of the stretch, where
// it holds one two bins or more from hz (and 3 % from it): 0 where it holds none.
double StepMeasure::other_right_tone(double hz) const {
    const std::size_t size = middle_.size();
    if (size < 1024 || size != middle_size_) return 0;
    const std::vector<double> w = tones::hann_window(size);
    std::vector<double> in(size);
    double mean = 0;
    for (double v : middle_) mean += v;
    mean /= static_cast<double>(size);
    double energy = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double v = middle_[i] - mean;
        in[i] = v * w[i], energy += v * v;
    }
    if (std::sqrt(energy / static_cast<double>(size)) < kSilent) return 0;
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> out;
    fft.fwd(out, in);
    const tones::Loudest l = tones::loudest_bin(out, size / 2 + 1, 2);
    const double bin = static_cast<double>(rate_) / static_cast<double>(size), right = static_cast<double>(l.bin) * bin;
    const bool apart = std::fabs(right - hz) > std::max(2 * bin, 0.03 * hz);
    return l.share >= kTonal && apart ? right : 0;
}

}  // namespace bode
