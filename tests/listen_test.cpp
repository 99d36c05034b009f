// listen_test.cpp - reading a figure from sound: the program's own sound
// reads back to a state that draws the same curve, and signals made here
// with their own sine (a start mid-period, unequal gains and DC, noise,
// other rates and base frequencies, short takes, detuned pairs) read within
// 0.5 degree, 0.2 cent and 1 % of the turn time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "listen.h"
#include "sound.h"

namespace {

constexpr double kPi = 3.141592653589793;

int gcd(int x, int y) { return y ? gcd(y, x % y) : x; }

double mod360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360 : d;
}

// How far phase p is from the phases that draw the curve of a : b at phi
// (both reduced): time shifted by a period of y, or run backwards.
double off_curve(int a, int b, double phi, double p) {
    double best = 360;
    for (int k = 0; k < b; ++k)
        for (double c : {phi + 360.0 * k / b, 180.0 - 180.0 * a / b - phi + 360.0 * k / b}) {
            const double d = std::fabs(mod360(c) - mod360(p));
            best = std::min({best, d, 360 - d});
        }
    return best;
}

Reading read_all(const std::vector<float> &frames, long rate, int channels = 2, std::size_t block = 4096) {
    Listener l(rate, channels);
    for (std::size_t i = 0; i < frames.size() / channels; i += block)
        l.add(frames.data() + i * channels, std::min(block, frames.size() / channels - i));
    return l.read();
}

// Two sines of the test's own: left g sin(2 pi fl n / rate + tl) + dc, right likewise.
struct Pair {
    double fl, fr, tl, tr, gl = 0.5, gr = 0.5, dl = 0, dr = 0, noise = 0;
};

std::vector<float> make(const Pair &p, long rate, double seconds, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, p.noise > 0 ? p.noise : 1);
    const long n = std::lround(seconds * rate);
    std::vector<float> s(2 * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        s[2 * i] = static_cast<float>(p.gl * std::sin(2 * kPi * p.fl * i / rate + p.tl) + p.dl + (p.noise > 0 ? p.noise * noise(random) : 0));
        s[2 * i + 1] = static_cast<float>(p.gr * std::sin(2 * kPi * p.fr * i / rate + p.tr) + p.dr + (p.noise > 0 ? p.noise * noise(random) : 0));
    }
    return s;
}

// Every a : b from 1 to 10 at four phases and three rates, quantised as the
// tool's 16-bit WAV is.
TEST(Listen, TheProgramsOwnSoundReadsBackToTheSameCurve) {
    double worst = 0;
    for (long rate : {8000L, 44100L, 192000L})
        for (int a = 1; a <= 10; ++a)
            for (int b = 1; b <= 10; ++b)
                for (int phase : {0, 37, 90, 271}) {
                    const long n = rate / 4;
                    std::vector<float> s(2 * static_cast<std::size_t>(n));
                    for (long i = 0; i < n; ++i) figure_sample(State{a, b, phase}, rate, i, &s[2 * i], &s[2 * i + 1]);
                    for (float &v : s) v = std::round(v * 32767) / 32767;  // as a 16-bit WAV holds it
                    const Reading r = read_all(s, rate);
                    const int g = gcd(a, b);
                    ASSERT_TRUE(r.ok()) << a << ":" << b << " at " << phase << ", " << rate << " Hz: "
                                        << no_reading_text(r, false);
                    ASSERT_EQ(r.a, a / g) << a << ":" << b << " at " << rate;
                    ASSERT_EQ(r.b, b / g) << a << ":" << b << " at " << rate;
                    EXPECT_FALSE(r.detuned()) << a << ":" << b << " at " << rate << ": " << r.cents << " cents";
                    const double off = off_curve(r.a, r.b, phase, r.fi_st);
                    worst = std::max(worst, off_curve(r.a, r.b, phase, r.phi));
                    EXPECT_LE(off, 0.5) << a << ":" << b << " at " << phase << ", " << rate << " Hz read " << r.fi_st;
                }
    std::printf("the program's own sound: the phase at most %.4f degree off\n", worst);
}

TEST(Listen, AWholePhaseReadsBackAsItself) {
    // 3 : 2 at 37 degrees reads 37, not 53, 217 or 233.
    const long rate = 48000;
    std::vector<float> s(2 * 24000);
    for (long i = 0; i < 24000; ++i) figure_sample(State{3, 2, 37}, rate, i, &s[2 * i], &s[2 * i + 1]);
    const Reading r = read_all(s, rate);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.fi_st, 37);
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 37; 3:2 kwinta");
}

TEST(Listen, SignalsOfTheirOwnSine) {
    struct Case {
        const char *what;
        int a, b;
        double f0, cents;  // the base, and the left tone's detune
        long rate;
        double seconds, phi;  // the curve's phase at the first sample
        Pair extra;           // gains, DC, noise; tr is where y starts
    };
    const Case cases[] = {
        {"3:2 at 100 Hz", 3, 2, 100, 0, 48000, 1, 37, {0, 0, 0, 0}},
        {"a start mid-period", 3, 2, 100, 0, 48000, 1, 37, {0, 0, 0, 2.1}},
        {"gains and DC", 5, 4, 100, 0, 48000, 1, 45, {0, 0, 0, 1.3, 0.08, 0.9, 0.2, -0.3}},
        {"noise of 0.05", 2, 5, 100, 0, 48000, 2, 12, {0, 0, 0, 0.4, 0.5, 0.5, 0, 0, 0.05}},
        {"8 kHz", 7, 3, 100, 0, 8000, 1, 200, {0, 0, 0, 5.0}},
        {"192 kHz", 9, 10, 100, 0, 192000, 1, 300, {0, 0, 0, 0.7}},
        {"150 Hz", 1, 3, 150, 0, 44100, 1, 80, {0, 0, 0, 3.3}},
        {"440 Hz", 4, 3, 440, 0, 48000, 1, 10, {0, 0, 0, 0.2}},
        {"a short take, 0.2 s", 3, 4, 100, 0, 48000, 0.2, 150, {0, 0, 0, 1.9, 0.5, 0.5, 0, 0, 0.05}},
        {"detuned by +5 cents", 3, 2, 100, 5, 48000, 2, 37, {0, 0, 0, 0.9}},
        {"detuned by -3 cents, noisy", 5, 3, 150, -3, 44100, 2, 120, {0, 0, 0, 2.5, 0.3, 0.7, 0.1, 0, 0.05}},
        {"detuned by +0.5 cent, 8 kHz", 1, 2, 100, 0.5, 8000, 2, 60, {0, 0, 0, 4.4}},
    };
    double worst_phase = 0, worst_cents = 0, worst_turn = 0;
    for (const Case &c : cases) {
        Pair p = c.extra;
        p.fr = c.b * c.f0;
        p.fl = c.a * c.f0 * std::pow(2.0, c.cents / 1200);
        // x = sin(a t + phi), y = sin(b t) at t0 = tr / b: the left's phase there.
        p.tl = c.phi * kPi / 180 + static_cast<double>(c.a) / c.b * p.tr;
        if (p.gl == 0) p.gl = 0.5, p.gr = 0.5;
        const Reading r = read_all(make(p, c.rate, c.seconds), c.rate);
        ASSERT_TRUE(r.ok()) << c.what << ": " << no_reading_text(r, false);
        EXPECT_EQ(r.a, c.a) << c.what;
        EXPECT_EQ(r.b, c.b) << c.what;
        const double off = off_curve(c.a, c.b, c.phi, r.phi);
        EXPECT_LE(off, 0.5) << c.what << ": phase " << r.phi;
        EXPECT_LE(off_curve(c.a, c.b, c.phi, r.fi_st), 0.5) << c.what << ": read " << r.fi_st;
        worst_phase = std::max(worst_phase, off);
        if (c.cents != 0) {
            EXPECT_TRUE(r.detuned()) << c.what;
            EXPECT_NEAR(r.cents, c.cents, 0.2) << c.what;
            const double turn = 1 / std::fabs(c.b * p.fl - c.a * p.fr);
            EXPECT_NEAR(r.turn_seconds / turn, 1, 0.01) << c.what << ": " << r.turn_seconds << " s, not " << turn;
            worst_cents = std::max(worst_cents, std::fabs(r.cents - c.cents));
            worst_turn = std::max(worst_turn, std::fabs(r.turn_seconds / turn - 1));
        } else {
            EXPECT_FALSE(r.detuned()) << c.what << ": " << r.cents << " cents";
            EXPECT_EQ(r.turn_seconds, 0) << c.what;
        }
    }
    std::printf("signals of their own: phase at most %.3f degree off, detune %.4f cent, turn time %.3f %%\n",
                worst_phase, worst_cents, 100 * worst_turn);
}

TEST(Listen, NoReadingWithTheReason) {
    const long rate = 48000;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.2);
    std::vector<float> noisy(2 * 48000);
    for (float &v : noisy) v = static_cast<float>(noise(random));
    std::vector<float> half_noise = make(Pair{300, 200, 0, 0}, rate, 1);
    for (std::size_t i = 1; i < half_noise.size(); i += 2) half_noise[i] = static_cast<float>(noise(random));
    std::vector<float> silent_right = make(Pair{300, 200, 0, 0, 0.5, 0}, rate, 1);
    const struct {
        const char *what;
        std::vector<float> frames;
        int channels;
        NoReading why;
    } cases[] = {
        {"one channel", std::vector<float>(48000, 0.25f), 1, NoReading::OneChannel},
        {"a silent channel", silent_right, 2, NoReading::SilentRight},
        {"noise with no tone", noisy, 2, NoReading::NoToneLeft},
        {"noise in one channel", half_noise, 2, NoReading::NoToneRight},
        {"1130 Hz against 100 Hz", make(Pair{1130, 100, 0, 0}, rate, 1), 2, NoReading::RatioBeyondTen},
        {"40 ms", make(Pair{300, 200, 0, 0}, rate, 0.04), 2, NoReading::TooShort},
        {"fewer than two periods of 20 Hz", make(Pair{60, 20, 0, 0}, rate, 0.08), 2, NoReading::TooShort},
        {"nothing", {}, 2, NoReading::TooShort},
    };
    for (const auto &c : cases) {
        const Reading r = read_all(c.frames, rate, c.channels);
        EXPECT_EQ(static_cast<int>(r.why), static_cast<int>(c.why)) << c.what << ": " << no_reading_text(r, false);
        EXPECT_FALSE(no_reading_text(r, true).empty()) << c.what;
    }
    EXPECT_EQ(no_reading_text(read_all(make(Pair{1130, 100, 0, 0}, rate, 1), rate), false),
              "the frequencies' ratio, 11.3 : 1, is not one of whole numbers from 1 to 10");
}

TEST(Listen, TheDetunedReadingInWords) {
    Reading r;
    r.a = 3, r.b = 2, r.fi_st = 37, r.cents = 5.04, r.turn_seconds = 0.4012;
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 37; 3:2 kwinta; odstrojenie +5,0 centa; obrót co 0,40 s");
    r.a = 2, r.b = 5, r.fi_st = 12, r.cents = -0.05, r.turn_seconds = 0;
    EXPECT_EQ(reading_text(r), "a = 2, b = 5, fi_st = 12; 5:2 tercja wielka + oktawa");
    r.cents = -12.345, r.turn_seconds = 1.234;
    EXPECT_EQ(reading_text(r), "a = 2, b = 5, fi_st = 12; 5:2 tercja wielka + oktawa; odstrojenie -12,3 centa; obrót co 1,23 s");
    EXPECT_EQ(reading_text(r, false), "a = 2, b = 5, fi_st = 12; 5:2 major third + octave; detuned -12.3 cents; turns every 1.23 s");
}

}  // namespace
