// listen.cpp - reading a figure from two signals.
#include "listen.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>

#include "interval.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFirstSeconds = 0.3;        // the first estimate's samples: at least this long
constexpr double kSilent = 1e-4;             // RMS below this (-80 dBFS) is silence
constexpr double kToneShare = 0.3;           // less of the energy at the tone than this is noise
constexpr double kMaxCents = 50;             // farther than this from every a : b is no ratio of them
constexpr int kCycles = 8;                   // a frame holds this many periods of the lower tone

double wrap(double ph) { return ph - 2 * kPi * std::floor((ph + kPi) / (2 * kPi)); }

double degrees_360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360 : d;
}

int gcd(int x, int y) { return y ? gcd(y, x % y) : x; }

// A Hann window of n samples, symmetric about (n - 1) / 2: its cosine
// turned by a rotation a sample rather than computed for each.
std::vector<double> hann_window(std::size_t n) {
    std::vector<double> w(n);
    const double step = 2 * kPi / static_cast<double>(n);
    const double cs = std::cos(step), sn = std::sin(step);
    double re = std::cos(step / 2), im = std::sin(step / 2);
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = 0.5 - 0.5 * re;
        const double r = re * cs - im * sn;
        im = re * sn + im * cs;
        re = r;
    }
    return w;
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

// A number to so many decimals (1 or 2) with a decimal comma, and its sign
// when signed: +5,0. (By hand: printf's floating point would double the
// page's size.)
std::string comma(double v, int decimals, bool sign) {
    const long long scale = decimals == 1 ? 10 : 100;
    if (!(std::fabs(v) < 1e12)) v = 0;  // not a number the readings give
    const long long whole = std::llround(std::fabs(v) * static_cast<double>(scale));
    std::string digits = std::to_string(whole % scale);
    while (static_cast<int>(digits.size()) < decimals) digits.insert(0, "0");
    const std::string front = v < 0 && whole ? "-" : sign ? "+" : "";
    return front + std::to_string(whole / scale) + "," + digits;
}

}  // namespace

Listener::Listener(long rate, int channels) : rate_(rate), channels_(channels) {
    // A power of two of at least kFirstSeconds: 16384 samples at 48 kHz.
    first_size_ = 1024;
    while (static_cast<double>(first_size_) < kFirstSeconds * static_cast<double>(rate)) first_size_ *= 2;
}

void Listener::add(const float *frames, std::size_t count) {
    total_ += static_cast<long long>(count);
    if (channels_ < 2) return;
    std::size_t i = 0;
    if (!started_) {
        for (; i < count && first_frames_ < first_size_; ++i, ++first_frames_) {
            first_.push_back(frames[i * channels_]);
            first_.push_back(frames[i * channels_ + 1]);
        }
        if (first_frames_ < first_size_) return;
        start();
    }
    if (i < count) {
        // The rest in the same layout as the first samples: left, right.
        std::vector<float> pair;
        pair.reserve(2 * 4096);
        for (; i < count;) {
            pair.clear();
            for (std::size_t j = 0; j < 4096 && i < count; ++j, ++i) {
                pair.push_back(frames[i * channels_]);
                pair.push_back(frames[i * channels_ + 1]);
            }
            measure(pair.data(), pair.size() / 2);
        }
    }
}

void Listener::start() {
    started_ = true;
    const std::size_t n = first_frames_;
    if (n < 8) return;
    std::size_t nfft = 1024;
    while (nfft < n) nfft *= 2;
    static Eigen::FFT<double> fft;  // keeps its plans from one reading to the next
    std::vector<double> in(nfft), hann = hann_window(n);
    std::vector<std::complex<double>> out;
    double low = 0;
    for (int c = 0; c < 2; ++c) {
        Tone &t = tone_[c];
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += first_[2 * i + c];
        t.mean = sum / static_cast<double>(n);
        double energy = 0;
        std::fill(in.begin(), in.end(), 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = first_[2 * i + c] - t.mean;
            energy += x * x;
            in[i] = x * hann[i];
        }
        t.energy = energy / static_cast<double>(n);
        fft.fwd(out, in);
        // The strongest bin above the lowest two, refined by a parabola
        // through the logarithms of it and its neighbours.
        std::size_t peak = 2;
        for (std::size_t k = 2; k + 1 < nfft / 2; ++k)
            if (std::norm(out[k]) > std::norm(out[peak])) peak = k;
        const double l = std::log(std::abs(out[peak - 1]) + 1e-300), m = std::log(std::abs(out[peak]) + 1e-300),
                     r = std::log(std::abs(out[peak + 1]) + 1e-300);
        const double curve = l - 2 * m + r;
        const double shift = curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0;
        t.hz = (static_cast<double>(peak) + shift) * static_cast<double>(rate_) / static_cast<double>(nfft);
        t.omega = 2 * kPi * t.hz / static_cast<double>(rate_);
        t.turn = std::polar(1.0, -t.omega);
        low = c == 0 ? t.hz : std::min(low, t.hz);
    }
    // Frames of kCycles periods of the lower tone, half overlapping; fewer
    // in a short take, so that it has at least two.
    long length = std::lround(kCycles * static_cast<double>(rate_) / std::max(low, 1.0));
    length = std::min<long>(length, static_cast<long>(total_ / 2));
    length = std::max<long>(4, length / 2 * 2);
    length_ = static_cast<int>(length);
    hop_ = length_ / 2;
    window_ = hann_window(static_cast<std::size_t>(length_));
    measure(first_.data(), first_frames_);
}

void Listener::measure(const float *frames, std::size_t count) {
    if (length_ == 0) return;
    for (std::size_t i = 0; i < count; ++i, ++n_) {
        const long long k1 = n_ / hop_;  // the frame that starts in this hop
        const int at1 = static_cast<int>(n_ - k1 * hop_);
        for (int c = 0; c < 2; ++c) {
            Tone &t = tone_[c];
            const double x = frames[2 * i + c] - t.mean;
            const int s1 = static_cast<int>(k1 & 1), s0 = 1 - s1;
            if (at1 == 0) t.frame[s1] = 0, t.frame_energy[s1] = 0;
            // This frame, at at1, and the one before it, at at1 + hop, if any.
            const double w1 = window_[at1] * x;
            t.frame[s1] += std::complex<double>(w1 * t.at.real(), w1 * t.at.imag());
            t.frame_energy[s1] += w1 * w1;
            if (k1 > 0) {
                const double w0 = window_[at1 + hop_] * x;
                t.frame[s0] += std::complex<double>(w0 * t.at.real(), w0 * t.at.imag());
                t.frame_energy[s0] += w0 * w0;
                if (at1 + hop_ == length_ - 1) {
                    // Frame k1 - 1 is complete: its phase at its centre.
                    const double centre = static_cast<double>((k1 - 1) * hop_) + 0.5 * (length_ - 1);
                    const double raw = std::arg(t.frame[s0]);
                    const double ph = t.count == 0 ? raw : t.last + wrap(raw - t.last);
                    t.last = ph;
                    t.count += 1;
                    t.sc += centre;
                    t.scc += centre * centre;
                    t.sp += ph;
                    t.scp += centre * ph;
                    t.tone += std::norm(t.frame[s0]);
                    t.total += t.frame_energy[s0];
                }
            }
            // (by hand: std::complex's product checks for infinities)
            const double re = t.at.real() * t.turn.real() - t.at.imag() * t.turn.imag();
            const double im = t.at.real() * t.turn.imag() + t.at.imag() * t.turn.real();
            t.at = {re, im};
            if (at1 == 0) t.at /= std::abs(t.at);
        }
    }
}

Reading Listener::read(bool newest) {
    Reading r;
    if (channels_ < 2) {
        r.why = NoReading::OneChannel;
        return r;
    }
    if (total_ < rate_ / 20 || total_ < 8) {
        r.why = NoReading::TooShort;
        return r;
    }
    if (!started_) start();
    for (int c = 0; c < 2; ++c)
        if (std::sqrt(tone_[c].energy) < kSilent) {
            r.why = c == 0 ? NoReading::SilentLeft : NoReading::SilentRight;
            return r;
        }
    // The share of each frame's energy at its tone: 1 for a pure tone.
    double sw = 0, sww = 0;
    for (double w : window_) sw += w, sww += w * w;
    for (int c = 0; c < 2; ++c) {
        const Tone &t = tone_[c];
        const double share = t.total > 0 ? 2 * t.tone * sww / (sw * sw * t.total) : 0;
        if (t.count >= 2 && share < kToneShare) {
            r.why = c == 0 ? NoReading::NoToneLeft : NoReading::NoToneRight;
            return r;
        }
    }
    const double low = std::min(tone_[0].hz, tone_[1].hz);
    if (tone_[0].count < 2 || tone_[1].count < 2 || static_cast<double>(total_) < 2 * rate_ / low) {
        r.why = NoReading::TooShort;
        return r;
    }
    // Each tone's line: the exact frequency, and the phase at the first sample.
    double theta[2], hz[2];
    for (int c = 0; c < 2; ++c) {
        const Tone &t = tone_[c];
        const double slope = (t.count * t.scp - t.sc * t.sp) / (t.count * t.scc - t.sc * t.sc);
        const double intercept = (t.sp - slope * t.sc) / t.count;
        hz[c] = (t.omega + slope) * static_cast<double>(rate_) / (2 * kPi);
        theta[c] = intercept + kPi / 2;  // x = sin(omega n + theta): its cosine's phase is theta - pi/2
        if (newest) theta[c] = wrap(theta[c] + (t.omega + slope) * static_cast<double>(total_ - 1));
    }
    r.left_hz = hz[0];
    r.right_hz = hz[1];
    // The nearest a : b, in cents.
    double best = 1e9;
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b) {
            if (gcd(a, b) != 1) continue;
            const double cents = 1200 * std::log2(hz[0] / hz[1] * b / a);
            if (std::fabs(cents) < std::fabs(best)) best = cents, r.a = a, r.b = b;
        }
    if (std::fabs(best) > kMaxCents) {
        r.why = NoReading::RatioBeyondTen;
        return r;
    }
    r.cents = best;
    const double beat = std::fabs(r.b * hz[0] - r.a * hz[1]);
    r.turn_seconds = r.detuned() && beat > 0 ? 1 / beat : 0;
    r.phi = degrees_360((theta[0] - static_cast<double>(r.a) / r.b * theta[1]) * 180 / kPi);
    r.fi_st = program_phase(r.phi, r.a, r.b);
    return r;
}

std::string reading_text(const Reading &r, bool polish) {
    std::string s = "a = " + std::to_string(r.a) + ", b = " + std::to_string(r.b) +
                    ", fi_st = " + std::to_string(r.fi_st) + "; " + interval_name(r.a, r.b, polish);
    if (!r.detuned()) return s;
    if (polish)
        return s + "; odstrojenie " + comma(r.cents, 1, true) + " centa; obrót co " + comma(r.turn_seconds, 2, false) + " s";
    std::string cents = comma(r.cents, 1, true), turn = comma(r.turn_seconds, 2, false);
    std::replace(cents.begin(), cents.end(), ',', '.');
    std::replace(turn.begin(), turn.end(), ',', '.');
    return s + "; detuned " + cents + " cents; turns every " + turn + " s";
}

std::string no_reading_text(const Reading &r, bool polish) {
    // The ratio, as 11,3 : 1 (or 1 : 11,3).
    auto ratio = [&r, polish]() {
        const bool up = r.left_hz >= r.right_hz;
        std::string s = comma(up ? r.left_hz / r.right_hz : r.right_hz / r.left_hz, 1, false);
        if (!polish) std::replace(s.begin(), s.end(), ',', '.');
        return up ? s + " : 1" : "1 : " + s;
    };
    switch (r.why) {
        case NoReading::None: return "";
        case NoReading::OneChannel:
            return polish ? "potrzebne dwa kanały: lewy to x, prawy to y" : "two channels are needed: the left is x, the right y";
        case NoReading::SilentLeft: return polish ? "lewy kanał milczy" : "the left channel is silent";
        case NoReading::SilentRight: return polish ? "prawy kanał milczy" : "the right channel is silent";
        case NoReading::NoToneLeft: return polish ? "w lewym kanale nie ma tonu, tylko szum" : "the left channel holds no tone, only noise";
        case NoReading::NoToneRight: return polish ? "w prawym kanale nie ma tonu, tylko szum" : "the right channel holds no tone, only noise";
        case NoReading::RatioBeyondTen:
            return polish ? "stosunek częstotliwości " + ratio() + " nie jest stosunkiem liczb od 1 do 10"
                          : "the frequencies' ratio, " + ratio() + ", is not one of whole numbers from 1 to 10";
        case NoReading::TooShort:
            return polish ? "za krótko: potrzeba co najmniej 50 ms i dwóch okresów niższego tonu"
                          : "too short: at least 50 ms and two periods of the lower tone are needed";
    }
    return "";
}
