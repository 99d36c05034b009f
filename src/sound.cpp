// sound.cpp - the figure's samples.
#include "sound.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

long gcd(long x, long y) {
    while (y) {
        const long t = x % y;
        x = y;
        y = t;
    }
    return x;
}

}  // namespace

void figure_sample(State s, long rate, long long n, float *left, float *right) {
    // n reduced to one whole-periods span first: t stays small, so the
    // samples do not lose precision however long the sound runs.
    const long span = whole_periods(rate);
    const double t = kTwoPi * kBaseHz * static_cast<double>(n % span) / static_cast<double>(rate);
    *left = static_cast<float>(kLoudness * std::sin(s.a * t + s.fi_st * 3.141592653589793 / 180));
    *right = static_cast<float>(kLoudness * std::sin(s.b * t));
}

long whole_periods(long rate) {
    // f0 = 100 Hz repeats every rate / 100 samples; the least whole number
    // of samples that is a whole number of those periods.
    return rate / gcd(rate, static_cast<long>(kBaseHz));
}

FigureSound::FigureSound(long rate, State s, bool faded_in)
    : rate_(rate), fade_(rate / 100 > 0 ? rate / 100 : 1), now_(s), was_(s), gain_(faded_in ? 0 : fade_) {}

void FigureSound::set(State s) {
    if (s.a == now_.a && s.b == now_.b) {
        now_.fi_st = s.fi_st;  // a step of the phase: at once
        if (left_of_change_ == 0) was_ = now_;
        return;
    }
    was_ = now_;
    now_ = s;
    left_of_change_ = fade_;
}

void FigureSound::start() { on_ = true; }
void FigureSound::stop() { on_ = false; }

void FigureSound::fill(float *out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i, ++n_) {
        float l, r;
        figure_sample(now_, rate_, n_, &l, &r);
        if (left_of_change_ > 0) {
            float ol, orr;
            figure_sample(was_, rate_, n_, &ol, &orr);
            const float w = static_cast<float>(left_of_change_) / static_cast<float>(fade_);  // the old one's share
            l = w * ol + (1 - w) * l;
            r = w * orr + (1 - w) * r;
            if (--left_of_change_ == 0) was_ = now_;
        }
        if (on_ && gain_ < fade_) ++gain_;
        if (!on_ && gain_ > 0) --gain_;
        if (gain_ < fade_) {
            const float g = static_cast<float>(gain_) / static_cast<float>(fade_);
            l *= g;
            r *= g;
        }
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
}
