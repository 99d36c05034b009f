// bode.cpp - the sweep, and its reading step by step.
#include "bode.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tone_frames.h"
#include "texts.h"

namespace bode {

namespace {

constexpr double kBlockSeconds = 0.05;  // the search's blocks: at least this long, half overlapping
constexpr double kSilent = 1e-4;        // a block's RMS below this (-80 dBFS) holds no tone
constexpr double kTonal = 0.5;          // a tone holds at least this share of its block's energy
constexpr double kSameShare = 0.005;    // two blocks' tones this near (or a tenth of a bin) are one
constexpr int kClick = 2;               // blocks a click may take out of a step
constexpr double kCycles = 8;           // a frame holds this many periods of the tone
constexpr int kFewestFrames = 7;        // and a step at least this many frames
constexpr double kWeakDegrees = 5;      // an angle's interval wider than this: y lost in noise
constexpr double kMostSnr = 120;
constexpr double kOwnTone = 3;  // a right channel this far (dB) over the rest at the left's tone holds no other
constexpr double kLoopDegrees = 2, kLoopDb = 0.5;  // a loopback's steps from one delay and one gain, at most

double wrap(double ph) { return ph - 2 * kPi * std::floor((ph + kPi) / (2 * kPi)); }

// A number with one decimal and a decimal comma (Polish) or point.
std::string number(double v, bool polish) {
    const long long tenths = std::llround(std::fabs(v) * 10);
    std::string s = (v < 0 && tenths ? "\u2212" : "") + std::to_string(tenths / 10) +
                    texts::text(polish, texts::Text::DecimalMark) + std::to_string(tenths % 10);
    return s;
}

// One search block: its tone's frequency, and whether it holds one.
struct SearchBlock {
    double hz = 0;
    bool tone = false;
};

// The search: the left channel in blocks of a power of two samples, half
// overlapping, each Hann-windowed. A block that goes on with the tone of
// the block before is told by that tone's own share of it (one bin, at its
// frequency); any other by its spectrum's loudest bin. Either way the tone's
// frequency comes from its phase's advance since the block before, to a
// small part of a bin (or from a parabola where that block had none).
class Search {
public:
    Search(long rate, int channels) : rate_(rate), channels_(channels) {
        while (static_cast<double>(size_) < kBlockSeconds * static_cast<double>(rate)) size_ *= 2;
        hop_ = size_ / 2;
        window_ = tones::hann_window(size_);
        for (double w : window_) sum_w_ += w, sum_ww_ += w * w;
        ring_.assign(size_, 0.0f);
        in_.resize(size_);
    }
    void add(const float *frames, std::size_t count) {
        const std::size_t width = static_cast<std::size_t>(channels_), mask = size_ - 1;
        for (std::size_t i = 0; i < count; ++i) {
            ring_[at_] = frames[i * width];
            at_ = (at_ + 1) & mask;
            if (++filled_ >= size_ && ++since_ >= hop_) since_ = 0, block();
        }
    }
    std::size_t size() const { return size_; }
    std::size_t hop() const { return hop_; }
    double bin_hz() const { return static_cast<double>(rate_) / static_cast<double>(size_); }
    const std::vector<SearchBlock> &blocks() const { return blocks_; }

private:
    // The windowed block's amplitude at omega radians a sample.
    std::complex<double> at(double omega) const {
        double re = 1, im = 0, sr = 0, si = 0;
        const double tr = std::cos(omega), ti = -std::sin(omega);
        for (std::size_t i = 0; i < size_; ++i) {
            sr += in_[i] * re, si += in_[i] * im;
            const double r = re * tr - im * ti;
            im = re * ti + im * tr, re = r;
        }
        return {sr, si};
    }

    void block() {
        double mean = 0, energy = 0, windowed = 0;
        for (float x : ring_) mean += x;
        mean /= static_cast<double>(size_);
        const std::size_t mask = size_ - 1;
        for (std::size_t i = 0; i < size_; ++i) {
            const double x = ring_[(at_ + i) & mask] - mean;
            in_[i] = x * window_[i];
            energy += x * x, windowed += in_[i] * in_[i];
        }
        SearchBlock b;
        const bool loud = std::sqrt(energy / static_cast<double>(size_)) >= kSilent;
        // The tone of the block before, where it holds on.
        if (loud && last_tone_) {
            const std::complex<double> z = at(omega_);
            const double share = 2 * std::norm(z) * sum_ww_ / (sum_w_ * sum_w_ * windowed);
            if (share >= kTonal) {
                const double d = wrap(std::arg(z) - std::arg(last_z_) - omega_ * static_cast<double>(hop_));
                b.tone = true;
                b.hz = (omega_ + d / static_cast<double>(hop_)) * static_cast<double>(rate_) / (2 * kPi);
                last_z_ = z;
                blocks_.push_back(b);
                return;
            }
        }
        if (loud) {
            fft_.fwd(out_, in_);
            const std::size_t half = size_ / 2 + 1;  // the real input's spectrum: the rest mirrors it
            std::size_t peak = 2;
            double total = 0;
            for (std::size_t k = 1; k < half; ++k) total += std::norm(out_[k]);
            for (std::size_t k = 2; k + 2 < half; ++k)
                if (std::norm(out_[k]) > std::norm(out_[peak])) peak = k;
            double near = 0;
            for (std::size_t k = peak - 2; k <= peak + 2; ++k) near += std::norm(out_[k]);
            b.tone = total > 0 && near >= kTonal * total;
            if (b.tone) {
                const double l = std::log(std::norm(out_[peak - 1]) + 1e-300), m = std::log(std::norm(out_[peak]) + 1e-300),
                             r = std::log(std::norm(out_[peak + 1]) + 1e-300);
                const double curve = l - 2 * m + r;
                b.hz = (static_cast<double>(peak) + (curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0)) * bin_hz();
            }
        }
        // The tone measured at its own frequency, for the next block.
        last_tone_ = b.tone;
        if (b.tone) omega_ = 2 * kPi * b.hz / static_cast<double>(rate_), last_z_ = at(omega_);
        blocks_.push_back(b);
    }

    long rate_;
    int channels_;
    std::size_t size_ = 1024, hop_ = 512, at_ = 0, filled_ = 0, since_ = 0;
    std::vector<double> window_, in_;
    double sum_w_ = 0, sum_ww_ = 0;
    std::vector<float> ring_;
    Eigen::FFT<double> fft_;
    std::vector<std::complex<double>> out_;
    bool last_tone_ = false;
    double omega_ = 0;
    std::complex<double> last_z_;
    std::vector<SearchBlock> blocks_;
};

// A step as the search found it: its blocks, first to last, and its tone.
struct Run {
    std::size_t first, last;
    double hz;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool same(double f, double g, double bin) { return std::fabs(f - g) <= std::max(kSameShare * std::max(f, g), 0.1 * bin); }

// The steps among the blocks: runs of blocks holding one tone, a click of
// up to kClick blocks inside one bridged, each at least kLeastStep long.
std::vector<Run> runs_of(const Search &s, long rate) {
    const std::vector<SearchBlock> &b = s.blocks();
    std::vector<Run> runs;
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (!b[k].tone) continue;
        if (!runs.empty() && k - runs.back().last <= 1 && same(b[k].hz, b[runs.back().last].hz, s.bin_hz())) {
            runs.back().last = k;
        } else {
            runs.push_back(Run{k, k, 0});
        }
    }
    auto tone_of = [&b](const Run &r) {
        std::vector<double> hz;
        for (std::size_t k = r.first; k <= r.last; ++k) hz.push_back(b[k].hz);
        return median(hz);
    };
    std::vector<Run> merged;
    for (Run r : runs) {
        r.hz = tone_of(r);
        if (!merged.empty() && r.first - merged.back().last <= kClick + 1 && same(r.hz, merged.back().hz, s.bin_hz())) {
            merged.back().last = r.last;
            merged.back().hz = tone_of(merged.back());
        } else {
            merged.push_back(r);
        }
    }
    std::vector<Run> steps;
    const double least = kLeastStep * static_cast<double>(rate) - static_cast<double>(s.hop());
    for (const Run &r : merged) {
        const double span = static_cast<double>((r.last - r.first) * s.hop() + s.size());
        if (span >= least && r.last >= r.first + 3) steps.push_back(r);
    }
    return steps;
}

// What a step's stretch gives.
struct Measured {
    std::complex<double> h;
    double hz = 0, h_sd = 0, snr_db = 0;  // h_sd: the standard deviation of each part of h
    int frames = 0;
    double right_hz = 0;  // the right channel's own tone, where it holds one not at the left's
};

// The frames of a stretch at omega on both channels, their means off.
tones::Measure measured_frames(const std::vector<float> &st, int length, double omega, const double mean[2]) {
    const double omegas[2] = {omega, omega};
    tones::Measure m(2, omegas, mean, length);
    m.add(st.data(), st.size() / 2);
    return m;
}

// The right channel's tone at omega against the rest of it, in dB: a sine
// and a constant fitted to its samples by least squares, and what that
// leaves. (The stretch's mean is no constant to take off first: a part
// period of the tone moves it.)
double tone_to_rest(const std::vector<float> &st, double omega) {
    // The normal equations' sums for cos, sin and 1, and y's own.
    double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, yc = 0, ys = 0, y1 = 0, yy = 0;
    double re = 1, im = 0;
    const double tr = std::cos(omega), ti = std::sin(omega);
    const std::size_t n = st.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = st[2 * i + 1];
        cc += re * re, ss += im * im, cs += re * im, c1 += re, s1 += im;
        yc += y * re, ys += y * im, y1 += y, yy += y * y;
        const double r = re * tr - im * ti;
        im = re * ti + im * tr, re = r;
        if ((i & 1023) == 1023) {  // its length kept at 1
            const double k = 1 / std::hypot(re, im);
            re *= k, im *= k;
        }
    }
    Eigen::Matrix3d m;
    m << cc, cs, c1, cs, ss, s1, c1, s1, static_cast<double>(n);
    const Eigen::Vector3d v(yc, ys, y1), fit = m.ldlt().solve(v);
    const double constant = fit(2) * v(2), tone = fit(0) * v(0) + fit(1) * v(1), rest = yy - constant - tone;
    if (!(tone > 0)) return -kMostSnr;
    return rest <= tone * std::pow(10.0, -kMostSnr / 10) ? kMostSnr : 10 * std::log10(tone / rest);
}

// A stretch of one step, interleaved left and right: its tone's frequency
// refined from the left's phase, then Y/X fitted over the frames at it.
Measured measure_step(const std::vector<float> &st, long rate, double hz) {
    Measured out;
    const std::size_t n = st.size() / 2;
    double mean[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i) mean[0] += st[2 * i], mean[1] += st[2 * i + 1];
    mean[0] /= static_cast<double>(n), mean[1] /= static_cast<double>(n);
    const double period = static_cast<double>(rate) / hz;
    double length = std::min(kCycles * period, 2.0 * static_cast<double>(n) / (kFewestFrames + 1));
    const int len = std::max(4, static_cast<int>(length) / 2 * 2);
    double omega = 2 * kPi * hz / static_cast<double>(rate);
    std::vector<tones::Frame> f;
    {
        const tones::Measure m = measured_frames(st, len, omega, mean);
        f = m.frames();
        // The left tone's mean advance a hop refines its frequency. (Y/X needs
        // no second measure at it: both channels are taken at the same one.)
        std::complex<double> steps = 0;
        for (std::size_t k = 1; k < f.size(); ++k) steps += f[k].z[0] * std::conj(f[k - 1].z[0]);
        if (std::abs(steps) > 0) omega += std::arg(steps) / m.hop();
    }
    out.hz = omega * static_cast<double>(rate) / (2 * kPi);
    out.frames = static_cast<int>(f.size());
    // Y/X through the origin over the frames, and what it leaves.
    std::complex<double> xy = 0;
    double xx = 0;
    for (const tones::Frame &x : f) xy += x.z[1] * std::conj(x.z[0]), xx += std::norm(x.z[0]);
    if (xx <= 0 || f.size() < 3) return out;
    out.h = xy / xx;
    double left = 0;
    for (const tones::Frame &x : f) left += std::norm(x.z[1] - out.h * x.z[0]);
    // Half-overlapping frames share a sixth of their noise: a third more.
    const double variance = left / static_cast<double>(f.size() - 1) / xx * (1 + 2.0 / 6);
    out.h_sd = std::sqrt(variance / 2);
    out.snr_db = tone_to_rest(st, omega);
    return out;
}

// The right channel's own loudest tone in the middle of a stretch, where it
// holds one two bins or more from hz (and 3 % from it): 0 where it holds none.
double other_right_tone(const std::vector<float> &st, long rate, double hz) {
    const std::size_t n = st.size() / 2;
    std::size_t size = 1024;
    while (size * 2 <= n && static_cast<double>(size) < kBlockSeconds * static_cast<double>(rate)) size *= 2;
    if (size > n) return 0;
    const std::vector<double> w = tones::hann_window(size);
    std::vector<double> in(size);
    const std::size_t from = (n - size) / 2;
    double mean = 0;
    for (std::size_t i = 0; i < size; ++i) mean += st[2 * (from + i) + 1];
    mean /= static_cast<double>(size);
    double energy = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double y = st[2 * (from + i) + 1] - mean;
        in[i] = y * w[i], energy += y * y;
    }
    if (std::sqrt(energy / static_cast<double>(size)) < kSilent) return 0;
    static Eigen::FFT<double> fft;  // keeps its plans from one step to the next
    std::vector<std::complex<double>> out;
    fft.fwd(out, in);
    std::size_t peak = 2;
    double total = 0;
    const std::size_t half = size / 2 + 1;
    for (std::size_t k = 1; k < half; ++k) total += std::norm(out[k]);
    for (std::size_t k = 2; k + 2 < half; ++k)
        if (std::norm(out[k]) > std::norm(out[peak])) peak = k;
    double near = 0;
    for (std::size_t k = peak - 2; k <= peak + 2; ++k) near += std::norm(out[k]);
    const double bin = static_cast<double>(rate) / static_cast<double>(size), right = static_cast<double>(peak) * bin;
    const bool apart = std::fabs(right - hz) > std::max(2 * bin, 0.03 * hz);
    return near >= kTonal * total && apart ? right : 0;
}

// The angles unwrapped from the lowest step: it within -180 to 180, each
// next by frequency by the smallest change.
void unwrap(std::vector<Step> &steps) {
    std::vector<std::size_t> order(steps.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&steps](std::size_t i, std::size_t j) { return steps[i].hz < steps[j].hz; });
    double last = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Step &s = steps[order[k]];
        double a = s.angle - 360 * std::floor((s.angle + 180) / 360);
        if (k > 0) a += 360 * std::round((last - a) / 360);
        s.angle = last = a;
    }
}

// One delay and one gain through the steps that are not weak, each
// weighted by its interval: the angle's line through the origin.
Skew skew_of(const std::vector<Step> &steps, long rate) {
    Skew k;
    double sxx = 0, sxy = 0, sw = 0, sg = 0;
    int count = 0;
    for (const Step &s : steps) {
        if (s.weak) continue;
        const double w = 1 / std::pow(std::max(s.angle_pm, 1e-3), 2), x = 2 * kPi * s.hz, y = s.angle * kPi / 180;
        sxx += w * x * x, sxy += w * x * y;
        const double wg = 1 / std::pow(std::max(s.gain_pm_db, 1e-4), 2);
        sw += wg, sg += wg * s.gain_db;
        ++count;
    }
    if (count < 2 || sxx <= 0) return k;
    k.delay_s = -sxy / sxx;
    k.delay_samples = k.delay_s * static_cast<double>(rate);
    k.gain_db = sg / sw;
    k.known = true;
    // A loopback's steps lie on that line and that gain; a circuit's do not.
    k.linear = true;
    for (const Step &s : steps)
        if (!s.weak && (std::fabs(s.angle + 360 * s.hz * k.delay_s) > kLoopDegrees || std::fabs(s.gain_db - k.gain_db) > kLoopDb))
            k.linear = false;
    return k;
}

Step step_of(const Measured &m, double start, double seconds) {
    Step s;
    s.hz = m.hz, s.start = start, s.seconds = seconds, s.response = m.h, s.snr_db = m.snr_db;
    const double t = tones::t975(std::max(1, m.frames - 1)), mag = std::abs(m.h), spread = t * m.h_sd;
    s.gain_db = mag > 0 ? 20 * std::log10(mag) : -kMostSnr;
    s.gain_pm_db = mag > 0 ? 20 * std::log10(1 + spread / mag) : kMostSnr;
    s.angle = mag > 0 ? std::arg(m.h) * 180 / kPi : 0;
    s.angle_pm = mag > spread ? std::asin(spread / mag) * 180 / kPi : 180;
    s.weak = s.angle_pm > kWeakDegrees;
    return s;
}

}  // namespace

std::string sweep_bounds_error(const Sweep &s, bool polish) {
    const double nyquist = static_cast<double>(s.rate) / 2;
    if (!(s.low_hz >= kLowestHz) || !(s.high_hz < nyquist))
        return texts::text(polish, texts::Text::SweepFrequencies, {number(nyquist, polish)});
    if (!(s.low_hz < s.high_hz))
        return texts::text(polish, texts::Text::SweepLowHigh);
    if (s.steps < kFewestSteps || s.steps > kMostSteps)
        return texts::text(polish, texts::Text::SweepSteps);
    return "";
}

double step_hz(const Sweep &s, int k) {
    return s.low_hz * std::pow(s.high_hz / s.low_hz, static_cast<double>(k) / (s.steps - 1));
}

namespace {
long long step_start(const Sweep &s, int k) {
    return std::llround(static_cast<double>(k) * s.step_seconds * static_cast<double>(s.rate));
}
}  // namespace

long long sweep_frames(const Sweep &s) { return step_start(s, s.steps); }

std::size_t SweepTone::next(float *frames, std::size_t count) {
    std::size_t given = 0;
    while (given < count && step_ < sweep_.steps) {
        if (step_end_ < 0) {
            omega_ = 2 * kPi * step_hz(sweep_, step_) / static_cast<double>(sweep_.rate);
            step_end_ = step_start(sweep_, step_ + 1);
            in_step_ = 0;
        }
        const float x = static_cast<float>(0.5 * std::sin(start_phase_ + omega_ * static_cast<double>(in_step_)));
        frames[2 * given] = frames[2 * given + 1] = x;
        ++given, ++at_, ++in_step_;
        if (at_ == step_end_) {  // the next tone starts where this one's phase stands
            start_phase_ = std::fmod(start_phase_ + omega_ * static_cast<double>(in_step_), 2 * kPi);
            ++step_, step_end_ = -1;
        }
    }
    return given;
}

// Two plays of the take: the search finds the steps, then each step's
// stretch is gathered as it passes and measured when whole. (Long as the
// second play and the refusals that follow it belong together.)
Bode read(long rate, int channels, const Take &take) {
    Bode b;
    b.rate = rate;
    if (channels < 2) {
        b.why = NoBode::OneChannel;
        return b;
    }
    Search search(rate, channels);
    if (!take([&search](const float *frames, std::size_t count) { search.add(frames, count); })) {
        b.why = NoBode::Unread;
        return b;
    }
    const std::vector<Run> runs = runs_of(search, rate);
    // Each step's stretch: from the end of its first block (which may begin
    // before it) to the start of its last, the settling left out with the first.
    struct Stretch {
        long long from, to;
    };
    std::vector<Stretch> stretches;
    for (const Run &r : runs)
        stretches.push_back(Stretch{static_cast<long long>(r.first * search.hop() + search.size()),
                                    static_cast<long long>(r.last * search.hop())});
    // The second play: each stretch gathered in turn and measured when whole.
    std::vector<float> st;
    std::size_t next = 0;
    long long at = 0;
    bool other = false;
    auto finish = [&](std::size_t i) {
        const Run &r = runs[i];
        const Measured m = measure_step(st, rate, r.hz);
        // A right channel mostly the left's tone holds no other.
        const double right = m.snr_db < kOwnTone ? other_right_tone(st, rate, m.hz) : 0;
        if (right > 0 && !other) {
            other = true;
            b.left_hz = m.hz, b.right_hz = right;
        }
        b.steps.push_back(step_of(m, static_cast<double>(stretches[i].from) / static_cast<double>(rate),
                                  static_cast<double>(stretches[i].to - stretches[i].from) / static_cast<double>(rate)));
        st.clear();
    };
    const bool played = take([&](const float *frames, std::size_t count) {
        const std::size_t width = static_cast<std::size_t>(channels);
        const long long end = at + static_cast<long long>(count);
        while (next < stretches.size() && stretches[next].from < end) {
            const long long from = std::max(at, stretches[next].from), to = std::min(end, stretches[next].to);
            for (long long i = from; i < to; ++i) {
                const float *f = frames + static_cast<std::size_t>(i - at) * width;
                st.push_back(f[0]), st.push_back(f[1]);
            }
            if (to < stretches[next].to) break;
            finish(next++);
        }
        at = end;
    });
    if (!played) {
        b.why = NoBode::Unread;
        return b;
    }
    if (other) {
        b.why = NoBode::NotSameFrequency;
        return b;
    }
    if (b.steps.size() < static_cast<std::size_t>(kFewestSteps)) {
        b.why = NoBode::TooFewSteps;
        return b;
    }
    unwrap(b.steps);
    b.skew = skew_of(b.steps, rate);
    return b;
}

Bode read(const float *frames, std::size_t count, long rate, int channels) {
    return read(rate, channels, [=](const Block &block) {
        const std::size_t step = 4096, width = static_cast<std::size_t>(std::max(channels, 1));
        for (std::size_t i = 0; i < count; i += step) block(frames + i * width, std::min(step, count - i));
        return true;
    });
}

namespace {

// The loopback's steps by frequency, and where hz falls among them: the
// step below and the share of the way to the next, in log frequency.
bool among(const Bode &loop, double hz, std::vector<const Step *> &by, std::size_t *i, double *share) {
    by.clear();
    for (const Step &s : loop.steps) by.push_back(&s);
    std::sort(by.begin(), by.end(), [](const Step *p, const Step *q) { return p->hz < q->hz; });
    if (by.size() < 2) return false;
    const double slack = 1e-3;  // a step played at the loopback's own frequency, read a little apart
    if (hz < by.front()->hz * (1 - slack) || hz > by.back()->hz * (1 + slack)) return false;
    std::size_t k = 0;
    while (k + 2 < by.size() && hz > by[k + 1]->hz) ++k;
    *i = k;
    *share = std::clamp(std::log(hz / by[k]->hz) / std::log(by[k + 1]->hz / by[k]->hz), 0.0, 1.0);
    return true;
}

}  // namespace

bool response_at(const Bode &loop, double hz, std::complex<double> *h) {
    std::vector<const Step *> by;
    std::size_t k;
    double t;
    if (!among(loop, hz, by, &k, &t)) return false;
    const double gain = (1 - t) * by[k]->gain_db + t * by[k + 1]->gain_db;
    const double angle = (1 - t) * by[k]->angle + t * by[k + 1]->angle;
    *h = std::polar(std::pow(10.0, gain / 20), angle * kPi / 180);
    return true;
}

Bode corrected(const Bode &take, const Bode &loop) {
    Bode out = take;
    std::vector<const Step *> by;
    for (Step &s : out.steps) {
        std::size_t k;
        double t;
        if (!among(loop, s.hz, by, &k, &t)) {
            out.why = NoBode::OutsideLoopback;
            out.left_hz = s.hz;
            out.loop_low = by.empty() ? 0 : by.front()->hz, out.loop_high = by.empty() ? 0 : by.back()->hz;
            out.steps.clear();
            return out;
        }
        auto at = [&](double Step::*field) { return (1 - t) * by[k]->*field + t * by[k + 1]->*field; };
        s.gain_db -= at(&Step::gain_db);
        s.angle -= at(&Step::angle);
        s.gain_pm_db = std::hypot(s.gain_pm_db, at(&Step::gain_pm_db));
        s.angle_pm = std::hypot(s.angle_pm, at(&Step::angle_pm));
        s.response = std::polar(std::pow(10.0, s.gain_db / 20), s.angle * kPi / 180);
        s.weak = s.weak || s.angle_pm > kWeakDegrees;
    }
    unwrap(out.steps);
    out.skew = skew_of(out.steps, out.rate);
    return out;
}

Card card_of(const Bode &loop) {
    Card c;
    c.at = [loop](double hz, std::complex<double> *h) { return response_at(loop, hz, h); };
    c.delay_s = loop.skew.delay_s, c.gain_db = loop.skew.gain_db;
    return c;
}

std::string no_bode_text(const Bode &b, bool polish) {
    switch (b.why) {
        case NoBode::None: return "";
        case NoBode::OneChannel:
            return texts::text(polish, texts::Text::BodeOneChannel);
        case NoBode::TooFewSteps:
            return texts::text(polish, texts::Text::BodeTooFewSteps);
        case NoBode::NotSameFrequency:
            return texts::text(polish, texts::Text::BodeNotSame, {number(b.left_hz, polish), number(b.right_hz, polish)});
        case NoBode::OutsideLoopback:
            return texts::text(polish, texts::Text::BodeOutsideLoop,
                               {number(b.left_hz, polish), number(b.loop_low, polish), number(b.loop_high, polish)});
        case NoBode::Unread: return texts::text(polish, texts::Text::Unread);
    }
    return "";
}

}  // namespace bode
