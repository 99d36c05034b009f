// The viewer's frames and key loop, run headless from its start each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "bgi/headless/headless.h"
#include "viewer_run.h"

namespace {

using Codes = std::vector<unsigned char>;
// An arrow key arrives as two codes, 0 and then one of these. 72, 80, 75 and 77 are also the
// character codes of H, P, K and M, so those letters act as arrows.
constexpr unsigned char kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kEsc = 27;

// The text as the graphics layer draws it, for comparing cells.
bool text_matches(const Frame &f, int x, int y, const char *text, int colour) {
    // The text is drawn again on a fresh picture and compared cell by cell, 8x8 pixels a
    // character. The background around the glyphs must match too, so a stray pixel inside a cell
    // fails the test.
    Picture p;
    bgi::Canvas c = p.canvas();
    bgi::canvas_text(c, x, y, text, colour);
    const int w = 8 * static_cast<int>(std::strlen(text));
    for (int yy = y; yy < y + 8; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (f.at(xx, yy) != p.px[yy * kW + xx]) return false;
    return true;
}

// The blocks at the top left (panel) and bottom left (help lines). The help lines share the
// curve's colour, so scans for curve pixels must skip them. Both blocks lie outside rows 80..400,
// so no curve pixel is hidden by this.
bool in_text(int x, int y) {
    return (y >= 10 && y < 58 && x < 120) || (y >= 425 && y < 473 && x < 200);
}

TEST(FirstFrame, AxesTicksCurveAndTexts) {
    const ViewerRun run = run_viewer({});
    ASSERT_EQ(run.frames.size(), 1u);
    const Frame &f = run.frames[0];
    EXPECT_EQ(f.count(bgi::Op::Line), 2 + 629);  // two axes, then the curve
    EXPECT_EQ(f.count(bgi::Op::Clear), 0);

    // Away from the curve (columns 160..480, rows 80..400) the axes are exact:
    // colour 8 with a black pixel at every whole unit.
    for (int x = 0; x < kW; ++x) {
        // One unit is 20 pixels and the curve reaches 8 units from the centre: 320 - 8 * 20 = 160
        // and 320 + 8 * 20 = 480.
        if (x >= 160 && x <= 480) continue;
        EXPECT_EQ(f.at(x, 240), x % 20 == 0 ? 0 : kAxesColour) << "row 240, column " << x;
    }
    for (int y = 0; y < kH; ++y) {
        if (y >= 80 && y <= 400) continue;
        const int want = y == 0 ? 0 : y % 20 == 0 && y < 480 ? 0 : kAxesColour;
        EXPECT_EQ(f.at(320, y), want) << "column 320, row " << y;
    }

    // The curve: yellow, inside the icon's square, starting at the centre.
    int yellow = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (in_text(x, y) || f.at(x, y) != kCurveColour) continue;
            ++yellow;
            EXPECT_TRUE(x >= kIconLeft && x < kIconLeft + kIconSide && y >= kIconTop && y < kIconTop + kIconSide)
                << x << "," << y;
        }
    // The loop above passes trivially when nothing is yellow; this lower bound makes sure there
    // was a curve to check.
    EXPECT_GT(yellow, 2000);
    // Both axes have a black gap here, as 320 and 240 are multiples of 20, so yellow also shows
    // that the curve is painted over them.
    EXPECT_EQ(f.at(320, 240), kCurveColour);

    // The hex escape ends at k, which is no hex digit; a letter from a to f there would be
    // swallowed into it. The byte is one character and fills one cell.
    EXPECT_TRUE(text_matches(f, 5, 425, "Strza\xB3ki - zmiana a / b", kCurveColour));
    EXPECT_TRUE(text_matches(f, 5, 445, "A / Z - zmiana fi_st", kCurveColour));
    EXPECT_TRUE(text_matches(f, 5, 465, "ESC - koniec pokazu", kCurveColour));
    EXPECT_TRUE(text_matches(f, 10, 10, "a=", kPanelColour));
    // The start is a = 5, b = 8, fi_st = 0. The key counts in the tests below are worked out from
    // these values.
    EXPECT_TRUE(text_matches(f, 30, 10, "5", kPanelColour));
    EXPECT_TRUE(text_matches(f, 10, 30, "b=", kPanelColour));
    EXPECT_TRUE(text_matches(f, 30, 30, "8", kPanelColour));
    EXPECT_TRUE(text_matches(f, 10, 50, "fi_st=", kPanelColour));
    EXPECT_TRUE(text_matches(f, 70, 50, "0", kPanelColour));
    // Nothing else is drawn: only the five colours of the frame appear.
    for (std::uint8_t v : f.px) EXPECT_TRUE(v == 0 || v == kAxesColour || v == kPanelColour || v == kCurveColour) << int(v);
}

TEST(KeyLoop, EscapeDrawsOneMoreFrameThenClosesWithStatusZero) {
    const ViewerRun run = run_viewer({kEsc, 'a', 'a'});
    // One frame from the start and one for Escape; had the loop read on, each 'a' would have added
    // another.
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_TRUE(run.closed);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.main_result, 0);
    EXPECT_FALSE(run.input_end);  // the codes after Escape are never read
    EXPECT_EQ(run.frames[1].count(bgi::Op::Clear), 1);
    EXPECT_EQ(run.frames[1].px, run.frames[0].px);
    EXPECT_EQ(run.output, "");
}

TEST(KeyLoop, EndOfInputWhileWaitingEndsTheRunWithoutClosing) {
    const ViewerRun run = run_viewer({'1'});
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_EQ(run.frames[0].kind, Frame::Waiting);
    EXPECT_EQ(run.frames[1].kind, Frame::InputEnd);
    EXPECT_TRUE(run.input_end);
    EXPECT_FALSE(run.closed);
    EXPECT_FALSE(run.returned);
}

struct KeyCase {
    const char *name;
    Codes codes;
    int a, b, fi_st;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, OneFullRedrawPerCodeAndTheRightParameters) {
    const KeyCase &k = GetParam();
    const ViewerRun run = run_viewer(k.codes);
    // Each code gives one frame on top of the starting one, so a single arrow, being two codes,
    // makes three frames.
    ASSERT_EQ(run.frames.size(), k.codes.size() + 1);
    // Starts at 1 because the first frame is drawn without a Clear.
    for (std::size_t i = 1; i < run.frames.size(); ++i) {
        EXPECT_EQ(run.frames[i].count(bgi::Op::Clear), 1);
        EXPECT_EQ(run.frames[i].count(bgi::Op::Line), 631);
    }
    const Frame &last = run.frames.back();
    EXPECT_EQ(last.a, k.a);
    EXPECT_EQ(last.b, k.b);
    EXPECT_EQ(last.fi_st, k.fi_st);
    // The variables were checked above; these check that the panel shows the same numbers.
    EXPECT_TRUE(text_matches(last, 30, 10, std::to_string(k.a).c_str(), kPanelColour));
    EXPECT_TRUE(text_matches(last, 30, 30, std::to_string(k.b).c_str(), kPanelColour));
    EXPECT_TRUE(text_matches(last, 70, 50, std::to_string(k.fi_st).c_str(), kPanelColour));
}

// Expected values count from 5, 8, 0 and stop at the limits. Up lowers a: five presses go 4, 3, 2,
// 1, 1. Left nine times takes b from 8 to 1 in seven presses, and the last two change nothing. The
// names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, KeyTable,
    ::testing::Values(
        KeyCase{"up_arrow", press(kUp), 4, 8, 0}, KeyCase{"letter_H", {'H'}, 4, 8, 0},
        KeyCase{"down_arrow", press(kDown), 6, 8, 0}, KeyCase{"letter_P", {'P'}, 6, 8, 0},
        KeyCase{"left_arrow", press(kLeft), 5, 7, 0}, KeyCase{"letter_K", {'K'}, 5, 7, 0},
        KeyCase{"right_arrow", press(kRight), 5, 9, 0}, KeyCase{"letter_M", {'M'}, 5, 9, 0},
        KeyCase{"a_raises_phase", {'a', 'a'}, 5, 8, 2},
        KeyCase{"z_lowers_phase", {'a', 'a', 'a', 'z'}, 5, 8, 2},
        KeyCase{"z_at_zero_stays", {'z'}, 5, 8, 0},
        KeyCase{"upper_A_Z_and_lower_hkmp_only_redraw", {'A', 'Z', 'h', 'k', 'm', 'p'}, 5, 8, 0},
        KeyCase{"digits_space_enter_only_redraw", {'0', '9', ' ', 13}, 5, 8, 0},
        KeyCase{"F1_and_Home_redraw_twice", press(59) + press(71), 5, 8, 0},
        KeyCase{"high_bytes_do_nothing", {0xB3, 200, 255, 128}, 5, 8, 0},
        KeyCase{"up_at_one_stays", press(kUp, 5), 1, 8, 0},
        KeyCase{"down_to_ten", press(kDown, 6), 10, 8, 0},
        KeyCase{"left_to_one", press(kLeft, 9), 5, 1, 0},
        KeyCase{"right_to_ten", press(kRight, 3), 5, 10, 0},
        KeyCase{"a_361_times_ends_at_360", Codes(361, 'a'), 5, 8, 360}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyLoop, ArrowSequenceStepsThroughTheLimit) {
    const ViewerRun up = run_viewer(press(kUp, 5));
    const ViewerRun down = run_viewer(press(kDown, 6));
    std::vector<int> seen_up, seen_down;
    // Frame 0 is the start and odd frames follow an arrow's leading 0, so the even ones from 2 on
    // show the effect of each press: five presses give frames 2, 4, 6, 8 and 10.
    for (std::size_t i = 2; i < up.frames.size(); i += 2) seen_up.push_back(up.frames[i].a);
    for (std::size_t i = 2; i < down.frames.size(); i += 2) seen_down.push_back(down.frames[i].a);
    EXPECT_EQ(seen_up, (std::vector<int>{4, 3, 2, 1, 1}));
    EXPECT_EQ(seen_down, (std::vector<int>{6, 7, 8, 9, 10, 10}));
    // The first code of an arrow redraws the picture unchanged.
    EXPECT_EQ(up.frames[1].px, up.frames[0].px);
}

TEST(KeyLoop, LettersActExactlyLikeArrows) {
    const std::pair<Codes, Codes> pairs[] = {
        {press(kUp), {'H'}}, {press(kDown), {'P'}}, {press(kLeft), {'K'}}, {press(kRight), {'M'}}};
    for (const auto &[arrow, letter] : pairs) {
        const ViewerRun x = run_viewer(arrow), y = run_viewer(letter);
        EXPECT_EQ(x.frames.back().px, y.frames.back().px) << int(letter[0]);
        // Without this, a pair of keys that both did nothing would pass as equal.
        EXPECT_NE(x.frames.back().px, x.frames.front().px) << int(letter[0]);
    }
}

TEST(KeyLoop, AnyCodesKeepTheParametersWithinLimits) {
    // A fixed seed gives the same codes on every run, so a failure can be repeated.
    std::mt19937 rng(2026);
    for (int round = 0; round < 4; ++round) {
        Codes codes(1500);
        for (auto &c : codes) {
            c = static_cast<unsigned char>(rng() % 256);
            // Escape would end the run early and break the frame count below, so another key takes
            // its place.
            if (c == kEsc) c = kUp;
        }
        const ViewerRun run = run_viewer(codes);
        ASSERT_EQ(run.frames.size(), codes.size() + 1);
        EXPECT_TRUE(run.input_end);
        for (const Frame &f : run.frames) {
            ASSERT_TRUE(f.a >= 1 && f.a <= 10 && f.b >= 1 && f.b <= 10) << f.a << " " << f.b;
            ASSERT_TRUE(f.fi_st >= 0 && f.fi_st <= 360) << f.fi_st;
        }
    }
}

// a = b = 1 with the phase given, as keys from the start.
Frame unit_curve(int phase) {
    // Four times Up takes a from 5 to 1 and seven times Left takes b from 8 to 1. The round
    // brackets matter: Codes{phase, 'a'} would be a list of two codes instead of phase copies of
    // 'a'.
    const ViewerRun run = run_viewer(press(kUp, 4) + press(kLeft, 7) + Codes(phase, 'a'));
    return run.frames.back();
}

TEST(Shapes, UnitMultipliersGiveDiagonalsAndCircle) {
    struct Case {
        int phase;
        double (*off)(int dx, int dy);  // distance from the expected shape, pixels
    };
    // dy grows downwards, so the rising diagonal of phase 0 is dx + dy = 0: its end at dx = 160,
    // dy = -160 gives 0. The circle's radius is 8 units of 20 pixels, 160.
    const Case cases[] = {
        {0, [](int dx, int dy) { return std::fabs(dx + dy) / std::sqrt(2.0); }},
        {90, [](int dx, int dy) { return std::fabs(std::hypot(dx, dy) - 160.0); }},
        {180, [](int dx, int dy) { return std::fabs(dx - dy) / std::sqrt(2.0); }},
    };
    for (const Case &c : cases) {
        const Frame f = unit_curve(c.phase);
        ASSERT_EQ(f.a, 1);
        ASSERT_EQ(f.fi_st, c.phase);
        int yellow = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (in_text(x, y) || f.at(x, y) != kCurveColour) continue;
                ++yellow;
                // The tolerance leaves room for rounding to whole pixels: at phase 0 an offset of
                // (10, -8) is 1.41 away and passes, (10, -7) is 2.12 away and fails.
                EXPECT_LE(c.off(x - 320, y - 240), 1.5) << "phase " << c.phase << " at " << x << "," << y;
            }
        EXPECT_GT(yellow, 300) << c.phase;
    }
    // The diagonal reaches about world (-8, -8) and (8, 8).
    const Frame d = unit_curve(0);
    // Looks in a 5x5 square, since the curve need not hit its extreme point exactly.
    auto near = [&](int cx, int cy) {
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (d.at(x, y) == kCurveColour) return true;
        return false;
    };
    EXPECT_TRUE(near(160, 400));
    EXPECT_TRUE(near(480, 80));
}

// Every vertex of the curve, painted or not, at every one of the 36,100
// states: a line never leaves the box of its ends, so no curve pixel lies
// outside the square the icons and --icon show.
struct Box {
    // The limits start inside out, so the first point added sets all four.
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    bool curve = false;  // the current colour is the curve's
    void add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
} g_box;
int g_last_x, g_last_y;
// A Line call carries only its end, so the start is remembered from the Move or Line before it.
// The position is updated for lines of every colour, and only after the box has used the old one.
void bound_curve(const bgi::Call &c) {
    switch (c.op) {
        case bgi::Op::Colour: g_box.curve = (c.v[0] & 15) == kCurveColour; break;
        case bgi::Op::Move: g_last_x = c.v[0], g_last_y = c.v[1]; break;
        case bgi::Op::Line:
            if (g_box.curve) g_box.add(g_last_x, g_last_y), g_box.add(c.v[0], c.v[1]);
            g_last_x = c.v[0], g_last_y = c.v[1];
            break;
        default: break;
    }
}

TEST(Shapes, EveryStateStaysInsideTheIconSquare) {
    // For each a and b, the phase all the way up or down.
    State now{1, 1, 0};
    Codes codes = keys_reaching(now);
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b) {
            // The phase alternates direction to save keys: 1,1 sweeps from 0 to 360, then 1,2
            // starts at 360 and sweeps back to 0. next changes a and b with the phase held, swept
            // then runs the phase to its other end.
            const State next{a, b, now.fi_st}, swept{a, b, now.fi_st ? 0 : 360};
            codes = codes + keys_reaching(next, now) + keys_reaching(swept, next);
            now = swept;
        }
    // This test calls the headless run directly and keeps one box over all frames, so the viewer's
    // state and the box are both reset first.
    restart();
    g_box = Box{};
    std::vector<bool> seen(11 * 11 * 361);
    bgi::headless::set_trace(bound_curve);
    const auto end = bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes), [&](const bgi::Canvas &) {
        // a, b and fi_st are the viewer's own variables here, as the loop's a and b are out of
        // scope. The largest index, (10 * 11 + 10) * 361 + 360 = 43680, is the last element;
        // entries with a or b of 0 stay unused.
        seen[(a * 11 + b) * 361 + fi_st] = true;
        return true;
    });
    // Removed before the ASSERT, which may leave the test early and would otherwise keep the trace
    // on for later tests.
    bgi::headless::set_trace(nullptr);
    ASSERT_EQ(end.end, bgi::headless::End::InputEnd);
    // 10 * 10 * 361 states; a key sequence that skipped any of them would show up here.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 36100);
    EXPECT_GE(g_box.left, kIconLeft);
    EXPECT_GE(g_box.top, kIconTop);
    EXPECT_LT(g_box.right, kIconLeft + kIconSide);
    EXPECT_LT(g_box.bottom, kIconTop + kIconSide);
    // No wider than the curve needs (8 units down is never reached exactly,
    // so the last row stays empty).
    EXPECT_EQ(g_box.left, kIconLeft);
    EXPECT_EQ(g_box.top, kIconTop);
    // An empty box would pass the four inequalities above; these equalities would not let it
    // through.
    EXPECT_EQ(g_box.right, kIconLeft + kIconSide - 1);
}

TEST(Shapes, PhaseThreeSixtyRepeatsPhaseZero) {
    const ViewerRun zero = run_viewer(press(kUp, 2));
    const ViewerRun full = run_viewer(press(kUp, 2) + Codes(360, 'a'));
    const Frame &f0 = zero.frames.back(), &f1 = full.frames.back();
    int differ = 0;
    // Only rows between the panel, which ends at row 57, and the help lines, which begin at 425:
    // the panel's phase number differs between the two frames.
    for (int y = 60; y < 420; ++y)
        for (int x = 0; x < kW; ++x) differ += f0.at(x, y) != f1.at(x, y);
    // A full turn is the same curve, but floating-point rounding may move a few pixels.
    EXPECT_LE(differ, 8);
}

}  // namespace
