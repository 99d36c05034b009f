// The real program in a real window under an X server of the test's own:
// its pixels against the headless viewer's frames, real key presses through
// XTest, resizing, covering, closing, and failing without a display.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sound/sound.h"
#include "viewer_run.h"
#include "xharness.h"

namespace {

using Codes = std::vector<unsigned char>;
// Deadlines mean "broken": each wait ends as soon as the thing is there.
constexpr auto kStart = milliseconds(60000);
constexpr auto kFrame = milliseconds(30000);

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        view = std::make_unique<XView>(x.display());
        ASSERT_TRUE(view->ok());
        app = std::make_unique<Child>(std::vector<std::string>{LISSAJOUS_BIN}, env_for(x.display()));
        win = view->find(kCaption, kStart);
        ASSERT_NE(win, 0u) << "no window captioned \"" << kCaption << "\"; output: " << app->output();
        view->focus(win);
        ASSERT_TRUE(view->wait_for(win, headless_frame({}), kFrame, "first-frame"));
    }
    void TearDown() override {
        app.reset();
        view.reset();
    }
    // Presses the keys one by one, each followed by the frame the headless
    // viewer shows for all codes so far.
    void type(const std::vector<std::pair<const char *, bool>> &keys, const std::vector<Codes> &codes) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            sent = sent + codes[i];
            view->tap(keys[i].first, keys[i].second);
            ASSERT_TRUE(view->wait_for(win, headless_frame(sent), kFrame, keys[i].first))
                << "after " << keys[i].first << (keys[i].second ? " with Shift" : "");
        }
    }
    // Waits until two grabs 150 ms apart agree.
    std::vector<std::uint8_t> settled() {
        std::vector<std::uint8_t> last = view->grab(win);
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(milliseconds(150));
            std::vector<std::uint8_t> now = view->grab(win);
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
    }

    Xvfb x;
    std::unique_ptr<XView> view;
    std::unique_ptr<Child> app;
    XWindow win = 0;
    Codes sent;
};

TEST_F(Window, DrawingAreaIs640x480AtTheTopLeftWithTheCaption) {
    const XView::Geometry g = view->geometry(win);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    // On the screen itself: the vertical axis leaves out its end pixel at
    // the top, and the ticks are black gaps.
    const std::vector<std::uint8_t> shown = view->grab(win);
    ASSERT_EQ(shown.size(), 640u * 480u);
    EXPECT_EQ(shown[0 * 640 + 320], 0);
    EXPECT_EQ(shown[1 * 640 + 320], 8);
    EXPECT_EQ(shown[240 * 640 + 620], 0);
    EXPECT_EQ(shown[240 * 640 + 619], 8);
    EXPECT_EQ(shown[20 * 640 + 320], 0);
}

TEST_F(Window, RealKeysGiveTheHeadlessFrames) {
    type({{"Up", false}, {"Right", false}, {"a", false}, {"a", false}, {"z", false}, {"A", true},
          {"H", true}, {"Down", false}, {"Left", false}, {"5", false}, {"space", false}, {"Return", false},
          {"F1", false}, {"Home", false}, {"KP_Home", false}, {"h", false}, {"M", true}},
         {{0, 72}, {0, 77}, {'a'}, {'a'}, {'z'}, {'A'}, {'H'}, {0, 80}, {0, 75}, {'5'}, {' '}, {13},
          {0, 59}, {0, 71}, {0, 71}, {'h'}, {'M'}});
    EXPECT_EQ(app->output(), "");
}

TEST_F(Window, HeldKeyRepeats) {
    view->key("a", true);
    std::this_thread::sleep_for(milliseconds(1500));
    view->key("a", false);
    const std::vector<std::uint8_t> shown = settled();
    // Read the phase off the panel: the number whose digits the window shows.
    int phase = -1;
    for (int n = 0; n <= 360 && phase < 0; ++n) {
        Picture p;
        bgi::Canvas c = p.canvas();
        bgi::canvas_text(c, 70, 50, (std::to_string(n) + "   ").c_str(), kPanelColour);
        bool same = true;
        for (int y = 50; y < 58 && same; ++y)
            for (int x = 70; x < 70 + 48 && same; ++x) same = shown[y * kW + x] == p.px[y * kW + x];
        if (same) phase = n;
    }
    EXPECT_GT(phase, 2) << "auto-repeat gave no repeated codes";
    EXPECT_EQ(shown, headless_frame(Codes(static_cast<std::size_t>(std::max(phase, 0)), 'a')));
}

TEST_F(Window, BurstOfKeysIsWorkedOffToTheRightFrame) {
    const std::pair<const char *, Codes> keys[] = {{"Right", {0, 77}}, {"a", {'a'}}, {"Left", {0, 75}},
                                                   {"a", {'a'}},       {"z", {'z'}}, {"Up", {0, 72}},
                                                   {"Down", {0, 80}}};
    for (int i = 0; i < 300; ++i) {
        const auto &[name, codes] = keys[i * 5 % 7];
        view->key(name, true);
        view->key(name, false);
        sent = sent + codes;
    }
    EXPECT_TRUE(view->wait_for(win, headless_frame(sent), milliseconds(30000), "burst"));
}

TEST_F(Window, ResizingNeitherScalesNorMovesThePicture) {
    view->tap("Up");
    const std::vector<std::uint8_t> want = headless_frame({0, 72});
    ASSERT_TRUE(view->wait_for(win, want, kFrame, "before-resize"));
    EXPECT_TRUE(view->resize_shows_unscaled(win, want, 800, 600, kFrame))
        << "the resized window does not show the picture 1:1 at its top-left";
    view->resize(win, 500, 300);
    std::this_thread::sleep_for(milliseconds(200));
    view->resize(win, 640, 480);
    EXPECT_TRUE(view->wait_for(win, want, kFrame, "after-resize"));
}

TEST_F(Window, UncoveredWindowRepaints) {
    view->cover(100, 100, 300, 200, milliseconds(300));
    EXPECT_TRUE(view->wait_for(win, headless_frame({}), kFrame, "uncovered"));
}

TEST_F(Window, EscapeEndsWithStatusZeroAndTheWindowGoes) {
    view->tap("Escape");
    EXPECT_EQ(app->wait(kFrame), 0);
    EXPECT_EQ(view->find(kCaption, milliseconds(0)), 0u);
    EXPECT_EQ(app->output(), "");
}

TEST_F(Window, CloseRequestEndsAtOnceWithStatusZero) {
    view->close_request(win);
    EXPECT_EQ(app->wait(kFrame), 0);
    EXPECT_EQ(app->output(), "");
}

TEST_F(Window, WaitingForAKeyUsesNoCpu) {
    const long before = cpu_ticks(app->pid());
    std::this_thread::sleep_for(milliseconds(3000));
    const long used = cpu_ticks(app->pid()) - before;
    EXPECT_LE(used, 3 * sysconf(_SC_CLK_TCK) / 100) << used << " ticks over 3 s";  // under 1%
}

TEST_F(Window, CloseRequestAmidABurstOfKeysEndsWithStatusZero) {
    for (int i = 0; i < 120; ++i) view->tap(i % 2 ? "a" : "Right");
    view->close_request(win);
    EXPECT_EQ(app->wait(kFrame), 0);
    EXPECT_EQ(app->output(), "");
}

TEST_F(Window, ResizedHiddenAndRestoredWhileKeysArriveKeepsThePicture) {
    const char *keys[] = {"a", "Down", "z", "Right", "a", "a", "Left", "Up"};
    const Codes codes[] = {{'a'}, {0, 80}, {'z'}, {0, 77}, {'a'}, {'a'}, {0, 75}, {0, 72}};
    for (int i = 0; i < 40; ++i) {
        view->tap(keys[i % 8]);
        sent = sent + codes[i % 8];
        switch (i % 3) {
            case 0: view->resize(win, 640 + 37 * (i % 5), 480 + 11 * (i % 7)); break;
            case 1:  // minimised and restored; keys reach it again once it has the focus
                view->unmap(win);
                std::this_thread::sleep_for(milliseconds(20));
                view->map(win);
                view->focus(win);
                break;
            case 2: view->resize(win, 640, 480); break;
        }
    }
    view->resize(win, 640, 480);
    EXPECT_TRUE(view->wait_for(win, headless_frame(sent), kFrame, "after-faults"));
    view->tap("Escape");
    EXPECT_EQ(app->wait(kFrame), 0);
}

TEST_F(Window, ServerGoingAwayEndsWithAClearMessage) {
    view.reset();  // our own connection would go down with it
    x.stop();
    const int status = app->wait(kFrame);
    EXPECT_GT(status, 0) << "status " << status;
    const std::string out = app->output();
    EXPECT_NE(out.find("X connection to " + x.display() + " broken"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// Drawing that goes on without a getch still reaches the screen as it goes.
TEST(LongDrawing, ShowsOnScreenWhileItDraws) {
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    Child app({LONG_DRAWING_BIN}, env_for(x.display()));
    const XWindow w = view.find("Windows BGI", kStart);  // the caption before any setwindowtitle
    ASSERT_NE(w, 0u) << app.output();
    int partial = 0, last = 0;
    const auto end = Clock::now() + kFrame;
    while (last < 300 && Clock::now() < end) {
        const std::vector<std::uint8_t> p = view.grab(w);
        int columns = 0;
        while (columns < 640 && p.size() == 640u * 480u && p[240 * 640 + columns] == kCurveColour) ++columns;
        if (columns > 0 && columns < 300) ++partial;
        last = columns;
    }
    EXPECT_EQ(last, 300);
    EXPECT_GE(partial, 5) << "the picture appeared only when the drawing was done";
}

// Processes that keep one CPU busy until they are destroyed.
class BusyCpu {
public:
    BusyCpu(int cpu, int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                sched_setaffinity(0, sizeof set, &set);
                for (volatile unsigned long n = 0;; n = n + 1) {
                }
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCpu() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> pids_;
};

// A machine that is slow to start the program is no silent display: pinned
// to a core that 30 busy processes share, every start opens the window.
TEST(StartUnderLoad, EveryStartOpensTheWindow) {
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &allowed)) cpu = i;
    BusyCpu busy(cpu, 30);
    const std::vector<std::uint8_t> first = headless_frame({});
    for (int run = 0; run < 10; ++run) {
        Child app({"/usr/bin/taskset", "-c", std::to_string(cpu), LISSAJOUS_BIN}, env_for(x.display()));
        const XWindow w = view.find(kCaption, kStart);
        ASSERT_NE(w, 0u) << "start " << run << ": " << app.output();
        ASSERT_TRUE(view.wait_for(w, first, kStart, "loaded-start")) << "start " << run;
        view.close_request(w);
        EXPECT_EQ(app.wait(kStart), 0) << "start " << run << ": " << app.output();
        EXPECT_EQ(app.output(), "") << "start " << run;
    }
}

// The program's window, found while the program runs (0 once it has ended).
XWindow window_of(XView &view, Child &app) {
    const auto end = Clock::now() + kStart;
    while (Clock::now() < end) {
        if (const XWindow w = view.find(kCaption, milliseconds(200))) return w;
        if (!app.running()) return 0;
    }
    return 0;
}

// The desktop's scale: the window shows the picture with every pixel an
// n x n block, its client area 640n x 480n, on screens set up as users' are.
struct ScaleCase {
    const char *name;
    std::vector<std::string> env;  // added to the program's environment
    std::string resources;         // the server's resource database
    int screen_w, screen_h;
    int n;
    const char *said = "";  // what the program says on stderr
};

void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.name; }

class Scaled : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scaled, BlocksOfTheHeadlessFramesAfterRealKeys) {
    const ScaleCase &c = GetParam();
    Xvfb x(c.screen_w, c.screen_h);
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    ASSERT_TRUE(view.ok());
    if (!c.resources.empty()) view.set_resources(c.resources);
    std::vector<std::string> env = env_for(x.display());
    env.insert(env.end(), c.env.begin(), c.env.end());
    Child app({LISSAJOUS_BIN}, env);
    const XWindow w = window_of(view, app);
    ASSERT_NE(w, 0u) << app.output();
    ASSERT_TRUE(view.wait_for(w, headless_frame({}), kFrame, "scaled-first", c.n)) << c.name;
    const XView::Geometry g = view.geometry(w);
    EXPECT_EQ(g.width, 640 * c.n);
    EXPECT_EQ(g.height, 480 * c.n);
    // Keys give the same codes at every scale.
    view.focus(w);
    view.tap("Right");
    view.tap("a");
    view.tap("K", true);
    const std::vector<std::uint8_t> after = headless_frame(press(77) + Codes{'a', 0, 75});
    EXPECT_TRUE(view.wait_for(w, after, kFrame, "scaled-keys", c.n)) << c.name;
    // Covered and uncovered: the program repaints all of it.
    view.cover(g.x + 40, g.y + 30, 500, 400, milliseconds(300));
    EXPECT_TRUE(view.wait_for(w, after, kFrame, "scaled-uncovered", c.n)) << c.name;
    view.close_request(w);
    EXPECT_EQ(app.wait(kStart), 0) << app.output();
    EXPECT_EQ(app.output(), c.said);
}

const std::string kDpi192 = "Xft.dpi:\t192\n";

INSTANTIATE_TEST_SUITE_P(
    Desktop, Scaled,
    ::testing::Values(
        ScaleCase{"Xft_dpi_192", {}, kDpi192, 2560, 1600, 2},
        ScaleCase{"GDK_SCALE_2", {"GDK_SCALE=2"}, "", 2560, 1600, 2},
        ScaleCase{"GDK_SCALE_before_Xft_dpi", {"GDK_SCALE=1"}, kDpi192, 2560, 1600, 1},
        ScaleCase{"Xft_dpi_144_rounds_up", {}, "Xft.dpi: 144\n", 2560, 1600, 2},
        ScaleCase{"Xft_dpi_120_rounds_down", {}, "Xft.dpi: 120\n", 2560, 1600, 1},
        ScaleCase{"Xft_dpi_240_rounds_up", {}, "Xft.dpi: 240\n", 2560, 1600, 3},
        ScaleCase{"screen_too_small_for_2", {}, kDpi192, 1024, 768, 1},
        ScaleCase{"screen_fits_2_not_3", {}, "Xft.dpi: 288\n", 1920, 1080, 2},
        ScaleCase{"override_3", {"LISSAJOUS_SCALE=3"}, "", 2560, 1600, 3},
        ScaleCase{"override_1", {"LISSAJOUS_SCALE=1"}, kDpi192, 2560, 1600, 1},
        ScaleCase{"override_0_ignored", {"LISSAJOUS_SCALE=0"}, kDpi192, 2560, 1600, 2,
                  "lissajous: LISSAJOUS_SCALE=0 is not a whole scale from 1 to 8: the desktop's scale is used\n"},
        ScaleCase{"override_9_ignored", {"LISSAJOUS_SCALE=9"}, kDpi192, 2560, 1600, 2,
                  "lissajous: LISSAJOUS_SCALE=9 is not a whole scale from 1 to 8: the desktop's scale is used\n"},
        ScaleCase{"override_x_ignored", {"LISSAJOUS_SCALE=x"}, kDpi192, 2560, 1600, 2,
                  "lissajous: LISSAJOUS_SCALE=x is not a whole scale from 1 to 8: the desktop's scale is used\n"},
        ScaleCase{"override_1_5_ignored", {"LISSAJOUS_SCALE=1.5"}, kDpi192, 2560, 1600, 2,
                  "lissajous: LISSAJOUS_SCALE=1.5 is not a whole scale from 1 to 8: the desktop's scale is used\n"}),
    [](const ::testing::TestParamInfo<ScaleCase> &i) { return std::string(i.param.name); });

// Wayland natively, through weston on the X server: at output scale 1 the
// exact frame, at scale 2 crisp 2x2 blocks (never the compositor's own
// upscale); real keys; Escape ends it with status 0 and nothing printed.
class OnWayland : public ::testing::TestWithParam<int> {};

// weston gives the window the keyboard a moment after showing it, and only
// while its own X window has the focus; a click there activates the window.
// Left until b is 1 (more presses at the limit change nothing); false if
// the keys never reach it.
// The picture shows in n x n blocks; (x, y) is a place in the output beside it.
bool keys_reach(XView &view, XWindow out, int n, int x, int y, const char *name) {
    const std::vector<std::uint8_t> b1 = headless_frame(keys_reaching(State{5, 1, 0}));
    for (const auto end = Clock::now() + kFrame; Clock::now() < end;) {
        view.focus(out);
        view.click(out, x, y);
        view.tap("Left");
        if (view.wait_for(out, b1, milliseconds(200), name, n)) return true;
    }
    return false;
}

TEST_P(OnWayland, TheExactFrameKeysAndEscape) {
    const int n = GetParam();
    Xvfb x(2560, 1600);
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    ASSERT_TRUE(view.ok());
    Weston weston(x.display(), n, 800, 600);
    ASSERT_TRUE(weston.ok()) << weston.log();
    const XWindow out = view.find_sized(800 * n, 600 * n, kStart);
    ASSERT_NE(out, 0u) << "no output window of weston's: " << weston.log();
    Child app({LISSAJOUS_BIN}, weston.client_env());
    ASSERT_TRUE(view.wait_for(out, headless_frame({}), kStart, "wayland-first", n)) << app.output() << weston.log();
    ASSERT_TRUE(keys_reach(view, out, n, 700 * n, 500 * n, "wayland-b1")) << "the keys never reached the window";
    view.tap("Right");
    view.tap("a");
    EXPECT_TRUE(view.wait_for(out, headless_frame(keys_reaching(State{5, 2, 1})), kFrame, "wayland-keys", n));
    view.tap("Escape");
    EXPECT_EQ(app.wait(kFrame), 0) << app.output();
    EXPECT_EQ(app.output(), "");
}

// LISSAJOUS_SCALE asks for more than the output holds: as on X11, the
// largest n whose window fits (1600x1200 holds 2x, not 8x), and every
// frame after a key in exact blocks.
TEST(OnWaylandScaled, AnOverrideTooLargeForTheOutputIsLowered) {
    Xvfb x(2560, 1600);
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    ASSERT_TRUE(view.ok());
    Weston weston(x.display(), 1, 1600, 1200);
    ASSERT_TRUE(weston.ok()) << weston.log();
    const XWindow out = view.find_sized(1600, 1200, kStart);
    ASSERT_NE(out, 0u) << "no output window of weston's: " << weston.log();
    std::vector<std::string> env = weston.client_env();
    env.push_back("LISSAJOUS_SCALE=8");
    Child app({LISSAJOUS_BIN}, env);
    ASSERT_TRUE(view.wait_for(out, headless_frame({}), kStart, "wayland-fit-first", 2)) << app.output() << weston.log();
    ASSERT_TRUE(keys_reach(view, out, 2, 1400, 1100, "wayland-fit-b1")) << "the keys never reached the window";
    view.tap("a");
    EXPECT_TRUE(view.wait_for(out, headless_frame(keys_reaching(State{5, 1, 1})), kFrame, "wayland-fit-keys", 2));
    view.tap("Escape");
    EXPECT_EQ(app.wait(kFrame), 0) << app.output();
    EXPECT_EQ(app.output(), "");
}

// Where the picture, in n x n blocks, is within a larger grab: its yellow
// (the curve and the help lines) bounds placed on the frame's; false where
// it is not shown there whole and exact.
bool shows_within(const std::vector<std::uint8_t> &grab, int gw, int gh, const std::vector<std::uint8_t> &frame, int n) {
    auto yellow_corner = [](const std::vector<std::uint8_t> &px, int w, int h, int *x, int *y) {
        *x = w, *y = h;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (px[static_cast<std::size_t>(j) * w + i] == kCurveColour) *x = std::min(*x, i), *y = std::min(*y, j);
        return *x < w;
    };
    int fx, fy, gx, gy;
    if (!yellow_corner(frame, 640, 480, &fx, &fy) || !yellow_corner(grab, gw, gh, &gx, &gy)) return false;
    const int left = gx - fx * n, top = gy - fy * n;
    if (left < 0 || top < 0 || left + 640 * n > gw || top + 480 * n > gh) return false;
    for (int y = 0; y < 480 * n; ++y)
        for (int x = 0; x < 640 * n; ++x)
            if (grab[static_cast<std::size_t>(top + y) * gw + left + x] != frame[(y / n) * 640 + x / n]) return false;
    return true;
}

// Start after start, under weston's desktop shell (the window decorated by
// the program, placed by the compositor, given the keyboard as it shows),
// the first frame shows at once: never a black window whose frame went to
// the compositor before it was made active and was not committed again.
TEST_P(OnWayland, EveryStartShowsTheFirstFrame) {
    const int n = GetParam();
    Xvfb x(2560, 1600);
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    ASSERT_TRUE(view.ok());
    Weston weston(x.display(), n, 1600 / n, 1200 / n, "desktop-shell.so");
    ASSERT_TRUE(weston.ok()) << weston.log();
    const XWindow out = view.find_sized(1600, 1200, kStart);
    ASSERT_NE(out, 0u) << "no output window of weston's: " << weston.log();
    const std::vector<std::uint8_t> first = headless_frame({});
    for (int start = 0; start < 20; ++start) {
        Child app({LISSAJOUS_BIN}, weston.client_env());
        bool shown = false;
        std::vector<std::uint8_t> grab;
        for (const auto end = Clock::now() + milliseconds(5000); !shown && Clock::now() < end;) {
            grab = view.grab(out, 1600, 1200);
            shown = shows_within(grab, 1600, 1200, first, n);
            if (!shown) std::this_thread::sleep_for(milliseconds(10));
        }
        if (!shown) save_mismatch("wayland-start", grab, grab, 1600, 1200);
        ASSERT_TRUE(shown) << "start " << start << ": no frame within 5 s: " << app.output() << weston.log();
        app.kill_now();
        app.wait(kFrame);
        // Until weston has taken the window down, so that the next start's is the one seen.
        bool gone = false;
        for (const auto end = Clock::now() + kFrame; !gone && Clock::now() < end;) {
            gone = !shows_within(view.grab(out, 1600, 1200), 1600, 1200, first, n);
            if (!gone) std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_TRUE(gone) << "start " << start << ": the window stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Weston, OnWayland, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &i) { return "scale_" + std::to_string(i.param); });

// A display that other clients keep connecting to refuses a connection
// now and then: the program tries again, and every start opens the window.
TEST(BusyDisplay, EveryStartOpensTheWindow) {
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    ASSERT_TRUE(view.ok());
    const std::vector<std::uint8_t> first = headless_frame({});
    ConnectingClients others(x.display(), 2);
    for (int run = 0; run < 200; ++run) {
        Child app({LISSAJOUS_BIN}, env_for(x.display()));
        const XWindow w = window_of(view, app);
        ASSERT_NE(w, 0u) << "start " << run << ": " << app.output();
        ASSERT_TRUE(view.wait_for(w, first, kStart, "busy-start")) << "start " << run;
        // Half end by the close box, half by Escape.
        if (run % 2) {
            view.focus(w);
            view.tap("Escape");
        } else {
            view.close_request(w);
        }
        ASSERT_EQ(app.wait(kStart), 0) << "start " << run << ": " << app.output();
        ASSERT_EQ(app.output(), "") << "start " << run;
    }
    std::printf("200 starts while the other clients made %ld connections\n", others.connections());
}

// A server that drops connections (here every other one of the first ten:
// the program's own and SDL's each meet one) is busy, not absent: the
// window opens.
TEST(BusyDisplay, DroppedConnectionsAreTriedAgain) {
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    FlakyDisplay flaky(x.display(), 5);
    ASSERT_FALSE(flaky.display().empty());
    Child app({LISSAJOUS_BIN}, env_for(flaky.display()));
    const XWindow w = window_of(view, app);
    ASSERT_NE(w, 0u) << "status " << app.wait(kFrame) << ": " << app.output();
    ASSERT_TRUE(view.wait_for(w, headless_frame({}), kStart, "after-drops"));
    view.close_request(w);
    EXPECT_EQ(app.wait(kStart), 0) << app.output();
    EXPECT_EQ(app.output(), "");
}

// Without a usable display the program says so on one line and fails.
// The window heard: SDL's disk audio driver records what the program plays.
class Recording {
public:
    Recording() : path_(std::filesystem::temp_directory_path() / ("lissajous-sound-" + std::to_string(getpid()))) {
        std::filesystem::remove(path_);
    }
    ~Recording() { std::filesystem::remove(path_); }
    std::vector<std::string> env(const std::string &display, bool asked, const std::string &driver = "disk") const {
        std::vector<std::string> e = env_for(display);
        e.insert(e.end(), {"SDL_AUDIODRIVER=" + driver, "SDL_DISKAUDIOFILE=" + path_.string()});
        if (asked) e.push_back("LISSAJOUS_SOUND=1");
        return e;
    }
    bool exists() const { return std::filesystem::exists(path_); }
    long frames() const {  // float stereo
        std::error_code ec;
        const auto size = std::filesystem::file_size(path_, ec);
        return ec ? 0 : static_cast<long>(size / 8);
    }
    // Waits until the recording holds this many frames; false at the deadline.
    bool wait_for(long want, milliseconds deadline) const {
        for (const auto end = Clock::now() + deadline; frames() < want;) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return true;
    }
    // The device plays silence until it is first unpaused, for as many
    // blocks as a loaded machine takes: the frames before the player's first
    // (its first sample is 0 in both channels, the next is not); -1 while
    // nothing but silence has come.
    long lead() const {
        const std::vector<float> s = samples();
        std::size_t first = 0;
        while (first < s.size() && s[first] == 0.0f) ++first;
        return first == s.size() ? -1 : std::max<long>(0, static_cast<long>(first / 2) - 1);
    }
    // Waits until the player has been heard for this many frames.
    bool wait_for_heard(long want, milliseconds deadline) const {
        for (const auto end = Clock::now() + deadline;;) {
            const long l = lead();
            if (l >= 0 && frames() >= l + want) return true;
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    std::vector<float> samples() const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<float> s(static_cast<std::size_t>(frames()) * 2);
        in.read(reinterpret_cast<char *>(s.data()), static_cast<std::streamsize>(s.size() * sizeof(float)));
        return s;
    }

private:
    std::filesystem::path path_;
};

// Largest difference from the state's samples over frames [from, to).
double off_state(const std::vector<float> &s, State state, long from, long to) {
    double worst = 0;
    for (long n = from; n < to; ++n) {
        float l, r;
        figure_sample(state, 48000, n, &l, &r);
        worst = std::max({worst, std::fabs(double(s[2 * n]) - l), std::fabs(double(s[2 * n + 1]) - r)});
    }
    return worst;
}

// What the program wrote, without the disk driver's own notices.
std::string without_driver_notices(const std::string &out) {
    std::istringstream lines(out);
    std::string kept, line;
    while (std::getline(lines, line))
        if (line.rfind("CRITICAL: ", 0) != 0) kept += line + "\n";
    return kept;
}

TEST(WindowSound, TheFigureHeardFollowsAKeyAndEndsInSilence) {
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XView view(x.display());
    Recording rec;
    Child app({LISSAJOUS_BIN}, rec.env(x.display(), true));
    const XWindow win = view.find(kCaption, kStart);
    ASSERT_NE(win, 0u) << app.output();
    view.focus(win);
    ASSERT_TRUE(view.wait_for(win, headless_frame({}), kFrame, "sound-first"));
    ASSERT_TRUE(rec.wait_for_heard(9600, kFrame)) << "nothing heard: " << app.output();
    view.tap("Right");
    ASSERT_TRUE(view.wait_for(win, headless_frame({0, 77}), kFrame, "sound-b9"));
    const long at_key_heard = rec.frames();
    ASSERT_TRUE(rec.wait_for(at_key_heard + 14400, kFrame));
    // Two more within a few milliseconds: a crossfade from the crossfade.
    view.tap("Right");
    view.tap("Right");
    ASSERT_TRUE(view.wait_for(win, headless_frame({0, 77, 0, 77, 0, 77}), kFrame, "sound-b10"));
    const long at_keys_heard = rec.frames();
    ASSERT_TRUE(rec.wait_for(at_keys_heard + 14400, kFrame));
    view.tap("Escape");
    EXPECT_EQ(app.wait(kFrame), 0);
    EXPECT_EQ(without_driver_notices(app.output()), "");

    std::vector<float> s = rec.samples();
    const long lead = rec.lead();
    ASSERT_GE(lead, 0) << "nothing but silence";
    s.erase(s.begin(), s.begin() + 2 * lead);
    const long at_key = at_key_heard - lead, at_keys = at_keys_heard - lead;
    const long end = static_cast<long>(s.size() / 2);
    // Faded in from silence over 10 ms, then exactly 5, 8, 0 from sample 0 on.
    EXPECT_LE(std::fabs(s[0]), 0.5f / 480);
    long change = 480;
    while (change < end && off_state(s, State{5, 8, 0}, change, change + 1) < 1e-6) ++change;
    EXPECT_GE(change, 9600) << "the start's state held only " << change << " samples";
    EXPECT_LE(change, at_key + 4800) << "the key was heard late";
    // Crossfaded over 10 ms, then exactly 5, 9, 0 with n counting on.
    ASSERT_LE(change + 480 + 9600, end);
    EXPECT_LE(off_state(s, State{5, 9, 0}, change + 480, change + 480 + 9600), 1e-6);
    // Then 5, 10, 0, exactly, before the end.
    EXPECT_LE(off_state(s, State{5, 10, 0}, at_keys + 4800, at_keys + 9600), 1e-6);
    // No step anywhere larger than the steepest figure's (b = 10) and 15 %
    // for the fades.
    double step = 0;
    for (long n = 1; n < end; ++n)
        for (int ch = 0; ch < 2; ++ch) step = std::max(step, std::fabs(double(s[2 * n + ch]) - s[2 * (n - 1) + ch]));
    EXPECT_LE(step, 0.5 * 2 * 3.141592653589793 * 1000 / 48000 * 1.15) << "a click";
    // Faded out at the end: no click.
    EXPECT_EQ(s[2 * end - 2], 0.0f);
    EXPECT_EQ(s[2 * end - 1], 0.0f);
}

TEST(WindowSound, NoDeviceUnlessAskedAndOneLineWithoutOne) {
    const struct {
        bool asked;
        const char *driver;
        const char *says;  // "" for nothing
    } cases[] = {
        {false, "disk", ""},
        {true, "none-such", "lissajous: no sound: "},
        // ALSA with no card (its configuration names none): its own
        // diagnostics stay off stderr, and one line of ours says it.
        {true, "alsa", "lissajous: no sound: "},
    };
    for (const auto &c : cases) {
        Xvfb x;
        ASSERT_TRUE(x.ok());
        XView view(x.display());
        Recording rec;
        std::vector<std::string> env = rec.env(x.display(), c.asked, c.driver);
        const std::string no_cards = testing::TempDir() + "/lissajous-no-cards.conf";
        std::ofstream(no_cards) << "# no card and no default PCM\n";
        env.push_back("ALSA_CONFIG_PATH=" + no_cards);
        Child app({LISSAJOUS_BIN}, env);
        const XWindow win = view.find(kCaption, kStart);
        ASSERT_NE(win, 0u) << app.output();
        view.focus(win);
        ASSERT_TRUE(view.wait_for(win, headless_frame({}), kFrame, "silent-first"));
        view.tap("Up");
        ASSERT_TRUE(view.wait_for(win, headless_frame({0, 72}), kFrame, "silent-up"));
        view.tap("Escape");
        EXPECT_EQ(app.wait(kFrame), 0);
        const std::string out = app.output();
        EXPECT_FALSE(rec.exists()) << "an audio device was opened";
        if (*c.says) {
            EXPECT_EQ(out.rfind(c.says, 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

void expect_clear_failure(const std::vector<std::string> &env, const char *what) {
    Child app({LISSAJOUS_BIN}, env);
    const int status = app.wait(kFrame);  // a silent display takes the program's 10 s
    EXPECT_GT(status, 0) << what << ": status " << status << ", signal " << app.signal();
    const std::string out = app.output();
    EXPECT_NE(out.find("cannot open the graphics window"), std::string::npos) << what << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << what << ": " << out;
}

TEST(NoDisplay, UnsetDisplayFailsWithOneLine) { expect_clear_failure(env_for(""), "DISPLAY unset"); }

TEST(NoDisplay, WaylandNamedWithoutACompositorFailsWithOneLine) {
    std::vector<std::string> env = env_for("");
    env.push_back("WAYLAND_DISPLAY=wayland-lissajous-none");
    std::vector<std::string> no_runtime_dir;
    for (const std::string &s : env)
        if (s.rfind("XDG_RUNTIME_DIR=", 0) != 0) no_runtime_dir.push_back(s);
    expect_clear_failure(no_runtime_dir, "WAYLAND_DISPLAY without XDG_RUNTIME_DIR");
    no_runtime_dir.push_back("XDG_RUNTIME_DIR=/tmp");
    expect_clear_failure(no_runtime_dir, "WAYLAND_DISPLAY naming no socket");
}

TEST(NoDisplay, OnlyTheInvisibleDriverFailsWithOneLine) {
    std::vector<std::string> env = env_for(":0");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    expect_clear_failure(env, "SDL's offscreen driver");
}

TEST(NoDisplay, DisplayWithNoServerFailsWithOneLine) {
    expect_clear_failure(env_for(":8391"), "no server at :8391");
}

TEST(NoDisplay, DisplayThatNeverAnswersFailsWithOneLine) {
    // A TCP listener that accepts the connection and never says a word.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int display = -1;
    for (int n = 7300; n < 7400 && display < 0; ++n) {
        addr.sin_port = htons(static_cast<uint16_t>(6000 + n));
        if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) display = n;
    }
    ASSERT_GE(display, 0);
    ASSERT_EQ(listen(s, 4), 0);
    expect_clear_failure(env_for("127.0.0.1:" + std::to_string(display)), "silent display");
    close(s);
}

}  // namespace
