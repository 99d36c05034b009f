// bode_test.cpp - a circuit's response from one take of a stepped sine: the
// sweep through filters that are FFmpeg's, not ours, read step by step
// against each filter's response measured from its own output samples; a
// card's skew divided out by a loopback; a generator's uneven steps; a weak
// step kept; and the takes that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "reading/bode.h"
#include "child.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr long kRate = 48000;

std::vector<float> sweep_of(const bode::Sweep &s) {
    std::vector<float> f(2 * static_cast<std::size_t>(bode::sweep_frames(s)));
    bode::SweepTone tone(s);
    std::size_t at = 0, got;
    while ((got = tone.next(f.data() + 2 * at, 1000)) > 0) at += got;
    EXPECT_EQ(at, f.size() / 2);
    return f;
}

// The right channel through one of FFmpeg's filters (the left as it was),
// unless the filter names its channel.
std::vector<float> filtered(const std::vector<float> &in, const std::string &filter) {
    Folder dir;
    const std::string from = dir.path + "/in.raw", to = dir.path + "/out.raw";
    std::FILE *f = std::fopen(from.c_str(), "wb");
    std::fwrite(in.data(), sizeof(float), in.size(), f);
    std::fclose(f);
    const Result r = run({"/usr/bin/ffmpeg", "-v", "error", "-f", "f32le", "-ar", std::to_string(kRate), "-ac", "2", "-i", from,
                          "-af", filter.find("c=") == std::string::npos ? filter + ":c=FR" : filter, "-f", "f32le", to});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string bytes = read_file(to);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    EXPECT_EQ(out.size(), in.size()) << filter;
    return out;
}

// Y/X at a known frequency over frames [from, to): each channel's sine
// fitted by least squares to its samples.
std::complex<double> fitted_response(const std::vector<float> &s, double hz, std::size_t from, std::size_t to) {
    std::complex<double> z[2];
    for (int c = 0; c < 2; ++c) {
        double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
        for (std::size_t n = from; n < to; ++n) {
            const double w = 2 * kPi * hz * static_cast<double>(n) / kRate, co = std::cos(w), si = std::sin(w), y = s[2 * n + c];
            cc += co * co, ss += si * si, cs += co * si, yc += y * co, ys += y * si;
        }
        const double det = cc * ss - cs * cs, a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
        z[c] = std::complex<double>(a, -b);  // a cos + b sin = Re((a - i b) e^{i w})
    }
    return z[1] / z[0];
}

// Each step's own response, from the last half of its samples.
std::vector<std::complex<double>> responses(const bode::Sweep &s, const std::vector<float> &f) {
    std::vector<std::complex<double>> out;
    const double step = s.step_seconds * kRate;
    for (int k = 0; k < s.steps; ++k)
        out.push_back(fitted_response(f, bode::step_hz(s, k), static_cast<std::size_t>((k + 0.5) * step),
                                      static_cast<std::size_t>((k + 1) * step)));
    return out;
}

// A take as recorded: silence before, noise on both channels throughout.
std::vector<float> recorded(const std::vector<float> &f, double silence, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0, noise);
    std::vector<float> out(2 * static_cast<std::size_t>(silence * kRate), 0.0f);
    out.insert(out.end(), f.begin(), f.end());
    out.insert(out.end(), 2 * static_cast<std::size_t>(0.2 * kRate), 0.0f);
    for (float &v : out) v = static_cast<float>(v + n(random));
    return out;
}

// The right channel a sample late and this much weaker: a card's skew.
std::vector<float> skewed(std::vector<float> f, double db) {
    const double g = std::pow(10.0, db / 20);
    for (std::size_t n = f.size() / 2 - 1; n > 0; --n) f[2 * n + 1] = static_cast<float>(g * f[2 * (n - 1) + 1]);
    f[1] = 0;
    return f;
}

double db(std::complex<double> h) { return 20 * std::log10(std::abs(h)); }
double degrees(std::complex<double> h) { return std::arg(h) * 180 / kPi; }
double angle_off(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

bode::Bode read(const std::vector<float> &f, int channels = 2) {
    return bode::read(f.data(), f.size() / static_cast<std::size_t>(channels), kRate, channels);
}

void expect_steps(const bode::Bode &b, const bode::Sweep &s, const std::vector<std::complex<double>> &truth,
                  double degrees_within, double db_within, const std::string &what) {
    ASSERT_TRUE(b.ok()) << what << ": " << bode::no_bode_text(b, false);
    ASSERT_EQ(b.steps.size(), truth.size()) << what;
    for (std::size_t k = 0; k < truth.size(); ++k) {
        const bode::Step &st = b.steps[k];
        const double hz = bode::step_hz(s, static_cast<int>(k));
        EXPECT_NEAR(st.hz, hz, hz * 5e-4) << what << ", step " << k;
        EXPECT_LT(angle_off(st.angle, degrees(truth[k])), degrees_within) << what << " at " << hz << " Hz";
        EXPECT_NEAR(st.gain_db, db(truth[k]), db_within) << what << " at " << hz << " Hz";
        EXPECT_FALSE(st.weak) << what << " at " << hz << " Hz";
    }
}

const bode::Sweep kDefault{};

// One-pole and second-order low-passes, a high-pass and an all-pass.
const char *const kFilters[] = {"lowpass=f=1000:p=1", "lowpass=f=1000", "highpass=f=1000", "allpass=f=1000"};

TEST(Bode, EachStepOfAFilterWithinATenthOfADegree) {
    const std::vector<float> sweep = sweep_of(kDefault);
    for (const char *filter : kFilters) {
        const std::vector<float> out = filtered(sweep, filter);
        const bode::Bode b = read(recorded(out, 0.7, 1e-4, 7));
        expect_steps(b, kDefault, responses(kDefault, out), 0.1, 0.05, filter);
    }
}

// The angle runs on from step to step: a second-order low-pass from near 0
// to near -180 degrees, an all-pass on past -180 to near -360.
TEST(Bode, TheAngleIsUnwrappedFromStepToStep) {
    for (const auto &[filter, last] : {std::pair{"lowpass=f=1000", -180.0}, std::pair{"allpass=f=1000", -360.0}}) {
        const bode::Bode b = read(recorded(filtered(sweep_of(kDefault), filter), 0.7, 1e-4, 3));
        ASSERT_TRUE(b.ok());
        EXPECT_NEAR(b.steps.front().angle, 0, 20) << filter;
        EXPECT_NEAR(b.steps.back().angle, last, 20) << filter;
        for (std::size_t k = 1; k < b.steps.size(); ++k) EXPECT_LT(b.steps[k].angle, b.steps[k - 1].angle + 1) << filter << " " << k;
    }
}

TEST(Bode, ALoopbackTakesTheCardsSkewOut) {
    const std::vector<float> sweep = sweep_of(kDefault);
    const bode::Bode loop = read(recorded(skewed(sweep, -0.5), 0.7, 1e-4, 11));
    ASSERT_TRUE(loop.ok());
    ASSERT_TRUE(loop.skew.known);
    EXPECT_NEAR(loop.skew.delay_samples, 1, 0.01);
    EXPECT_NEAR(loop.skew.gain_db, -0.5, 0.01);
    for (const char *filter : {"lowpass=f=1000:p=1", "allpass=f=1000"}) {
        const std::vector<float> out = filtered(sweep, filter);
        const std::vector<std::complex<double>> truth = responses(kDefault, out);
        const bode::Bode take = read(recorded(skewed(out, -0.5), 0.7, 1e-4, 13));
        expect_steps(bode::corrected(take, loop), kDefault, truth, 0.15, 0.05, std::string(filter) + " with the loopback");
        // Without it, off by the skew.
        ASSERT_TRUE(take.ok());
        const bode::Step &top = take.steps.back();
        EXPECT_NEAR(angle_off(top.angle, degrees(truth.back())), 360.0 * top.hz / kRate, 0.2);
        EXPECT_NEAR(top.gain_db - db(truth.back()), -0.5, 0.05);
    }
}

TEST(Bode, AStepBeyondTheLoopbackIsRefused) {
    bode::Sweep narrow = kDefault;
    narrow.high_hz = 5000, narrow.steps = 11;
    const bode::Bode loop = read(sweep_of(narrow)), take = read(sweep_of(kDefault));
    const bode::Bode b = bode::corrected(take, loop);
    EXPECT_EQ(b.why, bode::NoBode::OutsideLoopback);
    EXPECT_EQ(bode::no_bode_text(b, false), "the step at 5011.9 Hz lies beyond the loopback's steps (100.0 – 5000.0 Hz)");
}

// A generator turned by hand: seven steps of their own lengths at irregular
// frequencies, silence between them, each from a phase of its own.
TEST(Bode, AGeneratorsUnevenStepsWithGaps) {
    const double hz[] = {73.3, 210, 333.3, 1234.5, 2000, 4711, 9000};
    const double seconds[] = {0.4, 1.2, 0.55, 0.8, 0.45, 1.0, 0.6};
    std::vector<float> f;
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (int k = 0; k < 7; ++k) {
        f.insert(f.end(), 2 * static_cast<std::size_t>((0.1 + 0.05 * k) * kRate), 0.0f);
        const std::size_t from = f.size() / 2, n = static_cast<std::size_t>(seconds[k] * kRate);
        for (std::size_t i = 0; i < n; ++i) {
            const float x = static_cast<float>(0.4 * std::sin(2 * kPi * hz[k] * static_cast<double>(from + i) / kRate + k));
            f.push_back(x), f.push_back(x);
        }
        at.emplace_back(from + n / 2, from + n);
    }
    const std::vector<float> out = filtered(f, "lowpass=f=1500:p=1");
    const bode::Bode b = read(recorded(out, 0.3, 1e-4, 5));
    ASSERT_TRUE(b.ok()) << bode::no_bode_text(b, false);
    ASSERT_EQ(b.steps.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        const std::complex<double> truth = fitted_response(out, hz[k], at[k].first, at[k].second);
        EXPECT_NEAR(b.steps[k].hz, hz[k], hz[k] * 5e-4) << k;
        EXPECT_LT(angle_off(b.steps[k].angle, degrees(truth)), 0.1) << hz[k];
        EXPECT_NEAR(b.steps[k].gain_db, db(truth), 0.05) << hz[k];
    }
}

// An output cut off at one step: that step stays, weak, with a wide interval.
TEST(Bode, AWeakStepIsKept) {
    std::vector<float> f = sweep_of(kDefault);
    const std::size_t step = static_cast<std::size_t>(kDefault.step_seconds * kRate);
    for (std::size_t n = 10 * step; n < 11 * step; ++n) f[2 * n + 1] = 0;
    const bode::Bode b = read(recorded(f, 0.7, 1e-4, 9));
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.steps.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_EQ(b.steps[k].weak, k == 10) << k;
    EXPECT_GT(b.steps[10].angle_pm, 5);
    EXPECT_LT(b.steps[10].snr_db, 0);
    EXPECT_NEAR(b.steps[9].gain_db, 0, 0.01);
}

// A weak step moves no other angle: a notch's lost step and a stop band
// lost in noise, over several noises. Each step measured well reads the
// truth itself within its interval, not a turn away (the truth unwrapped
// down from the top step); a weak one stands within half a turn of its neighbours.
TEST(Bode, AWeakStepMovesNoOtherAngle) {
    const std::vector<float> sweep = sweep_of(kDefault);
    const struct {
        const char *filter;
        double noise;
    } cases[] = {
        {"bandreject=f=1000:width_type=h:w=100", 1e-3},
        {"highpass=f=3000:c=FR,highpass=f=3000:c=FR,highpass=f=3000:c=FR", 3.16e-3},
    };
    for (const auto &c : cases) {
        const std::vector<float> out = filtered(sweep, c.filter);
        const std::vector<std::complex<double>> h = responses(kDefault, out);
        std::vector<double> truth(h.size());
        truth.back() = degrees(h.back());
        for (std::size_t k = h.size() - 1; k-- > 0;) truth[k] = truth[k + 1] + std::remainder(degrees(h[k]) - truth[k + 1], 360.0);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const bode::Bode b = read(recorded(out, 0.5, c.noise, seed));
            ASSERT_TRUE(b.ok()) << c.filter;
            ASSERT_EQ(b.steps.size(), 21u) << c.filter;
            int weak = 0;
            for (std::size_t k = 0; k < 21; ++k) {
                const bode::Step &st = b.steps[k];
                const std::string at = std::string(c.filter) + ", seed " + std::to_string(seed) + ", step " + std::to_string(k);
                if (!st.weak) {
                    EXPECT_NEAR(st.angle, truth[k], 0.1 + 3 * st.angle_pm) << at;
                    continue;
                }
                ++weak;
                if (k == 0 || k == 20 || b.steps[k - 1].weak || b.steps[k + 1].weak) continue;
                const double lo = std::min(b.steps[k - 1].angle, b.steps[k + 1].angle), hi = std::max(b.steps[k - 1].angle, b.steps[k + 1].angle);
                EXPECT_GE(st.angle, lo - 180) << at;
                EXPECT_LE(st.angle, hi + 180) << at;
            }
            EXPECT_GE(weak, 1) << c.filter << ": the case shows no weak step";
        }
    }
}

// Short steps are read whole, and each is measured from a settled circuit
// (a slow pole at 20 Hz) whatever came before the first: its stretch starts
// at least 0.04 s into its step and ends within it.
TEST(Bode, ShortStepsSettledWhateverCameBefore) {
    bode::Sweep s = kDefault;
    s.step_seconds = 0.3;
    const std::vector<float> out = filtered(sweep_of(s), "lowpass=f=20:p=1");
    const std::vector<std::complex<double>> truth = responses(s, out);
    for (double silence : {0.0, 0.3, 0.305, 0.35, 0.6, 0.9}) {
        const bode::Bode b = read(recorded(out, silence, 1e-6, 2));
        const std::string at = "after " + std::to_string(silence) + " s of silence";
        expect_steps(b, s, truth, 0.1, 0.05, at);
        for (std::size_t k = 0; k < b.steps.size(); ++k) {
            const bode::Step &st = b.steps[k];
            const double from = silence + s.step_seconds * static_cast<double>(k);
            EXPECT_GT(st.snr_db, 40) << at << ", step " << k;
            EXPECT_GE(st.start, from + bode::kSettle) << at << ", step " << k;
            EXPECT_LE(st.start, from + 0.13) << at << ", step " << k;
            EXPECT_LE(st.start + st.seconds, from + s.step_seconds) << at << ", step " << k;
        }
    }
    // In noise the first step's S/N is its neighbour's, however long the silence before it.
    const std::vector<float> plain = sweep_of(s);
    for (double silence : {0.0, 0.3, 0.305, 0.35, 0.6, 0.9}) {
        const bode::Bode b = read(recorded(plain, silence, 1e-3, 4));
        ASSERT_TRUE(b.ok());
        EXPECT_NEAR(b.steps[0].snr_db, b.steps[1].snr_db, 3) << "after " << silence << " s of silence";
    }
}

// Sweeps at the bounds read back step for step: the lowest tones, the
// highest, the closest steps and the most of them.
TEST(Bode, SweepsAtTheirBoundsReadBack) {
    const struct {
        double low, high;
        int steps;
        double seconds;
    } cases[] = {{20, 2000, 11, 1.0}, {80, 21600, 21, 0.3}, {1000, 1100, 10, 0.5}, {20, 21600, 60, 1.0}, {300, 3000, 200, 0.3}};
    for (const auto &c : cases) {
        bode::Sweep s;
        s.low_hz = c.low, s.high_hz = c.high, s.steps = c.steps, s.step_seconds = c.seconds;
        const std::string what = std::to_string(c.low) + ":" + std::to_string(c.high) + ":" + std::to_string(c.steps);
        ASSERT_EQ(bode::sweep_bounds_error(s, false), "") << what;
        const std::vector<float> f = sweep_of(s);
        expect_steps(read(recorded(f, 0.3, 1e-4, 6)), s, std::vector<std::complex<double>>(static_cast<std::size_t>(c.steps), 1.0),
                     0.1, 0.05, what);
    }
}

// The leads as a student gets them wrong: the circuit's output unplugged
// (silent, or only the card's noise), and the two leads swapped.
TEST(Bode, DeadAndSwappedLeads) {
    const std::vector<float> sweep = sweep_of(kDefault);
    std::vector<float> dead = sweep, unplugged = sweep;
    std::mt19937 random(3);
    std::normal_distribution<double> card(0, 1e-5);
    for (std::size_t n = 0; n < dead.size() / 2; ++n) dead[2 * n + 1] = 0, unplugged[2 * n + 1] = static_cast<float>(card(random));
    const bode::Bode b = read(recorded(dead, 0.5, 0, 1));
    EXPECT_EQ(b.why, bode::NoBode::SilentRight);
    EXPECT_EQ(bode::no_bode_text(b, false), "the right channel is silent");
    EXPECT_EQ(read(unplugged).why, bode::NoBode::SilentRight) << "the card's own noise on an unplugged input";
    // One step silent: kept, marked, no number of it shown.
    std::vector<float> gap = sweep;
    const std::size_t step = static_cast<std::size_t>(kDefault.step_seconds * kRate);
    for (std::size_t n = 4 * step; n < 5 * step; ++n) gap[2 * n + 1] = 0;
    const bode::Bode g = read(gap);
    ASSERT_TRUE(g.ok());
    ASSERT_EQ(g.steps.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_EQ(g.steps[k].shown(), k != 4) << k;
    // Swapped on a notch: the step where x is lost is kept, and said.
    const bode::Bode notch = read(recorded(filtered(sweep, "bandreject=f=1000:width_type=h:w=100:c=FL"), 0.5, 1e-3, 2));
    ASSERT_TRUE(notch.ok()) << bode::no_bode_text(notch, false);
    ASSERT_EQ(notch.steps.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_EQ(notch.steps[k].x_lost, k == 10) << k;
    EXPECT_NEAR(notch.steps[10].hz, 1000, 0.5);
    EXPECT_EQ(bode::leads_of(notch), bode::Leads::XLost);
    // Swapped on a passive low-pass: y over x by more than 20 dB at most steps.
    const bode::Bode rc = read(recorded(filtered(sweep, "lowpass=f=100:p=1:c=FL"), 0.5, 1e-5, 3));
    ASSERT_TRUE(rc.ok());
    EXPECT_EQ(bode::leads_of(rc), bode::Leads::YLouder);
    const bode::Bode right_way = read(recorded(filtered(sweep, "lowpass=f=100:p=1"), 0.5, 1e-5, 3));
    EXPECT_EQ(bode::leads_of(right_way), bode::Leads::Fine);
}

// A take too quiet for its steps says how loud it was.
TEST(Bode, AQuietTakeNamesItsLevel) {
    std::vector<float> quiet = sweep_of(kDefault);
    for (float &v : quiet) v *= 0.001f;
    const bode::Bode b = read(recorded(quiet, 0.5, 1e-3, 5));
    EXPECT_EQ(b.why, bode::NoBode::TooQuiet);
    const std::string text = bode::no_bode_text(b, false);
    const std::size_t at = text.find("at its loudest ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string level = text.substr(at + 15 + std::string("\u2212").size());
    EXPECT_NEAR(-std::stod(level), -59.5, 1) << text;
    // A loud take of a single tone is no quiet one.
    EXPECT_EQ(read(recorded(std::vector<float>(2 * kRate, 0.0f), 0, 0.1, 5)).why, bode::NoBode::TooFewSteps);
}

// The intervals are honest: over 1000 noisy steps each holds the truth 90
// to 99 % of the time (95 % stated; 88 % or a boundless one fails).
TEST(Bode, TheIntervalsHoldTheTruth) {
    bode::Sweep s = kDefault;
    s.steps = 5, s.low_hz = 200, s.high_hz = 3000;
    const std::vector<float> out = filtered(sweep_of(s), "lowpass=f=1000:p=1");
    const std::vector<std::complex<double>> truth = responses(s, out);
    int held_angle = 0, held_gain = 0, all = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const bode::Bode b = read(recorded(out, 0.2, 0.01, seed));
        ASSERT_TRUE(b.ok());
        ASSERT_EQ(b.steps.size(), truth.size());
        for (std::size_t k = 0; k < truth.size(); ++k, ++all) {
            held_angle += angle_off(b.steps[k].angle, degrees(truth[k])) <= b.steps[k].angle_pm;
            held_gain += std::fabs(b.steps[k].gain_db - db(truth[k])) <= b.steps[k].gain_pm_db;
        }
    }
    EXPECT_GE(held_angle, all * 90 / 100);
    EXPECT_LE(held_angle, all * 99 / 100);
    EXPECT_GE(held_gain, all * 90 / 100);
    EXPECT_LE(held_gain, all * 99 / 100);
    std::printf("held: the angle %d, the gain %d of %d\n", held_angle, held_gain, all);
}

TEST(Bode, TakesThatAreRefused) {
    const std::vector<float> sweep = sweep_of(kDefault);
    // One tone.
    std::vector<float> one(2 * kRate);
    for (std::size_t n = 0; n < one.size() / 2; ++n) one[2 * n] = one[2 * n + 1] = static_cast<float>(0.5 * std::sin(2 * kPi * 440 * n / kRate));
    EXPECT_EQ(read(one).why, bode::NoBode::TooFewSteps);
    // Mono.
    std::vector<float> mono(sweep.size() / 2);
    for (std::size_t n = 0; n < mono.size(); ++n) mono[n] = sweep[2 * n];
    EXPECT_EQ(read(mono, 1).why, bode::NoBode::OneChannel);
    // The right channel a fifth above the left at every step.
    std::vector<float> other = sweep;
    for (std::size_t n = 0; n < other.size() / 2; ++n)
        other[2 * n + 1] = static_cast<float>(0.5 * std::sin(2 * kPi * 1500 * n / kRate));
    const bode::Bode b = read(other);
    EXPECT_EQ(b.why, bode::NoBode::NotSameFrequency);
    EXPECT_EQ(bode::no_bode_text(b, true).rfind("kanały nie niosą tej samej częstotliwości: lewy 100,0 Hz, prawy ", 0), 0u)
        << bode::no_bode_text(b, true);
}

TEST(Bode, TheSweepsToneRunsOnWithoutAJump) {
    bode::Sweep s = kDefault;
    s.step_seconds = 0.3;
    const std::vector<float> f = sweep_of(s);
    ASSERT_EQ(f.size(), 2u * 21 * 14400);
    double worst = 0;
    for (std::size_t n = 1; n < f.size() / 2; ++n) {
        EXPECT_EQ(f[2 * n], f[2 * n + 1]);
        worst = std::max(worst, static_cast<double>(std::fabs(f[2 * n] - f[2 * n - 2])));
    }
    // The largest step between samples is the top tone's own slope: 0.5 * 2 pi 10 kHz / 48 kHz.
    EXPECT_LT(worst, 0.5 * 2 * kPi * 10000 / kRate * 1.001);
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto &[low, high, steps, seconds, want] : std::vector<std::tuple<double, double, int, double, bool>>{
             {20, 21600, 2, 1.0, true}, {19.9, 100, 2, 1.0, false}, {100, 21601, 2, 0.5, false}, {inf, 2000, 3, 0.5, false},
             {500, 400, 5, 0.5, false}, {100, 1000, 1, 0.5, false}, {300, 3000, 200, 0.5, true}, {300, 3000, 201, 0.5, false},
             {80, 1000, 5, 0.3, true}, {79, 1000, 5, 0.3, false}, {20, 2000, 11, 0.5, false}, {1000, 1100, 10, 0.5, true},
             {1000, 1100, 11, 0.5, false}, {20, 21600, 60, 1.0, true}, {20, 21600, 61, 1.0, false}}) {
        bode::Sweep t;
        t.low_hz = low, t.high_hz = high, t.steps = steps, t.step_seconds = seconds;
        EXPECT_EQ(bode::sweep_bounds_error(t, false).empty(), want) << low << " " << high << " " << steps << " " << seconds;
    }
}

}  // namespace
