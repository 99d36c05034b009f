// The world-coordinate layer and the curve and text drawing, in-process on
// the headless backend, watched through the call trace.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bgi/graphics.h"
#include "bgi/headless/headless.h"
#include "viewer/trevin.h"
#include "viewer_run.h"

namespace {

// One logged call. The text is copied into a string of its own, and record() turns a null text
// into an empty one, because a std::string cannot be built from a null pointer.
struct Traced {
    bgi::Op op;
    int v[4];
    std::string text;
};
// record() is a free function with no fixture to write to, so the log lives at namespace scope. It
// outlasts a test, which is why SetUp empties it.
std::vector<Traced> g_log;
void record(const bgi::Call &c) {
    g_log.push_back({c.op, {c.v[0], c.v[1], c.v[2], c.v[3]}, c.text ? c.text : ""});
}

class Plotting : public ::testing::Test {
protected:
    // Every test starts from the program's state and leaves it so, however
    // it ends.
    void SetUp() override {
        restart();
        // The origin is saved after restart() here and written back after restart() in TearDown,
        // so a test that moves x_s, as the off-centre one does, hands the next test the same
        // origin.
        origin_ = {x_s, y_s};
        initwindow(kW, kH);
        bgi::headless::set_trace(record);
        g_log.clear();
    }
    void TearDown() override {
        bgi::headless::set_trace(nullptr);
        restart();
        x_s = origin_[0];
        y_s = origin_[1];
    }
    std::array<int, 2> origin_{};
    static int px(int x, int y) { return bgi::dev.canvas.px[y * kW + x]; }
    static int count(bgi::Op op) {
        int n = 0;
        for (const Traced &t : g_log) n += t.op == op;
        return n;
    }
};

TEST(Conversion, TruncatesTowardZero) {
    const struct {
        int (*f)(double);
        double world;
        int pixel;
    } cases[] = {
        {calx, 0, 320},   {caly, 0, 240},   {calx, 1, 340},    {caly, 1, 220},
        {caly, 12, 0},    {caly, -12, 480}, {calx, 16, 640},   {calx, 7.99, 479},
        {calx, 0.04, 320}, {calx, -0.04, 319}, {caly, 0.06, 238}, {calx, -16.025, 0},
        {calx, 1e300, 2147483647}, {calx, -1e300, -2147483647 - 1},
    };
    for (const auto &c : cases) EXPECT_EQ(c.f(c.world), c.pixel) << c.world;
    EXPECT_EQ(maxx(), 16.0);
    EXPECT_EQ(maxy(), 12.0);
}

TEST_F(Plotting, UkladDrawsAxesWithBlackTicksAndKeepsItsColour) {
    uklad(kAxesColour);
    EXPECT_EQ(bgi::dev.colour, kAxesColour);
    for (int x = 0; x < kW; ++x) EXPECT_EQ(px(x, 240), x % 20 == 0 ? 0 : kAxesColour) << x;
    for (int y = 0; y < kH; ++y) EXPECT_EQ(px(320, y), y % 20 == 0 ? 0 : kAxesColour) << y;
    // 32 ticks on the x axis, 24 on the y axis (one of them off the picture).
    int ticks_x = 0, ticks_y = 0;
    // The y axis has a tick at the origin too, which also lies on row 240. The cap of 32 sends it
    // to ticks_y, and that works only because the x-axis ticks are logged first. World y runs from
    // -12, at row 480 just below the picture, to 11, at 240 - 220 = 20.
    for (const Traced &t : g_log) {
        if (t.op != bgi::Op::Pixel) continue;
        EXPECT_EQ(t.v[2], 0);
        (t.v[1] == 240 && ticks_x < 32 ? ticks_x : ticks_y)++;
    }
    EXPECT_EQ(ticks_x, 32);
    EXPECT_EQ(ticks_y, 24);
    EXPECT_EQ(g_log.back().v[1], 20);  // the last tick: world y = 11
}

TEST_F(Plotting, UkladTicksStayOnWholeUnitsOffCentre) {
    x_s = 310;  // maxx() = 15.5
    uklad(8);
    std::vector<int> cols;  // the x-axis loop: n = 0 .. 30
    // The size limit stops the collecting before the y-axis ticks begin. Around the middle, 15 -
    // 15.5 and 16 - 15.5 are both halves that truncate to 0, hence the repeated column.
    for (const Traced &t : g_log)
        if (t.op == bgi::Op::Pixel && cols.size() < 31) {
            EXPECT_EQ(t.v[1], 240);
            cols.push_back(t.v[0]);
        }
    ASSERT_EQ(cols.size(), 31u);
    EXPECT_EQ(cols[15], 310);  // n = 15 and n = 16 both give k = 0
    EXPECT_EQ(cols[16], 310);
    for (int c : cols) EXPECT_EQ((c - 310) % 20, 0) << c;
}

TEST_F(Plotting, ProstokatOutlinesInItsColourAndLeavesWhite) {
    setcolor(2);
    // The arguments are left, top, width, height and colour: the right edge is 320 + (1 + 3) * 20
    // = 400 and the bottom 240 - (2 - 1) * 20 = 220. Colour 2 beforehand differs from both 4 and
    // 15, so neither can be a leftover.
    prostokat(1, 2, 3, 1, 4);
    EXPECT_EQ(bgi::dev.colour, 15);
    ASSERT_EQ(count(bgi::Op::Rect), 1);
    for (const Traced &t : g_log)
        if (t.op == bgi::Op::Rect) {
            EXPECT_EQ(std::vector<int>(t.v, t.v + 4), (std::vector<int>{340, 200, 400, 220}));
        }
    EXPECT_EQ(px(340, 200), 4);
    EXPECT_EQ(px(400, 220), 4);
    EXPECT_EQ(px(370, 210), 0);  // outline only
}

TEST_F(Plotting, CurveIs629SegmentsInYellowThroughEveryVertexButTheLast) {
    a = 5, b = 8, fi_st = 0;
    rysuj_wykres();
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].op, bgi::Op::Move);
    EXPECT_EQ(std::vector<int>(g_log[0].v, g_log[0].v + 2), (std::vector<int>{320, 240}));
    EXPECT_EQ(g_log[1].op, bgi::Op::Colour);
    EXPECT_EQ(g_log[1].v[0], kCurveColour);
    EXPECT_EQ(count(bgi::Op::Line), 629);
    // The total leaves room for no further call, so the colour is set once for the whole curve.
    EXPECT_EQ(static_cast<int>(g_log.size()), 2 + 629);
    EXPECT_EQ(bgi::dev.colour, kCurveColour);
    std::vector<Traced> vertices;
    for (const Traced &t : g_log)
        if (t.op == bgi::Op::Move || t.op == bgi::Op::Line) vertices.push_back(t);
    ASSERT_EQ(vertices.size(), 630u);
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        EXPECT_EQ(px(vertices[i].v[0], vertices[i].v[1]), kCurveColour) << "vertex " << i;
    const Traced &last = g_log.back();
    EXPECT_EQ(bgi::dev.x, last.v[0]);
    EXPECT_EQ(bgi::dev.y, last.v[1]);
}

TEST_F(Plotting, PhaseIsReadAnewAtEveryDrawing) {
    a = 1, b = 1, fi_st = 0;
    rysuj_wykres();
    const std::vector<std::uint8_t> diagonal = bgi::dev.pixels;
    EXPECT_EQ(fi, 0.0);
    // Without the clearing, the first diagonal would stay under the second curve and the pictures
    // could differ for that reason alone.
    cleardevice();
    fi_st = 90;
    rysuj_wykres();
    EXPECT_DOUBLE_EQ(fi, 3.141592653589793 / 2);
    EXPECT_NE(bgi::dev.pixels, diagonal);
    EXPECT_NEAR(fx(0), 8.0, 1e-12);
    EXPECT_NEAR(fy(3.141592653589793 / 2), 8.0, 1e-12);
}

TEST_F(Plotting, OpisTakesTheCurrentColourForHelpAndCyanForThePanel) {
    a = 10, b = 10, fi_st = 360;
    setcolor(kCurveColour);
    // Dropping the setcolor entry leaves only what opis() does in the log, so the replay below has
    // to start from kCurveColour itself.
    g_log.clear();
    opis();
    const struct {
        int x, y;
        const char *text;
        int colour;
    } want[] = {
        {5, 425, "Strza\xB3ki - zmiana a / b", kCurveColour}, {5, 445, "A / Z - zmiana fi_st", kCurveColour},
        {5, 465, "ESC - koniec pokazu", kCurveColour},     {10, 10, "a=", kPanelColour},
        {30, 10, "10", kPanelColour},                       {10, 30, "b=", kPanelColour},
        {30, 30, "10", kPanelColour},                       {10, 50, "fi_st=", kPanelColour},
        {70, 50, "360", kPanelColour},
    };
    int colour = kCurveColour, k = 0;
    for (const Traced &t : g_log) {
        if (t.op == bgi::Op::Colour) colour = t.v[0];
        if (t.op != bgi::Op::Text) continue;
        // Stops the test before want is read past its ninth entry; the check after the loop
        // catches too few texts.
        ASSERT_LT(k, 9);
        EXPECT_EQ(t.v[0], want[k].x) << k;
        EXPECT_EQ(t.v[1], want[k].y) << k;
        EXPECT_EQ(t.text, want[k].text) << k;
        EXPECT_EQ(colour, want[k].colour) << k;
        ++k;
    }
    EXPECT_EQ(k, 9);
    EXPECT_EQ(bgi::dev.colour, kPanelColour);
    // Drawn twice, the text paints over itself.
    const std::vector<std::uint8_t> once = bgi::dev.pixels;
    // opis() ends in the panel colour, so the help lines would change colour on the second pass
    // without this.
    setcolor(kCurveColour);
    opis();
    EXPECT_EQ(bgi::dev.pixels, once);
}

TEST_F(Plotting, PiszPlacesTheValueTenPixelsPerLabelCharacter) {
    // Four label characters put the value at 100 + 4 * 10 = 140.
    pisz(100, 100, "abc=", -42, 3);
    ASSERT_EQ(count(bgi::Op::Text), 2);
    EXPECT_EQ(g_log.back().v[0], 140);
    EXPECT_EQ(g_log.back().text, "-42");
    pisz(0, 0, "", -2147483647 - 1, 3);
    EXPECT_EQ(g_log.back().text, "-2147483648");
    EXPECT_EQ(bgi::dev.colour, 3);
}

}  // namespace
