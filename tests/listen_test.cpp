// listen_test.cpp - reading a figure from sound: the program's own sound
// reads back to a state that draws the same curve, and signals made here
// with their own sine (a start mid-period, unequal gains and DC, noise,
// other rates and base frequencies, short takes, detuned pairs) read within
// 0.5 degree, 0.2 cent and 1 % of the turn time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "reading/listen.h"
#include "sound/sound.h"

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

Reading read_all(const std::vector<float> &frames, long rate, int channels = 2) {
    return listen(frames.data(), frames.size() / static_cast<std::size_t>(channels), rate, channels);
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
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,0° ± 0,00°; y/x 0,0 dB");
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

// A take as a lab or a class records one: the two tones (any wave, gains,
// DC, hum, noise, clipping, a clock off or drifting) between stretches of
// silence or of the recorder's noise, with a fade-out.
struct Recorded {
    const char *what;
    int a, b;
    double phi;            // the curve's phase at the first sample of the file
    double cents = 0;      // the left tone's detune
    double f0 = 100;       // the base: left a f0, right b f0
    long rate = 48000;
    double seconds = 2;    // the tones' length
    double before = 0, after = 0, fade = 0;  // silence or noise around them, a fade-out at their end
    double floor = 0;      // the recorder's noise, sigma, over all of the take (0: digital silence)
    char wave = 's';       // s sine, q square, t triangle, w sawtooth, f a tuning fork (decaying, a partial)
    double clip = 0;       // hard clipping at this level (0: none)
    double drive = 0;      // overdrive: tanh of drive times the wave
    double hum = 0, dc = 0;  // 50 Hz hum's amplitude, and DC, on both
    double right_gain = 0.5;
    bool invert_right = false;
    double clock = 0, drift = 0;  // the recorder's clock: off by this share, and drifting by this share over the take
    bool mu_law = false;   // 8-bit mu-law, as the file would hold it
    double tolerance = 1;  // degrees
};

float mu_law_round(float x) {
    const double mu = 255, y = std::copysign(std::log1p(mu * std::min(1.0, std::fabs(static_cast<double>(x)))) / std::log1p(mu), x);
    const double q = std::round(y * 127) / 127;
    return static_cast<float>(std::copysign((std::pow(1 + mu, std::fabs(q)) - 1) / mu, q));
}

// A function generator's wave as its recording holds it: band-limited,
// its harmonics up to 20 kHz (those above half the rate are gone).
double wave_of(char kind, double ph, double hz, long rate) {
    if (kind == 's') return std::sin(ph);
    double v = 0;
    for (int k = 1; k * hz < std::min(20000.0, 0.5 * rate); ++k) {
        if (kind == 'q' && k % 2) v += 4 / kPi * std::sin(k * ph) / k;  // square
        if (kind == 't' && k % 2) v += 8 / (kPi * kPi) * ((k / 2) % 2 ? -1 : 1) * std::sin(k * ph) / (k * k);  // triangle
        if (kind == 'w') v += 2 / kPi * (k % 2 ? 1 : -1) * std::sin(k * ph) / k;  // a rising sawtooth
    }
    return kind == 'q' ? 0.8 * v : v;
}

std::vector<float> record(const Recorded &t, unsigned seed = 11) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    const double total = t.before + t.seconds + t.after, fr = t.b * t.f0, fl = t.a * t.f0 * std::pow(2.0, t.cents / 1200);
    const double tr = 0.7, tl = t.phi * kPi / 180 + static_cast<double>(t.a) / t.b * tr;
    const long n = std::lround(total * t.rate);
    std::vector<float> s(2 * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const double at = static_cast<double>(i) / t.rate;
        // The recorder's time: what its clock calls at is really this.
        const double clock = at * (1 + t.clock) + t.drift * at * at / (2 * total);
        const double from = at - t.before;  // into the tones
        double gate = from >= 0 && from < t.seconds ? 1 : 0;
        if (gate > 0 && t.fade > 0 && from > t.seconds - t.fade) gate = (t.seconds - from) / t.fade;
        for (int c = 0; c < 2; ++c) {
            const double ph = 2 * kPi * (c == 0 ? fl : fr) * clock + (c == 0 ? tl : tr);
            double v;
            if (t.wave == 'f') {
                // A fork: its tone decays over a second and a half, its first
                // partial, at 6.27 times, five times as fast.
                const double d = std::max(from, 0.0);
                v = std::exp(-d / 1.5) * std::sin(ph) + 0.3 * std::exp(-d / 0.3) * std::sin(6.27 * ph + 1.1);
            } else {
                v = wave_of(t.wave, ph, c == 0 ? fl : fr, t.rate);
            }
            if (t.drive > 0) v = std::tanh(t.drive * v) / std::tanh(t.drive);
            if (t.clip > 0) v = std::clamp(v * 1.5, -t.clip, t.clip) / t.clip;
            double g = c == 0 ? 0.5 : t.right_gain;
            if (c == 1 && t.invert_right) g = -g;
            double x = g * gate * v + t.dc + t.hum * std::sin(2 * kPi * 50 * clock + 0.3) + t.floor * noise(random);
            s[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)] = t.mu_law ? mu_law_round(static_cast<float>(x)) : static_cast<float>(x);
        }
    }
    return s;
}

// What a take's reading is checked against: the curve, and the detune.
void expect_reads(const Recorded &t, const Reading &r, double *worst_phase = nullptr, double *worst_cents = nullptr) {
    ASSERT_TRUE(r.ok()) << t.what << ": " << no_reading_text(r, false);
    EXPECT_EQ(r.a, t.a) << t.what;
    EXPECT_EQ(r.b, t.b) << t.what;
    // The right inverted is the right half a period of y on: the curve's phase a/b 180 degrees less.
    const double phi = t.invert_right ? t.phi - 180.0 * t.a / t.b : t.phi;
    const double off = off_curve(t.a, t.b, phi, r.phi);
    EXPECT_LE(off, t.tolerance) << t.what << ": the phase " << r.phi << " for " << phi;
    EXPECT_LE(off_curve(t.a, t.b, phi, r.fi_st), t.tolerance + 0.5) << t.what << ": fi_st " << r.fi_st;
    EXPECT_NEAR(r.cents, t.cents, 0.2) << t.what;
    if (worst_phase) *worst_phase = std::max(*worst_phase, off);
    if (worst_cents) *worst_cents = std::max(*worst_cents, std::fabs(r.cents - t.cents));
}

// The takes that failed when the first 0.3 s alone found the tones, and
// every frame had its full weight: each within 1 degree (2 for harmonics and
// clipping) and 0.2 cent.
TEST(Listen, TakesAsTheyAreRecorded) {
    using More = void (*)(Recorded &);  // what the take holds beyond its tones
    const std::pair<Recorded, More> rows[] = {
        {{"0.1 s of silence first", 3, 2, 37}, [](Recorded &t) { t.before = 0.1; }},
        {{"0.3 s of silence first", 3, 2, 37}, [](Recorded &t) { t.before = 0.3; }},
        {{"0.1 s of -60 dB noise first", 3, 2, 37}, [](Recorded &t) { t.before = 0.1, t.floor = 0.001; }},
        {{"1 s of silence at the end", 3, 2, 37}, [](Recorded &t) { t.after = 1; }},
        {{"+5 cents after 0.1 s of silence", 3, 2, 37, 5}, [](Recorded &t) { t.before = 0.1; }},
        {{"5:4 with 0.3 s of silence and a 0.8 s fade-out", 5, 4, 64},
         [](Recorded &t) { t.before = 0.3, t.seconds = 3.3, t.fade = 0.8; }},
        {{"0.5 s of the recorder's noise, then the tones", 3, 2, 37},
         [](Recorded &t) { t.before = 0.5, t.seconds = 2.5, t.floor = 0.0003; }},
        {{"1 s of -60 dB noise each side", 2, 3, 140}, [](Recorded &t) { t.before = 1, t.after = 1, t.floor = 0.001; }},
        {{"0.4 s of tones in 6 s of the recorder's noise", 3, 2, 37},
         [](Recorded &t) { t.before = 3, t.seconds = 0.4, t.after = 2.6, t.floor = 0.0003; }},
        {{"square waves", 3, 2, 37}, [](Recorded &t) { t.wave = 'q', t.tolerance = 2; }},
        {{"triangle waves", 4, 3, 100}, [](Recorded &t) { t.wave = 't', t.tolerance = 2; }},
        {{"sawtooth waves", 1, 2, 60}, [](Recorded &t) { t.wave = 'w', t.tolerance = 2; }},
        {{"a clock 0.03 % off", 3, 2, 37}, [](Recorded &t) { t.clock = 0.0003; }},
        {{"two generators 3 cents apart", 3, 2, 37, 3}, [](Recorded &) {}},
        {{"50 Hz hum at -10 dB, and DC", 3, 2, 37}, [](Recorded &t) { t.hum = 0.5 * std::pow(10, -10.0 / 20), t.dc = 0.1; }},
        {{"the right 30 dB below the left", 5, 3, 20}, [](Recorded &t) { t.right_gain = 0.5 * std::pow(10, -30.0 / 20); }},
        {{"the right inverted", 3, 2, 37}, [](Recorded &t) { t.invert_right = true; }},
        {{"hard clipping", 3, 2, 37}, [](Recorded &t) { t.clip = 0.6, t.before = 0.2, t.tolerance = 2; }},
        {{"overdrive", 3, 2, 37}, [](Recorded &t) { t.drive = 4, t.tolerance = 2; }},
        {{"a clock drifting 0.05 % over the take", 3, 2, 37}, [](Recorded &t) { t.drift = 0.0005, t.before = 0.2; }},
        {{"8-bit mu-law at 8 kHz", 3, 2, 37}, [](Recorded &t) { t.rate = 8000, t.mu_law = true, t.before = 0.3; }},
        {{"192 kHz", 7, 4, 200}, [](Recorded &t) { t.rate = 192000, t.before = 0.2; }},
        {{"two tuning forks in a room's noise", 3, 2, 37},
         [](Recorded &t) { t.wave = 'f', t.f0 = 146.7, t.seconds = 4, t.before = 0.4, t.floor = 0.002; }},
    };
    std::vector<Recorded> takes;
    for (const auto &[take, more] : rows) {
        takes.push_back(take);
        more(takes.back());
    }
    double worst_phase = 0, worst_cents = 0;
    for (const Recorded &take : takes) {
        const Reading r = read_all(record(take), take.rate);
        expect_reads(take, r, &worst_phase, &worst_cents);
    }
    std::printf("recorded takes: the phase at most %.3f degree off, the detune %.4f cent\n", worst_phase, worst_cents);
}

// The phase moved in quarter degrees through a take with silent edges and
// a fade: each reading follows it.
TEST(Listen, APhaseInQuarterDegreesThroughEdgesAndAFade) {
    double worst = 0;
    for (double phi = 60; phi <= 68; phi += 0.25) {
        Recorded t{"5:4 with edges", 5, 4, phi};
        t.before = 0.3, t.seconds = 3.3, t.fade = 0.8;
        const Reading r = read_all(record(t), t.rate);
        ASSERT_TRUE(r.ok()) << phi;
        worst = std::max(worst, off_curve(5, 4, phi, r.phi));
    }
    EXPECT_LE(worst, 0.2);
}

// Pairs with no clear a : b are refused with both candidates; those with one
// still read.
TEST(Listen, PairsWithNoClearRatio) {
    const long rate = 48000;
    const double up = std::pow(2.0, 1.0 / 1200);
    const struct {
        double fl, fr;
        NoReading why;
        const char *english;  // the refusal, or the reading's start
        const char *or_english = nullptr;
    } cases[] = {
        // (as far from both: either may come first)
        {300, 300 * std::sqrt(2.0), NoReading::NoRatio, "no whole-number ratio: 7:5 is −17.5 cents away and 10:7 +17.5 cents",
         "no whole-number ratio: 10:7 is +17.5 cents away and 7:5 −17.5 cents"},
        {300 * std::pow(up, 50), 200, NoReading::NoRatio, "no whole-number ratio: 3:2 is +50.0 cents away and 8:5 −61.7 cents"},
        {300 * std::pow(up, 50.5), 200, NoReading::NoRatio, "no whole-number ratio: 3:2 is +50.5 cents away and 8:5 −61.2 cents"},
        {1130, 100, NoReading::RatioBeyondTen,
         "the frequencies' ratio, 11.3 : 1, is beyond 10 : 1; 10:1 is +211.6 cents away and 9:1 +394.0 cents"},
        {250 * std::pow(up, 30), 150, NoReading::None, "a = 5, b = 3, fi_st = 0; 5:3 major sixth; phase 0.0° ± 0.00°; y/x 0.0 dB; detuned +30.0 cents; turns every"},
        {300 * std::pow(up, 5), 200, NoReading::None, "a = 3, b = 2, fi_st = 0; 3:2 perfect fifth; phase 0.0° ± 0.00°; y/x 0.0 dB; detuned +5.0 cents; turns every"},
    };
    for (const auto &c : cases) {
        const Reading r = read_all(make(Pair{c.fl, c.fr, 0, 0}, rate, 2), rate);
        EXPECT_EQ(static_cast<int>(r.why), static_cast<int>(c.why)) << c.english << ": " << no_reading_text(r, false);
        const std::string said = r.ok() ? reading_text(r, false) : no_reading_text(r, false);
        EXPECT_TRUE(said.rfind(c.english, 0) == 0 || (c.or_english && said == c.or_english)) << said;
    }
    // In Polish, with decimal commas.
    const Reading r = read_all(make(Pair{300 * std::pow(up, 50), 200, 0, 0}, rate, 2), rate);
    EXPECT_EQ(no_reading_text(r, true), "brak stosunku liczb całkowitych: 3:2 jest o +50,0 centa, a 8:5 o −61,7 centa");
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
}

// The lab's numbers: the phase to a tenth of a degree with its 95 %
// interval, the gain of y over x and, for 1:1, the angle of y over x.
double db(double v) { return 20 * std::log10(v); }

TEST(Listen, TheLabsNumbersOfACleanTake) {
    const struct {
        int a, b;
        double phi, gain;  // degrees; right over left
    } cases[] = {{3, 2, 37.2, 0.7079}, {1, 1, 45, 1}, {5, 8, 0.04, 0.25}, {2, 7, 123.45, 1.5}, {9, 10, 359.96, 0.5}};
    for (const auto &c : cases) {
        // 2 s at 48 kHz; x = sin(a w t + phi), y = g sin(b w t), w a 100 Hz base.
        const Pair p{100.0 * c.a, 100.0 * c.b, c.phi * kPi / 180, 0, 0.5, 0.5 * c.gain};
        const Reading r = read_all(make(p, 48000, 2), 48000);
        ASSERT_TRUE(r.ok()) << c.a << ":" << c.b;
        EXPECT_LE(off_curve(c.a, c.b, c.phi, r.phase), 0.05) << c.a << ":" << c.b << " read " << r.phase;
        EXPECT_LE(std::fabs(r.phase - r.fi_st), 0.5) << "not the phase nearest fi_st";
        EXPECT_GE(r.phase_within, 0);
        EXPECT_LE(r.phase_within, 0.05);
        EXPECT_NEAR(r.gain_db, db(c.gain), 0.05) << c.a << ":" << c.b;
    }
}

// Through a first-order RC filter at 1 kHz, x its input and y its output,
// with noise: the phase is |arg H| (the figure's own, which holds both
// signs), the angle arg H with its sign, the gain |H|.
TEST(Listen, ThroughAnRcFilter) {
    for (const bool high : {false, true})
        for (const double r : {0.2, 0.5, 1.0, 2.0, 5.0}) {  // f / fc
            const double arg = high ? 90 - std::atan(r) * 180 / kPi : -std::atan(r) * 180 / kPi;
            const double mag = (high ? r : 1) / std::sqrt(1 + r * r);
            const Pair p{1000, 1000, 0, arg * kPi / 180, 0.5, 0.5 * mag, 0, 0, 0.001};
            const Reading got = read_all(make(p, 48000, 2, static_cast<unsigned>(r * 10) + high), 48000);
            const std::string what = std::string(high ? "high" : "low") + "-pass at f/fc " + std::to_string(r);
            ASSERT_TRUE(got.ok()) << what;
            ASSERT_EQ(got.a, 1) << what;
            ASSERT_EQ(got.b, 1) << what;
            EXPECT_NEAR(got.phase, std::fabs(arg), 0.1) << what;
            EXPECT_NEAR(got.angle, arg, 0.1) << what;
            EXPECT_NEAR(got.gain_db, db(mag), 0.05) << what;
        }
}

// The interval is honest and sharp: over many noisy takes the truth lies
// within it in about 95 % of them, and it is no wider than twice the
// 95th percentile of the errors actually made.
TEST(Listen, ThePhasesIntervalHoldsTheTruth) {
    const struct {
        const char *what;
        int a, b;
        double fl, fr, noise, seconds;
    } cases[] = {
        {"3:2 in noise", 3, 2, 300, 200, 0.3, 1},
        {"1:1 at 1 kHz, y weaker", 1, 1, 1000, 1000, 0.2, 1},
        {"5:4 detuned by 5 cents, its phase at the first sample", 5, 4, 500 * std::pow(2, 5 / 1200.0), 400, 0.2, 1},
    };
    for (const auto &c : cases) {
        constexpr int kTakes = 200;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> phase(0, 360);
        std::vector<double> errors, widths;
        int inside = 0;
        for (int k = 0; k < kTakes; ++k) {
            const double phi = phase(random);
            const Pair p{c.fl, c.fr, phi * kPi / 180, 0, 0.5, c.a == 1 ? 0.2 : 0.5, 0, 0, c.noise};
            const Reading r = read_all(make(p, 48000, c.seconds, 100 + static_cast<unsigned>(k)), 48000);
            ASSERT_TRUE(r.ok()) << c.what << ", take " << k;
            ASSERT_GE(r.phase_within, 0) << c.what;
            const double error = off_curve(c.a, c.b, phi, r.phase);
            errors.push_back(error);
            widths.push_back(r.phase_within);
            inside += error <= r.phase_within;
        }
        std::sort(errors.begin(), errors.end());
        std::sort(widths.begin(), widths.end());
        const double share = static_cast<double>(inside) / kTakes, p95 = errors[kTakes * 95 / 100], width = widths[kTakes / 2];
        EXPECT_GE(share, 0.88) << c.what << ": the truth within the interval in " << share * 100 << " % of the takes";
        EXPECT_LE(share, 0.995) << c.what << ": the interval is wider than it says";
        EXPECT_LE(width, 2 * p95) << c.what << ": the interval's median half-width " << width << " against errors' 95th percentile "
                                  << p95;
        std::printf("%s: within %.1f %%, median \u00b1 %.3f\u00b0, errors' 95th percentile %.3f\u00b0\n", c.what, share * 100,
                    width, p95);
    }
}

TEST(Listen, TheLabsNumbersInWords) {
    Reading r;
    r.a = 3, r.b = 2, r.fi_st = 37, r.cents = 5.04, r.turn_seconds = 0.4012;
    r.measured = true, r.phase = 37.24, r.phase_within = 0.12, r.gain_db = -3.01;
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,2° ± 0,1°; y/x −3,0 dB; odstrojenie +5,0 centa; obrót co 0,40 s");
    EXPECT_EQ(reading_text(r, false),
              "a = 3, b = 2, fi_st = 37; 3:2 perfect fifth; phase 37.2° ± 0.1°; y/x −3.0 dB; detuned +5.0 cents; turns every 0.40 s");
    // Just below 0 by fi_st 0; an interval below a tenth in hundredths; a gain up.
    r.fi_st = 0, r.phase = -0.31, r.phase_within = 0.024, r.gain_db = 2.96, r.cents = 0;
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 0; 3:2 kwinta; faza −0,3° ± 0,02°; y/x +3,0 dB");
    // 1:1: the angle of y over x after the gain, with its sign.
    r.a = 1, r.b = 1, r.fi_st = 45, r.phase = 45.02, r.phase_within = 0.05, r.gain_db = -3.01, r.angle = -45.02;
    EXPECT_EQ(reading_text(r), "a = 1, b = 1, fi_st = 45; 1:1 pryma; faza 45,0° ± 0,05°; y/x −3,0 dB, −45,0°");
    r.angle = 45.02, r.gain_db = 0.01;
    EXPECT_EQ(reading_text(r, false), "a = 1, b = 1, fi_st = 45; 1:1 unison; phase 45.0° ± 0.05°; y/x 0.0 dB, +45.0°");
    // Too few frames to tell the interval: the phase alone.
    r.phase_within = -1;
    EXPECT_EQ(lab_text(r), "; faza 45,0°; y/x 0,0 dB, +45,0°");
    // A real take just below 0: read as -0.3, not 359.7.
    const Reading below = read_all(make(Pair{300, 200, -0.3 * kPi / 180, 0}, 48000, 1), 48000);
    ASSERT_TRUE(below.ok());
    EXPECT_EQ(below.fi_st, 0);
    EXPECT_NEAR(below.phase, -0.3, 0.05);
}

TEST(Listen, TheDetunedReadingInWords) {
    Reading r;
    r.a = 3, r.b = 2, r.fi_st = 37, r.cents = 5.04, r.turn_seconds = 0.4012;
    EXPECT_EQ(reading_text(r), "a = 3, b = 2, fi_st = 37; 3:2 kwinta; odstrojenie +5,0 centa; obrót co 0,40 s");
    r.a = 2, r.b = 5, r.fi_st = 12, r.cents = -0.05, r.turn_seconds = 0;
    EXPECT_EQ(reading_text(r), "a = 2, b = 5, fi_st = 12; 5:2 tercja wielka + oktawa");
    r.cents = -12.345, r.turn_seconds = 1.234;
    EXPECT_EQ(reading_text(r), "a = 2, b = 5, fi_st = 12; 5:2 tercja wielka + oktawa; odstrojenie −12,3 centa; obrót co 1,23 s");
    EXPECT_EQ(reading_text(r, false), "a = 2, b = 5, fi_st = 12; 5:2 major third + octave; detuned −12.3 cents; turns every 1.23 s");
}

}  // namespace

namespace {

// Tones down to 2 Hz read, where the survey's blocks of 0.15 s hold less
// than a period: a second survey with blocks of 2.5 s finds them. Below, the
// refusal says so, rather than "no tone".
TEST(Listen, LowTonesDownTo2Hz) {
    const struct {
        double fl, fr, seconds;
        int a, b;
    } cases[] = {{7.5, 5, 4, 3, 2}, {3, 2, 6, 3, 2}, {2, 2, 5, 1, 1}, {9, 4, 4, 9, 4}};
    for (const auto &c : cases) {
        const Reading r = read_all(make(Pair{c.fl, c.fr, 0.3, 0}, 48000, c.seconds), 48000);
        ASSERT_TRUE(r.ok()) << c.fl << " : " << c.fr << ": " << no_reading_text(r, false);
        EXPECT_EQ(r.a, c.a) << c.fl;
        EXPECT_EQ(r.b, c.b) << c.fl;
        EXPECT_NEAR(r.left_hz, c.fl, c.fl * 1e-4);
        EXPECT_LT(off_curve(r.a, r.b, 0.3 * 180 / kPi, r.phi), 0.1) << c.fl;
    }
    const Reading low = read_all(make(Pair{1.5, 1, 0, 0}, 48000, 8), 48000);
    EXPECT_EQ(low.why, NoReading::TooLow);
    EXPECT_EQ(no_reading_text(low, true), "ton poniżej 2 Hz (1,0 Hz): odczyt przyjmuje tony od 2 Hz");
    EXPECT_EQ(no_reading_text(low, false), "a tone below 2 Hz (1.0 Hz): the reading takes tones from 2 Hz");
}

}  // namespace
