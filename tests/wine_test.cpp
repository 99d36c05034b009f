// lissajous.exe under Wine on an X server of the test's own: the same checks
// as the Linux window gets, through the same eyes and keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "viewer_run.h"
#include "xharness.h"

namespace {

using Codes = std::vector<unsigned char>;
// Wine's first start in a new prefix takes a while: generous deadlines.
constexpr auto kStart = milliseconds(180000);
constexpr auto kFrame = milliseconds(30000);

class Wine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x = new Xvfb(2560, 1600);  // room for the picture at 2x
        char dir[] = "/tmp/lissajous-wine-XXXXXX";
        prefix = mkdtemp(dir) ? dir : "";
        // The prefix must not be owned by someone else, and wine wants it new.
        rmdir(prefix.c_str());
        Child boot({WINE64, "wineboot", "-i"}, env());
        boot_status = boot.wait(kStart);
        boot_output = boot.output();
    }
    static void TearDownTestSuite() {
        Child({WINESERVER, "-k"}, env()).wait(milliseconds(10000));
        if (!prefix.empty()) Child({"/bin/rm", "-rf", prefix}, {}).wait(milliseconds(30000));
        delete x;
    }
    static std::vector<std::string> env() {
        std::vector<std::string> e = env_for(x->display());
        e.push_back("WINEPREFIX=" + prefix);
        e.push_back("WINEDEBUG=-all");
        e.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");  // no Mono or Gecko installer
        return e;
    }
    void SetUp() override {
        ASSERT_TRUE(x->ok()) << "Xvfb did not start";
        ASSERT_EQ(boot_status, 0) << "wineboot failed: " << boot_output;
        ASSERT_EQ(access((prefix + "/drive_c").c_str(), F_OK), 0) << "no Wine prefix: " << boot_output;
        view = std::make_unique<XView>(x->display());
        ASSERT_TRUE(view->ok());
        app = std::make_unique<Child>(std::vector<std::string>{WINE64, LISSAJOUS_EXE}, env());
        win = view->find(kCaption, kStart);
        ASSERT_NE(win, 0u) << "no window captioned \"" << kCaption << "\"; output: " << app->output();
        view->focus(win);
        ASSERT_TRUE(view->wait_for(win, headless_frame({}), kFrame, "wine-first-frame"));
    }
    void TearDown() override {
        app.reset();
        view.reset();
    }

    static Xvfb *x;
    static std::string prefix, boot_output;
    static int boot_status;
    std::unique_ptr<XView> view;
    std::unique_ptr<Child> app;
    XWindow win = 0;
};
Xvfb *Wine::x = nullptr;
std::string Wine::prefix, Wine::boot_output;
int Wine::boot_status = -1;

TEST_F(Wine, WindowKeysAndEscape) {
    const XView::Geometry g = view->geometry(win);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);

    const std::pair<const char *, bool> keys[] = {{"Up", false},   {"Right", false}, {"a", false},
                                                  {"z", false},    {"a", false},     {"A", true},
                                                  {"H", true},     {"5", false},     {"space", false},
                                                  {"Return", false}, {"F1", false},  {"Home", false},
                                                  {"Left", false}};
    const Codes codes[] = {{0, 72}, {0, 77}, {'a'}, {'z'}, {'a'}, {'A'}, {'H'},
                           {'5'},   {' '},   {13},  {0, 59}, {0, 71}, {0, 75}};
    Codes sent;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        sent = sent + codes[i];
        view->tap(keys[i].first, keys[i].second);
        ASSERT_TRUE(view->wait_for(win, headless_frame(sent), kFrame, keys[i].first)) << "after " << keys[i].first;
    }
    view->tap("Escape");
    EXPECT_EQ(app->wait(kFrame), 0);
    EXPECT_EQ(app->output(), "");
}

TEST_F(Wine, CloseRequestEndsWithStatusZero) {
    view->close_request(win);
    EXPECT_EQ(app->wait(kFrame), 0);
    EXPECT_EQ(app->output(), "");
}

TEST_F(Wine, ResizingNeitherScalesNorMovesThePicture) {
    const std::vector<std::uint8_t> want = headless_frame({});
    EXPECT_TRUE(view->resize_shows_unscaled(win, want, 800, 600, kFrame))
        << "the resized window does not show the picture 1:1 at its top-left";
}

TEST_F(Wine, UncoveredWindowRepaints) {
    const XView::Geometry g = view->geometry(win);
    view->cover(g.x + 50, g.y + 50, 300, 200, milliseconds(300));
    EXPECT_TRUE(view->wait_for(win, headless_frame({}), kFrame, "wine-uncovered"));
}

// At 200 % (LogPixels 192) the client area is 1280x960, every pixel a 2x2
// block; keys and close work as at 100 %.
TEST(WineScaled, TwoHundredPercentShowsTwoByTwoBlocks) {
    // A prefix of its own: the DPI is set before anything of Wine starts there.
    Xvfb big(2560, 1600);
    ASSERT_TRUE(big.ok());
    char dir[] = "/tmp/lissajous-wine-dpi-XXXXXX";
    std::string prefix = mkdtemp(dir) ? dir : "";
    ASSERT_FALSE(prefix.empty());
    rmdir(prefix.c_str());
    std::vector<std::string> env = env_for(big.display());
    env.push_back("WINEPREFIX=" + prefix);
    env.push_back("WINEDEBUG=-all");
    env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    Child boot({WINE64, "wineboot", "-i"}, env);
    ASSERT_EQ(boot.wait(kStart), 0) << boot.output();
    Child reg({WINE64, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
               "192", "/f"},
              env);
    ASSERT_EQ(reg.wait(kStart), 0) << reg.output();
    // Wine takes the DPI when its server starts.
    Child({WINESERVER, "-k"}, env).wait(milliseconds(30000));

    XView view(big.display());
    ASSERT_TRUE(view.ok());
    {
        Child app({WINE64, LISSAJOUS_EXE}, env);
        const XWindow win = view.find(kCaption, kStart);
        ASSERT_NE(win, 0u) << app.output();
        view.focus(win);
        EXPECT_TRUE(view.wait_for(win, headless_frame({}), kFrame, "wine-2x-first", 2));
        const XView::Geometry g = view.geometry(win);
        EXPECT_EQ(g.width, 1280);
        EXPECT_EQ(g.height, 960);
        view.tap("Right");
        view.tap("a");
        EXPECT_TRUE(view.wait_for(win, headless_frame(Codes{0, 77, 'a'}), kFrame, "wine-2x-keys", 2));
        view.close_request(win);
        EXPECT_EQ(app.wait(kFrame), 0);
        EXPECT_EQ(app.output(), "");
    }
    Child({WINESERVER, "-k"}, env).wait(milliseconds(30000));
    Child({"/bin/rm", "-rf", prefix}, {}).wait(milliseconds(30000));
}

// Windows' C library gives the same sin to the last bit that matters: all
// 36,100 frames equal the native ones.
TEST_F(Wine, EveryFrameIsTheNativeOne) {
    Child native({FRAME_HASHES_BIN}, this_env());
    Child windows({WINE64, FRAME_HASHES_EXE}, env());
    ASSERT_EQ(native.wait(milliseconds(300000)), 0);
    ASSERT_EQ(windows.wait(milliseconds(300000)), 0) << windows.output().substr(0, 500);
    std::string got = windows.output();
    got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
    const std::string want = native.output();
    ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), 36101);
    EXPECT_TRUE(got == want) << "first difference at byte "
                             << std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first - want.begin();
}

}  // namespace

namespace {

// With LISSAJOUS_SOUND=1 the program is heard through winmm: Wine plays it
// into a PulseAudio server of the test's own, whose null sink parec records
// with no sound card. The start's state, 5 : 8, is the player's signal:
// left 500 Hz and right 800 Hz at half of full scale.
TEST_F(Wine, TheFigureHeardThroughWinmm) {
    app.reset();
    char dir[] = "/tmp/lissajous-pulse-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string run_dir = dir, socket = run_dir + "/native", recording = run_dir + "/heard.raw";
    std::vector<std::string> pulse_env = {"PATH=/usr/bin:/bin", "HOME=" + run_dir, "XDG_RUNTIME_DIR=" + run_dir};
    Child pulse({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                 "-L", "module-null-sink sink_name=heard", "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
                pulse_env);
    for (const auto end = Clock::now() + kFrame; access(socket.c_str(), F_OK) != 0 && Clock::now() < end;)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "no PulseAudio: " << pulse.output();
    std::vector<std::string> e = env();
    e.insert(e.end(), {"PULSE_SERVER=unix:" + socket, "XDG_RUNTIME_DIR=" + run_dir, "LISSAJOUS_SOUND=1"});
    Child heard_app({WINE64, LISSAJOUS_EXE}, e);
    const XWindow w = view->find(kCaption, kStart);
    ASSERT_NE(w, 0u) << heard_app.output();
    ASSERT_TRUE(view->wait_for(w, headless_frame({}), kFrame, "wine-sound-first"));
    // Half a second of sound once it plays, then a second more.
    std::vector<std::string> rec_env = pulse_env;
    rec_env.push_back("PULSE_SERVER=unix:" + socket);
    Child rec({"/bin/sh", "-c", "exec /usr/bin/parec -d heard.monitor --format=float32le --rate=48000 --channels=2 --raw > \"$0\"",
               recording},
              rec_env);
    auto size = [&]() {
        struct stat st;
        return stat(recording.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0L;
    };
    for (const auto end = Clock::now() + kFrame; size() < 48000 * 8 * 2 && Clock::now() < end;)
        std::this_thread::sleep_for(milliseconds(20));
    rec.kill_now();
    ASSERT_GE(size(), 48000 * 8 * 2) << "nothing recorded: " << heard_app.output();
    std::vector<float> s(static_cast<std::size_t>(size()) / sizeof(float));
    std::FILE *f = std::fopen(recording.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(s.data(), sizeof(float), s.size(), f), s.size());
    std::fclose(f);
    // The last second: its frequencies by the median time between rising
    // zero crossings (a block the sound server dropped on a loaded machine
    // moves no median), its amplitude by its peaks.
    const std::size_t frames = s.size() / 2, from = frames - 48000;
    for (int c = 0; c < 2; ++c) {
        std::vector<double> periods;
        double last = -1;
        float peak = 0;
        for (std::size_t i = from + 1; i < frames; ++i) {
            peak = std::max(peak, std::fabs(s[2 * i + c]));
            const float x0 = s[2 * (i - 1) + c], x1 = s[2 * i + c];
            if (x0 < 0 && x1 >= 0) {
                const double at = static_cast<double>(i) - 1 + x0 / (x0 - x1);  // where it crossed, between the samples
                if (last >= 0) periods.push_back(at - last);
                last = at;
            }
        }
        ASSERT_GT(periods.size(), 10u) << "channel " << c << " is silent";
        std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
        const double hz = 48000.0 / periods[periods.size() / 2];
        EXPECT_NEAR(hz, c == 0 ? 500 : 800, 2) << "channel " << c;
        EXPECT_NEAR(peak, 0.5, 0.02) << "channel " << c;
        std::printf("channel %d: %.1f Hz, peak %.4f\n", c, hz, peak);
    }
    view->focus(w);
    view->tap("Escape");
    EXPECT_EQ(heard_app.wait(kFrame), 0) << heard_app.output();
    pulse.kill_now();
    Child({"/bin/rm", "-rf", run_dir}, {}).wait(milliseconds(10000));
}

}  // namespace
