// sound_test.cpp - the ratio named as an interval, and the one player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reading/interval.h"
#include "sound/player.h"

namespace {

// Checks how a ratio a : b is named as an interval, and how a FigurePlayer's sound behaves while
// its state changes, stops or glides. The naming tests compare text with fixed tables. The player
// tests fill interleaved stereo buffers block by block, with set, stop or glide called between
// fills, then compare neighbouring frames to find clicks and compare late frames with
// figure_sample or figure_sample_at. Frame numbers must run on across the fills, because the
// expected samples depend on them.
TEST(Interval, EveryPairOfTheKeysRange) {
    // Row a, column b, both 1..10.
    const char *const want[10][10] = {
        {"1:1 pryma", "2:1 oktawa", "3:1 kwinta + oktawa", "4:1 2 oktawy", "5:1 tercja wielka + 2 oktawy", "6:1 kwinta + 2 oktawy", "7:1 septyma naturalna + 2 oktawy", "8:1 3 oktawy", "9:1 sekunda wielka + 3 oktawy", "10:1 tercja wielka + 3 oktawy"},
        {"2:1 oktawa", "1:1 pryma", "3:2 kwinta", "2:1 oktawa", "5:2 tercja wielka + oktawa", "3:1 kwinta + oktawa", "7:2 septyma naturalna + oktawa", "4:1 2 oktawy", "9:2 sekunda wielka + 2 oktawy", "5:1 tercja wielka + 2 oktawy"},
        {"3:1 kwinta + oktawa", "3:2 kwinta", "1:1 pryma", "4:3 kwarta", "5:3 seksta wielka", "2:1 oktawa", "7:3", "8:3 kwarta + oktawa", "3:1 kwinta + oktawa", "10:3 seksta wielka + oktawa"},
        {"4:1 2 oktawy", "2:1 oktawa", "4:3 kwarta", "1:1 pryma", "5:4 tercja wielka", "3:2 kwinta", "7:4 septyma naturalna", "2:1 oktawa", "9:4 sekunda wielka + oktawa", "5:2 tercja wielka + oktawa"},
        {"5:1 tercja wielka + 2 oktawy", "5:2 tercja wielka + oktawa", "5:3 seksta wielka", "5:4 tercja wielka", "1:1 pryma", "6:5 tercja mała", "7:5", "8:5 seksta mała", "9:5 septyma mała", "2:1 oktawa"},
        {"6:1 kwinta + 2 oktawy", "3:1 kwinta + oktawa", "2:1 oktawa", "3:2 kwinta", "6:5 tercja mała", "1:1 pryma", "7:6", "4:3 kwarta", "3:2 kwinta", "5:3 seksta wielka"},
        {"7:1 septyma naturalna + 2 oktawy", "7:2 septyma naturalna + oktawa", "7:3", "7:4 septyma naturalna", "7:5", "7:6", "1:1 pryma", "8:7", "9:7", "10:7"},
        {"8:1 3 oktawy", "4:1 2 oktawy", "8:3 kwarta + oktawa", "2:1 oktawa", "8:5 seksta mała", "4:3 kwarta", "8:7", "1:1 pryma", "9:8 sekunda wielka", "5:4 tercja wielka"},
        {"9:1 sekunda wielka + 3 oktawy", "9:2 sekunda wielka + 2 oktawy", "3:1 kwinta + oktawa", "9:4 sekunda wielka + oktawa", "9:5 septyma mała", "3:2 kwinta", "9:7", "9:8 sekunda wielka", "1:1 pryma", "10:9"},
        {"10:1 tercja wielka + 3 oktawy", "5:1 tercja wielka + 2 oktawy", "10:3 seksta wielka + oktawa", "5:2 tercja wielka + oktawa", "2:1 oktawa", "5:3 seksta wielka", "10:7", "5:4 tercja wielka", "10:9", "1:1 pryma"},
    };
    // Order and common factors must not matter: 2:4 looks up want[1][3], "2:1 oktawa", the same
    // text as 4:2. Ratios such as 7:5 expect the bare numbers with no name after them.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b) EXPECT_EQ(interval_name(a, b), want[a - 1][b - 1]) << a << ":" << b;
}

TEST(Interval, InEnglish) {
    const struct {
        int a, b;
        const char *want;
    } cases[] = {{1, 1, "1:1 unison"}, {3, 2, "3:2 perfect fifth"}, {4, 1, "4:1 2 octaves"}, {2, 4, "2:1 octave"},
                 {6, 1, "6:1 perfect fifth + 2 octaves"}, {7, 4, "7:4 harmonic seventh"}, {9, 5, "9:5 minor seventh"},
                 {8, 5, "8:5 minor sixth"}, {10, 3, "10:3 major sixth + octave"}, {7, 3, "7:3"}};
    // The third argument, false, selects English; the test above leaves it out and gets Polish.
    for (const auto &c : cases) EXPECT_EQ(interval_name(c.a, c.b, false), c.want) << c.a << ":" << c.b;
}

// The one player, under changes of state that come faster than its fades.
namespace player {

constexpr long kRate = 48000;
constexpr double kPi = 3.141592653589793;

// What a sequence of changes sounds like: at sample n (in order), set a
// state, or stop (a = 0).
struct Change {
    // Counted in frames from the start. Values must not decrease or pass the total length, since
    // play() casts the differences to an unsigned size. Equal values are allowed.
    long at;
    State s;
};

// Renders up to each change, applies it, then renders the rest. Two changes at the same frame give
// a fill of zero frames between them, so both reach the player with no sound rendered in between.
std::vector<float> play(State first, const std::vector<Change> &changes, long frames, double glide = 0) {
    FigurePlayer p(kRate, first);
    p.glide(glide);
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    long n = 0;
    for (const Change &c : changes) {
        // Each frame is two floats, left then right, so frame n starts at index 2 * n while the
        // count passed to fill stays in frames.
        p.fill(out.data() + 2 * n, static_cast<std::size_t>(c.at - n));
        n = c.at;
        if (c.s.a == 0) p.stop(); else p.set(c.s);
    }
    p.fill(out.data() + 2 * n, static_cast<std::size_t>(frames - n));
    return out;
}

// At 48 frames a millisecond, changes at 1000 and 1144 are 3 ms apart, well inside a 480-frame
// fade of 10 ms. A set() that arrives during the fade-out must not bring the sound back, so that
// case expects silence.
TEST(Player, ChangesFasterThanItsFadesNeverClickNorGrowLouder) {
    const State x{3, 10, 0}, y{7, 10, 90}, z{1, 10, 200}, w{10, 9, 45};
    const struct {
        const char *what;
        std::vector<Change> changes;
        State last;     // what sounds at the end
        bool stopped;   // or silence
        double glide = 0;  // degrees a second the phase moves by itself
    } cases[] = {
        {"two changes within 10 ms", {{1000, y}, {1144, z}}, z, false},
        {"three within 1 ms", {{1000, y}, {1020, z}, {1040, w}}, w, false},
        {"and back again at once", {{1000, y}, {1010, x}}, x, false},
        {"more changes than voices, 1.25 ms apart",
         {{1000, y}, {1060, z}, {1120, w}, {1180, x}, {1240, y}, {1300, z}, {1360, w}, {1420, y}, {1480, z}}, z, false},
        {"a change during the fade-out", {{1000, State{0, 0, 0}}, {1200, y}}, y, true},
        {"stopped during a crossfade", {{1000, y}, {1100, z}, {1200, State{0, 0, 0}}}, z, true},
        {"seven changes of a in one block while the phase glides",
         {{1000, {2, 10, 0}}, {1000, {3, 10, 0}}, {1000, {4, 10, 0}}, {1000, {5, 10, 0}}, {1000, {6, 10, 0}},
          {1000, {7, 10, 0}}, {1000, {8, 10, 0}}},
         {8, 10, 0}, false, 30},
    };
    // The figure's own steepest step at b = 10, plus 15 % for the fades.
    const double steepest = 0.5 * 2 * kPi * 100 * 10 / kRate, allowed = steepest * 1.15;
    for (const auto &c : cases) {
        const long frames = 6000;
        // The gliding case starts from a = 1 so that each of its seven changes, 2 to 8, really
        // alters a.
        const std::vector<float> out = play(c.glide ? State{1, 10, 0} : x, c.changes, frames, c.glide);
        double step = 0, loudest = 0;
        for (long n = 1; n < frames; ++n)
            for (int ch = 0; ch < 2; ++ch) {
                // Compares the same channel one frame earlier, two floats back; comparing adjacent
                // floats would measure left against right.
                step = std::max(step, static_cast<double>(std::fabs(out[2 * n + ch] - out[2 * (n - 1) + ch])));
                loudest = std::max(loudest, static_cast<double>(std::fabs(out[2 * n + ch])));
            }
        // With b = 10 the faster tone is 1000 Hz at amplitude 0.5, so its steepest step is about
        // 0.065 and the limit about 0.075. A sudden jump between two states would exceed it.
        EXPECT_LE(step, allowed) << c.what;
        EXPECT_LE(loudest, 0.5 + 1e-6) << c.what << ": the gains added up to more than one";
        // At the end: exactly the last state, or silence.
        double off = 0;
        // The last change in the table is at frame 1480, so by frame 5500 every fade has had
        // thousands of frames to finish.
        for (long n = frames - 500; n < frames; ++n) {
            // Left at zero for a stopped case, which makes silence the expected value. When
            // gliding, frame n has already taken n + 1 phase steps: at n = 5999, 30 * 6000 / 48000
            // adds 3.75 degrees.
            float l = 0, r = 0;
            // (Gliding, the phase has moved on by itself since the start.)
            if (c.glide)
                figure_sample_at(c.last.a, c.last.b, c.last.fi_st + c.glide * (n + 1) / kRate, kRate, n, &l, &r);
            else if (!c.stopped)
                figure_sample(c.last, kRate, n, &l, &r);
            off = std::max({off, static_cast<double>(std::fabs(out[2 * n] - l)),
                            static_cast<double>(std::fabs(out[2 * n + 1] - r))});
        }
        EXPECT_LE(off, c.glide ? 1e-4 : 1e-6) << c.what << ": the end is not " << (c.stopped ? "silence" : "the last state");
    }
}

TEST(Player, FadesInAndOutAndFallsSilent) {
    FigurePlayer p(kRate, State{5, 8, 90}, true);
    std::vector<float> out(2 * 2000);
    p.fill(out.data(), 1000);
    // The first frame may carry at most one step of a 480-step ramp to the peak of 0.5, about
    // 0.00104.
    EXPECT_LE(std::fabs(out[0]), 0.5 / 480 + 1e-7) << "did not fade in from silence";
    EXPECT_FALSE(p.silent());
    p.stop();
    // An offset of 2000 floats is frame 1000, directly after the first block.
    p.fill(out.data() + 2000, 1000);
    EXPECT_TRUE(p.silent()) << "not silent 10 ms after stop";
    // Exact zero is required here, not merely a small value: the fade has to end, not just
    // approach silence.
    EXPECT_EQ(out[2 * 1999], 0.0f);
    EXPECT_EQ(out[2 * 1999 + 1], 0.0f);
    EXPECT_NE(out[2 * 1000], 0.0f) << "stopped at once, with a click";
}

}  // namespace player

namespace glide {

// A phase moving by itself at 30 degrees a second: the samples are the
// figure's at the phase reached, with no crossfade at each degree and no
// click; a change of b while it moves crossfades from where it got to.
TEST(PlayerGlide, ThePhaseMovesContinuously) {
    constexpr long kRate = 48000;
    FigurePlayer p(kRate, State{3, 10, 0});
    p.glide(30);
    std::vector<float> out(2 * kRate);
    for (long n = 0; n < kRate; n += 480) {
        // The cast drops the fraction: at n = 1920 the phase is 1.2 and set() receives 1. Passing
        // this whole degree must not pull the moving phase back.
        p.set(State{3, 10, static_cast<int>(30.0 * n / kRate)});  // the shown phase, which changes nothing
        p.fill(out.data() + 2 * n, 480);
    }
    double off = 0, step = 0;
    for (long n = 0; n < kRate; ++n) {
        float l, r;
        figure_sample_at(3, 10, 30.0 * (n + 1) / kRate, kRate, n, &l, &r);
        off = std::max({off, static_cast<double>(std::fabs(out[2 * n] - l)), static_cast<double>(std::fabs(out[2 * n + 1] - r))});
        if (n) step = std::max(step, static_cast<double>(std::fabs(out[2 * n] - out[2 * n - 2])));
    }
    EXPECT_LE(off, 1e-4) << "not the figure at the phase the glide reached";
    // The left channel follows a = 3, so its tone is 300 Hz and the limit is about 0.023 a frame.
    EXPECT_LE(step, 0.5 * 2 * 3.141592653589793 * 300 / kRate * 1.15) << "a click";
    // b changes while it moves: a crossfade, no step.
    std::vector<float> more(2 * 4800);
    // One second at 30 degrees a second has reached 30, so only b differs from what is sounding.
    // The limit below uses 1000 Hz because the outgoing b = 10 is still heard during the
    // crossfade.
    p.set(State{3, 9, 30});
    p.fill(more.data(), 4800);
    step = 0;
    for (long n = 1; n < 4800; ++n)
        for (int c = 0; c < 2; ++c) step = std::max(step, static_cast<double>(std::fabs(more[2 * n + c] - more[2 * (n - 1) + c])));
    EXPECT_LE(step, 0.5 * 2 * 3.141592653589793 * 1000 / kRate * 1.15) << "a click as b changed";
    // Stopped, the next state crossfades to its exact phase.
    p.glide(0);
    // The glide is set to zero first, otherwise the phase would keep moving away from 45 and no
    // fixed state would match.
    p.set(State{3, 9, 45});
    p.fill(more.data(), 4800);
    double exact = 0;
    // Skips the first 1000 frames, which hold the crossfade.
    for (long n = 1000; n < 4800; ++n) {
        float l, r;
        // position() has already advanced past this block, so taking off its 4800 frames gives the
        // player's frame number for more[0].
        figure_sample(State{3, 9, 45}, kRate, p.position() - 4800 + n, &l, &r);
        exact = std::max(exact, static_cast<double>(std::fabs(more[2 * n] - l)));
    }
    EXPECT_LE(exact, 1e-6) << "not the exact phase after the glide";
}

}  // namespace glide

}  // namespace
