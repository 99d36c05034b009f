// tone_frames.cpp - the window and the interval's t.
#include "reading/tone_frames.h"

#include <algorithm>
#include <cmath>

namespace tones {

// Student's t for a two-sided 95 % interval with nu degrees of freedom
// (Cornish-Fisher's expansion about the normal's 1.96: within 0.1 % from 3 on).
double t975(int nu) {
    const double z = 1.959963984540054, v = static_cast<double>(nu);
    const double z3 = z * z * z, z5 = z3 * z * z, z7 = z5 * z * z;
    return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v);
}

double wrap(double ph) { return ph - 2 * kPi * std::floor((ph + kPi) / (2 * kPi)); }

double peak_bin(double left, double at, double right, std::size_t k) {
    const double l = std::log(left + 1e-300), m = std::log(at + 1e-300), r = std::log(right + 1e-300), curve = l - 2 * m + r;
    return static_cast<double>(k) + (curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0);
}

Loudest loudest_bin(const std::vector<std::complex<double>> &spectrum, std::size_t half, std::size_t from) {
    std::size_t peak = from;
    double total = 0, near = 0;
    for (std::size_t k = 1; k < half; ++k) total += std::norm(spectrum[k]);
    for (std::size_t k = from; k + 2 < half; ++k)
        if (std::norm(spectrum[k]) > std::norm(spectrum[peak])) peak = k;
    for (std::size_t k = std::max<std::size_t>(peak, 3) - 2; k <= peak + 2 && k < half; ++k) near += std::norm(spectrum[k]);
    return {peak, total > 0 ? near / total : 0};
}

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

}  // namespace tones
