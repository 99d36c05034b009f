// sound.cpp - the figure's samples.
#include "sound/sound.h"

#include <cmath>
#include <numeric>

#include "reading/pi.h"

namespace {

constexpr double kTwoPi = 2 * kPi;

}  // namespace

void figure_sample(State s, long rate, long long n, float *left, float *right) {
    figure_sample_at(s.a, s.b, s.fi_st, rate, n, left, right);
}

void figure_sample_at(int a, int b, double phase, long rate, long long n, float *left, float *right) {
    // n reduced to one whole-periods span first: t stays small, so the
    // samples do not lose precision however long the sound runs.
    const long span = whole_periods(rate);
    const double t = kTwoPi * kBaseHz * static_cast<double>(n % span) / static_cast<double>(rate);
    *left = static_cast<float>(kLoudness * std::sin(a * t + phase * kPi / 180));
    *right = static_cast<float>(kLoudness * std::sin(b * t));
}

long whole_periods(long rate) {
    // f0 = 100 Hz repeats every rate / 100 samples; the least whole number
    // of samples that is a whole number of those periods.
    return rate / std::gcd(rate, static_cast<long>(kBaseHz));
}
