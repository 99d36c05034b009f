// listen.cpp - reading a figure from two signals.
#include "reading/listen.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#include "reading/interval.h"
#include "reading/numbers.h"
#include "reading/tone_frames.h"
#include "reading/texts.h"

namespace {

using tones::Frame;
using tones::hann_window;
using tones::Measure;
using tones::t975;

constexpr double kSurveySeconds = 0.15;  // the survey's blocks: at least this long
constexpr double kLowSurveySeconds = 2.5;  // and for a tone in their first bins: five periods of the lowest
constexpr double kLowestHz = 2;            // the lowest tone read
constexpr double kSilent = 1e-4;        // a loudest block's RMS below this (-80 dBFS) is silence
constexpr double kLoud = 1e-3;          // a frame's tone within 30 dB of its loudest frame's sounds
constexpr double kToneShare = 0.3;      // less of the sounding frames' energy at the tone than this is noise
constexpr double kMaxCents = 50;        // farther than this from every a : b is no ratio of them
constexpr double kClearly = 2.0 / 3;    // the nearest a : b must be at most this share of the next's cents
constexpr double kCycles = 8;           // a frame holds this many periods of the lower tone
constexpr double kLeastFrame = 0.02;    // and at least this many seconds
constexpr double kFarEnough = 1e-4;     // an uneven frame's phase error, in radians, worth a second measure

using tones::wrap;

double degrees_360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360 : d;
}

// Degrees from -180 (out) to 180 (in).
double degrees_180(double d) {
    d = degrees_360(d);
    return d > 180 ? d - 360 : d;
}


// The phase of the program's curve that draws the curve with phase phi (in
// degrees) for a : b: of all those that draw it (phi + 360 k / b, time
// shifted by a period of y, and 180 (1 - a (2m + 1) / b) - phi, time run
// backwards), the least within 0.1 degree of a whole one, rounded; where
// none is, the one nearest a whole degree (the least of equals), rounded.
int program_phase(double phi, int a, int b) {
    std::vector<double> all;
    for (int k = 0; k < b; ++k) {
        all.push_back(degrees_360(phi + 360.0 * k / b));
        all.push_back(degrees_360(180.0 - 180.0 * a / b - phi + 360.0 * k / b));
    }
    int least = -1;
    for (double v : all) {
        const double whole = std::round(v);
        if (std::fabs(v - whole) <= 0.1) {
            const int d = static_cast<int>(whole) % 360;
            if (least < 0 || d < least) least = d;
        }
    }
    if (least >= 0) return least;
    double nearest = 1;
    for (double v : all) nearest = std::min(nearest, std::fabs(v - std::round(v)));
    for (double v : all)
        if (std::fabs(v - std::round(v)) <= nearest + 1e-9) {
            const int d = static_cast<int>(std::round(v)) % 360;
            if (least < 0 || d < least) least = d;
        }
    return least;
}

// Of the phases that draw the same curve as phi (as program_phase lists
// them), the one nearest fi_st, within half a degree of it: below 0 or
// above 360 where that is nearer (-0.3 rather than 359.7 by 0).
double phase_near(double phi, int a, int b, int fi_st) {
    double best = 0, far = 1e9;
    for (int k = 0; k < b; ++k)
        for (const double v : {phi + 360.0 * k / b, 180.0 - 180.0 * a / b - phi + 360.0 * k / b}) {
            const double d = degrees_180(v - fi_st);
            if (std::fabs(d) < far) far = std::fabs(d), best = fi_st + d;
        }
    return best;
}

// The survey: each channel's mean, its loudest block's RMS, and its
// spectrum where it is loud: the sum of the power spectra of its kKept
// loudest blocks (a power of two of at least kSurveySeconds each, each
// block's own mean taken off and Hann-windowed). Silence and noise leave
// those out, and the cost of the spectra does not grow with the take.
class Survey {
public:
    Survey(long rate, int channels, double seconds) : rate_(rate), channels_(channels) {
        while (static_cast<double>(size_) < seconds * static_cast<double>(rate)) size_ *= 2;
        for (auto &b : block_) b.resize(size_);
    }
    void add(const float *frames, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            for (int c = 0; c < 2; ++c) {
                const float x = frames[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)];
                block_[c][filled_] = x;
                sum_[c] += x;
            }
            if (++filled_ == size_) keep();
        }
        total_ += static_cast<long long>(count);
    }
    // The last part block too, where it is a fair share of one or the only
    // one; then the spectra of the blocks kept.
    void finish() {
        if (filled_ > 0 && (blocks_ == 0 || filled_ >= size_ / 4)) keep();
        static Eigen::FFT<double> fft;  // keeps its plans from one reading to the next
        std::vector<double> in(size_), w;
        std::vector<std::complex<double>> out;
        for (int c = 0; c < 2; ++c) {
            power_[c].assign(size_ / 2 + 1, 0.0);
            for (const Kept &k : kept_[c]) {
                if (w.size() != k.samples.size()) w = hann_window(k.samples.size());
                double mean = 0;
                for (float x : k.samples) mean += x;
                mean /= static_cast<double>(k.samples.size());
                std::fill(in.begin(), in.end(), 0.0);
                for (std::size_t i = 0; i < k.samples.size(); ++i) in[i] = (k.samples[i] - mean) * w[i];
                fft.fwd(out, in);
                for (std::size_t f = 0; f < power_[c].size(); ++f) power_[c][f] += std::norm(out[f]);
            }
        }
    }
    long long total() const { return total_; }
    double mean(int c) const { return total_ ? sum_[c] / static_cast<double>(total_) : 0; }
    double loudest(int c) const { return kept_[c].empty() ? 0 : kept_[c].front().rms; }
    // Whether the spectrum's strongest bin is among its first four: a tone
    // too low for these blocks to tell.
    bool low_peak(int c) const {
        const std::vector<double> &p = power_[c];
        std::size_t peak = 1;
        for (std::size_t k = 1; k < p.size(); ++k)
            if (p[k] > p[peak]) peak = k;
        return peak <= 3;
    }
    // The strongest frequency above the lowest two bins, refined by a
    // parabola through the logarithms of it and its neighbours.
    double peak_hz(int c) const {
        const std::vector<double> &p = power_[c];
        if (p.size() < 4) return 0;
        std::size_t peak = 2;
        for (std::size_t k = 2; k + 1 < p.size(); ++k)
            if (p[k] > p[peak]) peak = k;
        return tones::peak_bin(p[peak - 1], p[peak], p[peak + 1], peak) * static_cast<double>(rate_) / static_cast<double>(size_);
    }

private:
    struct Kept {
        double rms;
        std::vector<float> samples;
    };
    // The block just filled, kept for each channel where it is among its loudest.
    void keep() {
        const std::size_t n = filled_;
        for (int c = 0; c < 2; ++c) {
            const std::vector<float> &b = block_[c];
            double sum = 0, energy = 0;
            for (std::size_t i = 0; i < n; ++i) sum += b[i];
            const double mean = sum / static_cast<double>(n);
            for (std::size_t i = 0; i < n; ++i) energy += (b[i] - mean) * (b[i] - mean);
            const double rms = std::sqrt(energy / static_cast<double>(n));
            std::vector<Kept> &kept = kept_[c];  // loudest first
            if (kept.size() == kKept && rms <= kept.back().rms) continue;
            if (kept.size() == kKept) kept.pop_back();
            const auto at = std::find_if(kept.begin(), kept.end(), [rms](const Kept &k) { return k.rms < rms; });
            kept.insert(at, Kept{rms, std::vector<float>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n))});
        }
        ++blocks_;
        filled_ = 0;
    }

    static constexpr std::size_t kKept = 4;
    long rate_;
    int channels_;
    std::size_t size_ = 1024, filled_ = 0;
    int blocks_ = 0;
    long long total_ = 0;
    std::vector<float> block_[2];
    std::vector<Kept> kept_[2];
    std::vector<double> power_[2];
    double sum_[2] = {0, 0};
};

// Each tone's phase line over the frames where both sound: its slope
// (radians a sample, from the frequency measured at) and its phase at the
// first sample, as the frames give it (the cosine's).
struct Lines {
    NoReading why = NoReading::None;
    double slope[2] = {0, 0}, intercept[2] = {0, 0};
    double centre = 0;    // the fitted frames' centre in time, weighted as they were
    bool uneven = false;  // some frames left out, or a tone's energy uneven over those fitted
    // For each line: its weights' sum, their centre, the weighted spread of
    // the frames' times about it, and the residuals' variance for a frame of
    // unit weight; and the frames fitted.
    double weight[2] = {0, 0}, mean_x[2] = {0, 0}, sxx[2] = {0, 0}, variance[2] = {0, 0};
    int count = 0;
    double gain = 0;  // the right tone's amplitude over the left's, over the same frames

    // The variance of a line's phase at sample n, in radians squared. The
    // frames overlap by half, so that neighbours share a sixth of their
    // noise: a third more than for frames apart.
    double phase_variance(int c, double n) const {
        if (weight[c] <= 0 || sxx[c] <= 0) return 0;
        const double d = n - mean_x[c];
        return variance[c] * (1 / weight[c] + d * d / sxx[c]) * (1 + 2.0 / 6);
    }
};

// The frames where channel c's tone sounds (within kLoud of its loudest),
// or why it has none: too few such frames, or more noise than tone in them.
NoReading sounding(const Measure &m, int c, std::vector<char> &loud) {
    const std::vector<Frame> &f = m.frames();
    // The share of each frame's energy at its tone: 1 for a pure tone.
    const double sw = m.sum(), sww = m.sum_of_squares();
    double top = 0;
    for (const Frame &x : f) top = std::max(top, std::norm(x.z[c]));
    loud.resize(f.size());
    double tone = 0, total = 0;
    int count = 0;
    for (std::size_t k = 0; k < f.size(); ++k) {
        const double e = std::norm(f[k].z[c]);
        loud[k] = top > 0 && e >= top * kLoud;
        if (loud[k]) tone += e, total += f[k].energy[c], ++count;
    }
    if (count < 2) return NoReading::TooShort;
    if (2 * tone * sww / (sw * sw * total) < kToneShare) return c == 0 ? NoReading::NoToneLeft : NoReading::NoToneRight;
    return NoReading::None;
}

// Channel c's phase line through the frames both, into out: the step a hop
// unwraps the phases, each frame weighted by its tone's energy.
void fit_line(const std::vector<Frame> &f, const std::vector<std::size_t> &both, int c, double hop, int length, Lines &out) {
    // The step a hop from the frames next to each other, so that the
    // phases unwrap across a gap too.
    std::complex<double> steps = 0;
    for (std::size_t i = 1; i < both.size(); ++i)
        if (both[i] == both[i - 1] + 1) steps += f[both[i]].z[c] * std::conj(f[both[i - 1]].z[c]);
    const double step = std::abs(steps) > 0 ? std::arg(steps) : 0;
    // A line weighted by the tone's energy, about the weighted means.
    std::vector<double> ph(both.size());
    double sw0 = 0, sx = 0, sy = 0, least = 1e300, most = 0;
    for (std::size_t i = 0; i < both.size(); ++i) {
        const double raw = std::arg(f[both[i]].z[c]);
        if (i == 0) {
            ph[i] = raw;
        } else {
            const double guess = ph[i - 1] + step * static_cast<double>(both[i] - both[i - 1]);
            ph[i] = guess + wrap(raw - guess);
        }
        const double w = std::norm(f[both[i]].z[c]), x = static_cast<double>(both[i]) * hop + 0.5 * (length - 1);
        sw0 += w, sx += w * x, sy += w * ph[i];
        least = std::min(least, w), most = std::max(most, w);
    }
    if (least < 0.5 * most) out.uneven = true;
    const double mx = sx / sw0, my = sy / sw0;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < both.size(); ++i) {
        const double w = std::norm(f[both[i]].z[c]), x = static_cast<double>(both[i]) * hop + 0.5 * (length - 1) - mx;
        sxx += w * x * x, sxy += w * x * (ph[i] - my);
    }
    out.slope[c] = sxx > 0 ? sxy / sxx : 0;
    out.intercept[c] = my - out.slope[c] * mx;
    out.centre += 0.5 * mx;
    // What the line leaves of each frame, weighted as it was fitted.
    double left = 0;
    for (std::size_t i = 0; i < both.size(); ++i) {
        const double w = std::norm(f[both[i]].z[c]), x = static_cast<double>(both[i]) * hop + 0.5 * (length - 1);
        const double r = ph[i] - (out.intercept[c] + out.slope[c] * x);
        left += w * r * r;
    }
    out.weight[c] = sw0, out.mean_x[c] = mx, out.sxx[c] = sxx;
    out.variance[c] = both.size() > 2 ? left / static_cast<double>(both.size() - 2) : 0;
}

Lines fit(const Measure &m, int length) {
    Lines out;
    const std::vector<Frame> &f = m.frames();
    const std::size_t n = f.size();
    std::vector<char> loud[2];
    for (int c = 0; c < 2; ++c)
        if ((out.why = sounding(m, c, loud[c])) != NoReading::None) return out;
    std::vector<std::size_t> both;
    for (std::size_t k = 0; k < n; ++k)
        if (loud[0][k] && loud[1][k]) both.push_back(k);
    if (both.size() < 2) {
        out.why = NoReading::NotTogether;
        return out;
    }
    out.uneven = both.size() < n;
    for (int c = 0; c < 2; ++c) fit_line(f, both, c, m.hop(), length, out);
    out.count = static_cast<int>(both.size());
    // The ratio of the amplitudes: |y| against |x| over the frames, fitted
    // through the origin, so that an envelope both share (a fade) cancels.
    double xy = 0, xx = 0;
    for (std::size_t k : both) {
        const double x = std::abs(f[k].z[0]), y = std::abs(f[k].z[1]);
        xy += x * y, xx += x * x;
    }
    out.gain = xx > 0 ? xy / xx : 0;
    return out;
}

// The a : b nearest in cents, and the next nearest.
void nearest_ratios(double left_hz, double right_hz, Reading &r) {
    double best = 1e9, next = 1e9;
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b) {
            if (std::gcd(a, b) != 1) continue;
            const double cents = 1200 * std::log2(left_hz / right_hz * b / a);
            if (std::fabs(cents) < std::fabs(best)) {
                next = best, r.next_a = r.a, r.next_b = r.b;
                best = cents, r.a = a, r.b = b;
            } else if (std::fabs(cents) < std::fabs(next)) {
                next = cents, r.next_a = a, r.next_b = b;
            }
        }
    r.cents = best;
    r.next_cents = next;
}

// The survey played through the take and finished; false if the take could not be played.
bool surveyed(Survey &survey, const Take &take) {
    if (!take([&survey](const float *frames, std::size_t count) { survey.add(frames, count); })) return false;
    survey.finish();
    return true;
}

}  // namespace

namespace {

// The frames' lines of a take whose tones the survey found near hz: frames
// of kCycles periods of the lower tone and at least kLeastFrame seconds,
// half overlapping (fewer in a short take, so that it has at least two);
// measured again at the lines' frequency where the first frames were
// uneven and the survey far enough off for it to matter. omega: the
// frequencies measured at.
NoReading measure_lines(long rate, int channels, const Take &take, long long total, const double hz[2],
                        const double mean[2], Lines *lines, double omega[2]) {
    const double low = std::max(std::min(hz[0], hz[1]), 1.0);
    long length = std::lround(std::max(kCycles / low, kLeastFrame) * static_cast<double>(rate));
    length = std::min<long>(length, static_cast<long>(total / 2));
    length = std::max<long>(4, length / 2 * 2);
    const int len = static_cast<int>(length);
    for (int c = 0; c < 2; ++c) omega[c] = 2 * kPi * hz[c] / static_cast<double>(rate);
    for (int pass = 0; pass < 2; ++pass) {
        Measure m(channels, omega, mean, len);
        if (!take([&m](const float *frames, std::size_t count) { m.add(frames, count); })) return NoReading::Unread;
        *lines = fit(m, len);
        if (lines->why != NoReading::None) return lines->why;
        // Off by this much, a frame where a tone starts, stops or fades would
        // give its phase at its loud part's centre rather than its own.
        const double off = std::max(std::fabs(lines->slope[0]), std::fabs(lines->slope[1])) * len / 4;
        if (pass == 1 || !lines->uneven || off < kFarEnough) break;
        omega[0] += lines->slope[0], omega[1] += lines->slope[1];
    }
    return NoReading::None;
}

// The a : b of the tones, or why there is none.
NoReading named_ratio(Reading &r) {
    if (std::min(r.left_hz, r.right_hz) < kLowestHz * 0.995) return NoReading::TooLow;  // 2 Hz itself, read a hair below, is read
    nearest_ratios(r.left_hz, r.right_hz, r);
    const double ratio = r.left_hz / r.right_hz;
    if (std::fabs(r.cents) > kMaxCents && (ratio > 10 || ratio < 0.1)) return NoReading::RatioBeyondTen;
    if (std::fabs(r.cents) > kMaxCents || std::fabs(r.cents) > kClearly * std::fabs(r.next_cents)) return NoReading::NoRatio;
    const double beat = std::fabs(r.b * r.left_hz - r.a * r.right_hz);
    r.turn_seconds = r.detuned() && beat > 0 ? 1 / beat : 0;
    return NoReading::None;
}

// The pair measured near hz and named: the lines, the frequencies measured
// at, and in r each tone's exact frequency and the a : b they name; or why not.
NoReading measured_pair(long rate, int channels, const Take &take, long long total, const double hz[2],
                        const double mean[2], Reading &r, Lines *lines, double omega[2]) {
    if (static_cast<double>(total) < 2 * static_cast<double>(rate) / std::max(std::min(hz[0], hz[1]), 1.0))
        return NoReading::TooShort;
    if (const NoReading why = measure_lines(rate, channels, take, total, hz, mean, lines, omega); why != NoReading::None)
        return why;
    r.left_hz = (omega[0] + lines->slope[0]) * static_cast<double>(rate) / (2 * kPi);
    r.right_hz = (omega[1] + lines->slope[1]) * static_cast<double>(rate) / (2 * kPi);
    return named_ratio(r);
}

// The card's own part of the right tone taken out of its phase and its
// gain: y came through it.
NoReading card_taken_out(const Card &card, const Reading &r, double *theta1, double *gain) {
    std::complex<double> h = std::polar(std::pow(10.0, card.gain_db / 20), -2 * kPi * r.right_hz * card.delay_s);
    if (r.a == 1 && r.b == 1 && !(card.at && card.at(r.right_hz, &h))) return NoReading::OutsideCard;
    *theta1 = wrap(*theta1 - std::arg(h));
    *gain /= std::abs(h);
    return NoReading::None;
}

// The lab's numbers at sample n: the phase among its equals nearest fi_st,
// its 95 % interval from the lines' own residuals, the gain, and for 1:1
// the angle of y over x.
void lab_numbers(Reading &r, const Lines &lines, double n, double gain) {
    r.phase = phase_near(r.phi, r.a, r.b, r.fi_st);
    const double ratio_ab = static_cast<double>(r.a) / r.b;
    const double variance = lines.phase_variance(0, n) + ratio_ab * ratio_ab * lines.phase_variance(1, n);
    r.phase_within = lines.count > 2 ? t975(lines.count - 2) * std::sqrt(variance) * 180 / kPi : -1;
    r.gain_db = gain > 0 ? 20 * std::log10(gain) : 0;
    r.angle = r.a == 1 && r.b == 1 ? degrees_180(-r.phi) : 0;
    r.measured = true;
}

}  // namespace

Reading listen(long rate, int channels, const Take &take, bool newest, const Card *card) {
    Reading r;
    auto no = [&r](NoReading why) {
        r.why = why;
        return r;
    };
    if (channels < 2) return no(NoReading::OneChannel);
    Survey survey(rate, channels, kSurveySeconds);
    // A take of a few seconds whose peak lies in the first bins has its
    // survey again in blocks long enough for tones down to 2 Hz (a shorter
    // one, as the page's second, is spared their memory).
    const auto low = [&survey, rate]() {
        return (survey.low_peak(0) || survey.low_peak(1)) &&
               static_cast<double>(survey.total()) >= kLowSurveySeconds * static_cast<double>(rate);
    };
    if (!surveyed(survey, take) || (low() && !surveyed(survey = Survey(rate, channels, kLowSurveySeconds), take)))
        return no(NoReading::Unread);
    const long long total = survey.total();
    if (total < rate / 20 || total < 8) return no(NoReading::TooShort);
    for (int c = 0; c < 2; ++c)
        if (survey.loudest(c) < kSilent) return no(c == 0 ? NoReading::SilentLeft : NoReading::SilentRight);
    const double hz[2] = {survey.peak_hz(0), survey.peak_hz(1)}, mean[2] = {survey.mean(0), survey.mean(1)};
    Lines lines;
    double omega[2];
    if (const NoReading why = measured_pair(rate, channels, take, total, hz, mean, r, &lines, omega); why != NoReading::None)
        return no(why);
    // Each tone's phase at the first sample, or the newest. A pair that reads
    // as exact (it names no detune) turns too slowly to tell where it was
    // far from its tones: its phase is the one where both sound, rather than
    // one carried there by a detune too small to name.
    const double n = !r.detuned() ? lines.centre : newest ? static_cast<double>(total - 1) : 0;
    double theta[2], gain = lines.gain;
    for (int c = 0; c < 2; ++c)  // x = sin(omega n + theta): its cosine's phase is theta - pi/2
        theta[c] = wrap(lines.intercept[c] + kPi / 2 + (omega[c] + lines.slope[c]) * n);
    if (card)
        if (const NoReading why = card_taken_out(*card, r, &theta[1], &gain); why != NoReading::None) return no(why);
    r.phi = degrees_360((theta[0] - static_cast<double>(r.a) / r.b * theta[1]) * 180 / kPi);
    r.fi_st = program_phase(r.phi, r.a, r.b);
    lab_numbers(r, lines, n, gain);
    return r;
}

Reading listen_near(long rate, const Take &take, long long frames, const double hz[2]) {
    Reading r;
    const double mean[2] = {0, 0};
    Lines lines;
    double omega[2];
    r.why = frames < rate / 20 || frames < 8 ? NoReading::TooShort
                                             : measured_pair(rate, 2, take, frames, hz, mean, r, &lines, omega);
    return r;
}

Reading listen(const float *frames, std::size_t count, long rate, int channels, bool newest) {
    return listen(
        rate, channels,
        [=](const Block &block) {
            // In blocks, as a file comes.
            const std::size_t step = 4096, width = static_cast<std::size_t>(std::max(channels, 1));
            for (std::size_t i = 0; i < count; i += step) block(frames + i * width, std::min(step, count - i));
            return true;
        },
        newest);
}
