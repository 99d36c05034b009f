// tuning.cpp - a take's fundamental, and the take read against a reference.
#include "reading/tuning.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "reading/interval.h"
#include "reading/numbers.h"
#include "reading/texts.h"
#include "reading/tone_frames.h"

namespace tuning {

namespace {

constexpr double kSurveySeconds = 0.1;  // the survey's blocks: at least this long
constexpr double kSilent = 1e-4;        // the loudest block's RMS below this (-80 dBFS): silence
constexpr double kLoudShare = 0.01;     // of the kKept loudest blocks, those within 20 dB of the loudest are surveyed
constexpr std::size_t kKept = 4;
constexpr double kStrong = 0.01;        // a peak within 20 dB of the strongest is strong,
constexpr double kStandsOut = 10;       // and stands 10 dB over the median of the 10 bins each side
constexpr std::size_t kAround = 10;
constexpr double kHarmonic = 0.03;      // a strong peak this near (3 %) a whole multiple of the fundamental is its harmonic
constexpr double kTonal = 0.5;          // the harmonics hold at least this share of the energy
constexpr double kQ = 4;                // the band-pass about the fundamental, twice
constexpr double kFrameCycles = 8;      // the vibrato's frames, in periods of the fundamental

// One of the take's channels, as a mono take.
struct Channel {
    const Take &take;
    int channels, channel;
    bool play(const std::function<void(const float *x, std::size_t n)> &block) const {
        std::vector<float> mono;
        return take([&](const float *frames, std::size_t count) {
            if (channels == 1) return block(frames, count);  // already one channel
            mono.resize(count);
            for (std::size_t i = 0; i < count; ++i) mono[i] = frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
            block(mono.data(), count);
        });
    }
};

// The survey: each block's RMS, then the summed power spectrum of the
// loudest blocks within 20 dB of the loudest, each block's mean off, Hann-windowed.
struct Survey {
    std::size_t size = 1024;
    double loudest = 0;
    std::vector<double> power;
    long long frames = 0;
    bool played = false;
};

Survey survey(long rate, const Channel &c) {
    Survey s;
    while (static_cast<double>(s.size) < kSurveySeconds * static_cast<double>(rate)) s.size *= 2;
    // One play: every whole block's RMS, the kKept loudest blocks kept.
    struct Kept {
        double rms;
        std::vector<float> samples;
    };
    std::vector<Kept> kept;
    std::vector<float> block;
    block.reserve(s.size);
    const auto ended = [&]() {
        double mean = 0, e = 0;
        for (float v : block) mean += v;
        mean /= static_cast<double>(block.size());
        for (float v : block) e += (v - mean) * (v - mean);
        const double rms = std::sqrt(e / static_cast<double>(block.size()));
        s.loudest = std::max(s.loudest, rms);
        if (kept.size() < kKept) {
            kept.push_back({rms, block});
        } else {
            auto quietest = std::min_element(kept.begin(), kept.end(), [](const Kept &x, const Kept &y) { return x.rms < y.rms; });
            if (rms > quietest->rms) quietest->rms = rms, quietest->samples.swap(block);
        }
        block.clear();
    };
    s.played = c.play([&](const float *x, std::size_t n) {
        s.frames += static_cast<long long>(n);
        for (std::size_t i = 0; i < n;) {
            const std::size_t part = std::min(n - i, s.size - block.size());
            block.insert(block.end(), x + i, x + i + part);
            i += part;
            if (block.size() == s.size) ended();
        }
    });
    if (!s.played || kept.empty() || s.loudest < kSilent) return s;
    const std::vector<double> w = tones::hann_window(s.size);
    s.power.assign(s.size / 2 + 1, 0.0);
    static Eigen::FFT<double> fft;  // keeps its plans from one reading to the next
    std::vector<double> in(s.size);
    std::vector<std::complex<double>> out;
    for (const Kept &b : kept) {
        if (b.rms < std::sqrt(kLoudShare) * s.loudest) continue;
        double mean = 0;
        for (float v : b.samples) mean += v;
        mean /= static_cast<double>(s.size);
        for (std::size_t i = 0; i < s.size; ++i) in[i] = (b.samples[i] - mean) * w[i];
        fft.fwd(out, in);
        for (std::size_t j = 0; j < s.power.size(); ++j) s.power[j] += std::norm(out[j]);
    }
    return s;
}

// The fundamental of a survey's spectrum: 0 with why where it holds none.
// A tone's peaks stand out of the spectrum about them; noise's, averaged
// over the blocks, do not. Of the strong peaks the lowest is the
// fundamental, and every other must be its harmonic; their energy must
// hold kTonal of the whole.
double fundamental(const Survey &s, long rate, NoTuning *why) {
    const double bin = static_cast<double>(rate) / static_cast<double>(s.size);
    const std::vector<double> &p = s.power;
    const std::size_t low = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(kLowestHz / bin)));
    double strongest = 0, total = 0;
    for (std::size_t k = low; k + 1 < p.size(); ++k) strongest = std::max(strongest, p[k]), total += p[k];
    // The strong peaks, each at its parabola's top, and the energy about them.
    std::vector<double> peaks;
    double held = 0;
    std::vector<double> around;
    for (std::size_t k = low; k + 1 < p.size(); ++k) {
        if (p[k] < kStrong * strongest || p[k] < p[k - 1] || p[k] < p[k + 1]) continue;
        around.assign(p.begin() + static_cast<long>(k > kAround ? k - kAround : 0), p.begin() + static_cast<long>(std::min(p.size(), k + kAround + 1)));
        std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
        if (p[k] < kStandsOut * around[around.size() / 2]) continue;
        for (std::size_t j = k - 2; j <= k + 2 && j < p.size(); ++j) held += p[j];
        const double hz = tones::peak_bin(p[k - 1], p[k], p[k + 1], k) * bin;
        if (peaks.empty() || hz > peaks.back() * (1 + kHarmonic)) peaks.push_back(hz);  // a vibrato's smeared peak is one
    }
    if (peaks.empty() || !(total > 0) || held < kTonal * total) {
        *why = NoTuning::NoTone;
        return 0;
    }
    const double f0 = peaks.front();
    for (double hz : peaks) {
        const double n = std::round(hz / f0);
        if (std::fabs(hz - n * f0) > std::max(kHarmonic * n * f0, 1.5 * bin)) {
            *why = NoTuning::Chord;
            return 0;
        }
    }
    return f0;
}

// A band-pass about hz (the cookbook's, 0 dB at its centre), run twice.
class BandPass {
public:
    BandPass(double hz, long rate) {
        const double w = 2 * kPi * hz / static_cast<double>(rate), alpha = std::sin(w) / (2 * kQ), a0 = 1 + alpha;
        b0_ = alpha / a0, b2_ = -alpha / a0, a1_ = -2 * std::cos(w) / a0, a2_ = (1 - alpha) / a0;
    }
    float operator()(float x) {
        double v = x;
        for (State &s : state_) {
            const double y = b0_ * v + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
            s.x2 = s.x1, s.x1 = v, s.y2 = s.y1, s.y1 = y;
            v = y;
        }
        return static_cast<float>(v);
    }

private:
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    double b0_, b2_, a1_, a2_;
    State state_[2];
};

// The band-passed take against the reference, as a figure's two channels,
// from the first frame each time it is played. The reference's sine turns
// a sample at a time as a unit phasor, its length set back to 1 each block.
Take against(const Channel &c, long rate, double f0, double reference) {
    return [&c, rate, f0, reference](const Block &block) {
        BandPass pass(f0, rate);
        const double omega = 2 * kPi * reference / static_cast<double>(rate), turn_re = std::cos(omega), turn_im = std::sin(omega);
        double re = 1, im = 0;
        std::vector<float> two;
        return c.play([&](const float *x, std::size_t count) {
            two.resize(2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                two[2 * i] = pass(x[i]);
                two[2 * i + 1] = static_cast<float>(0.5 * im);
                const double next_re = re * turn_re - im * turn_im;
                im = re * turn_im + im * turn_re, re = next_re;
            }
            const double length = std::sqrt(re * re + im * im);
            re /= length, im /= length;
            block(two.data(), count);
        });
    };
}

// The vibrato's frames: kFrameCycles periods of the fundamental, of the
// band-passed take as x (its y is not looked at).
tones::Measure vibrato_frames(long rate, double f0) {
    const int length = std::max(8, static_cast<int>(kFrameCycles * static_cast<double>(rate) / f0) / 2 * 2);
    const double omega = 2 * kPi * f0 / static_cast<double>(rate), omegas[2] = {omega, omega}, means[2] = {0, 0};
    return tones::Measure(2, omegas, means, length);
}

// The vibrato's half-width, in cents: the band-passed fundamental's
// frequency from frame to frame (its phase's advance), over the frames within
// 20 dB of the loudest, as a sine's: the square root of twice its variance.
double vibrato(const tones::Measure &m, long rate, double f0) {
    const double omega = 2 * kPi * f0 / static_cast<double>(rate);
    const std::vector<tones::Frame> &f = m.frames();
    double loudest = 0;
    for (const tones::Frame &x : f) loudest = std::max(loudest, std::norm(x.z[0]));
    std::vector<double> cents;
    for (std::size_t k = 1; k < f.size(); ++k) {
        if (std::norm(f[k].z[0]) < kLoudShare * loudest || std::norm(f[k - 1].z[0]) < kLoudShare * loudest) continue;
        const double d = tones::wrap(std::arg(f[k].z[0]) - std::arg(f[k - 1].z[0]) - omega * m.hop());
        cents.push_back(1200 * std::log2(1 + d / (omega * m.hop())));
    }
    if (cents.size() < 3) return 0;
    double sum = 0, squares = 0;
    for (double v : cents) sum += v;
    const double avg = sum / static_cast<double>(cents.size());
    for (double v : cents) squares += (v - avg) * (v - avg);
    return std::sqrt(2 * squares / static_cast<double>(cents.size() - 1));
}

}  // namespace

bool reference_hz(const std::string &text, double *hz) {
    if (text.empty()) return false;
    double v = 0;
    char *end = nullptr;
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') {
        v = std::strtod(text.c_str(), &end);
        if (*end) return false;
    } else {
        static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G, from C
        const char letter = static_cast<char>(text[0] & ~0x20);
        if (letter < 'A' || letter > 'G') return false;
        int semitone = kSemitone[letter - 'A'];
        std::size_t at = 1;
        if (at < text.size() && (text[at] == '#' || text[at] == 'b')) semitone += text[at] == '#' ? 1 : -1, ++at;
        if (at + 1 != text.size() || text[at] < '0' || text[at] > '9') return false;
        const int octave = text[at] - '0';
        v = 440 * std::pow(2.0, ((octave - 4) * 12 + semitone - 9) / 12.0);
    }
    if (!(v >= kLowestHz && v <= kHighestHz)) return false;
    *hz = v;
    return true;
}

Tuning read(long rate, int channels, int channel, const Take &take, double reference) {
    Tuning t;
    t.reference_hz = reference;
    const Channel c{take, std::max(channels, 1), std::min(channel, std::max(channels, 1) - 1)};
    const Survey s = survey(rate, c);
    if (!s.played) {
        t.why = NoTuning::Unread;
        return t;
    }
    if (s.loudest < kSilent) {
        t.why = NoTuning::Silent;
        return t;
    }
    const double f0 = fundamental(s, rate, &t.why);
    if (!t.ok()) return t;
    t.hz = f0;
    // The vibrato's frames are taken as the reading first plays the pair.
    const double near[2] = {f0, reference};
    const Take pair = against(c, rate, f0, reference);
    tones::Measure frames = vibrato_frames(rate, f0);
    bool fed = false;
    t.reading = listen_near(rate, [&](const Block &block) {
        const bool feed = !fed;
        fed = true;
        return pair([&](const float *two, std::size_t n) {
            if (feed) frames.add(two, n);
            block(two, n);
        });
    }, s.frames, near);
    const Reading &r = t.reading;
    switch (r.why) {
        case NoReading::None: break;
        case NoReading::Unread: t.why = NoTuning::Unread; return t;
        case NoReading::TooShort: t.why = NoTuning::TooShort; return t;
        case NoReading::SilentLeft: case NoReading::NoToneLeft: case NoReading::NotTogether: t.why = NoTuning::NoTone; return t;
        default:
            if (r.left_hz > 0) t.hz = r.left_hz;
            t.why = NoTuning::NoRatio;
            return t;
    }
    t.a = r.a, t.b = r.b, t.hz = r.left_hz;
    // The reading's detune is the take's, against exactly a/b of the reference.
    t.cents = 1200 * std::log2(r.left_hz * r.b / (reference * r.a));
    t.turn_seconds = t.in_tune() ? 0 : 1 / std::fabs(r.b * r.left_hz - r.a * reference);
    const double width = vibrato(frames, rate, f0);
    t.vibrato_cents = width > kLeastVibrato ? width : 0;
    return t;
}

std::string tuning_text(const Tuning &t, bool polish) {
    using texts::Text;
    std::string s = interval_name(t.a, t.b, polish) + "; ";
    if (t.in_tune()) s += texts::text(polish, Text::InTune);
    else
        s += texts::text(polish, t.cents > 0 ? Text::CentsSharp : Text::CentsFlat, {numbers::decimal(std::fabs(t.cents), 1, polish)}) + "; " +
             texts::text(polish, Text::TurnsEvery, {numbers::decimal(t.turn_seconds, 2, polish)});
    s += "; " + texts::text(polish, Text::ToneHz, {numbers::decimal(t.hz, 1, polish)});
    if (t.vibrato_cents > 0) s += "; " + texts::text(polish, Text::Vibrato, {numbers::decimal(t.vibrato_cents, 1, polish)});
    return s;
}

std::string no_tuning_text(const Tuning &t, bool polish) {
    using texts::Text;
    switch (t.why) {
        case NoTuning::None: return "";
        case NoTuning::Silent: return texts::text(polish, Text::TakeSilent);
        case NoTuning::NoTone: return texts::text(polish, Text::TakeNoTone);
        case NoTuning::Chord: return texts::text(polish, Text::TakeChord);
        case NoTuning::NoRatio:
            return texts::text(polish, Text::TakeNoRatio, {numbers::decimal(t.hz, 1, polish), numbers::decimal(t.reference_hz, 1, polish)});
        case NoTuning::TooShort: return texts::text(polish, Text::TooShort);
        case NoTuning::Unread: return texts::text(polish, Text::Unread);
    }
    return "";
}

}  // namespace tuning
