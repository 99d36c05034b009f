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
    // The figure played through winmm on one of Wine's audio drivers, recorded and judged.
    void heard_through(const char *driver);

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

// The fit of a tone of known frequency to a stretch of a channel: its
// amplitude, its phase at the stretch's first sample, and what is left.
struct Fit {
    double amplitude, phase, residual;
};

Fit fit_tone(const std::vector<float> &s, int channel, std::size_t from, std::size_t count, double hz) {
    // Least squares on sin, cos and a constant: the normal equations, 3 x 3.
    const double w = 2 * 3.141592653589793 * hz / 48000;
    double m[3][4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const double b[3] = {std::sin(w * i), std::cos(w * i), 1}, y = s[2 * (from + i) + channel];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += b[r] * b[c];
            m[r][3] += b[r] * y;
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            if (r != p) {
                const double f = m[r][p] / m[p][p];
                for (int c = 0; c < 4; ++c) m[r][c] -= f * m[p][c];
            }
    const double a = m[0][3] / m[0][0], c = m[1][3] / m[1][1], dc = m[2][3] / m[2][2];
    double left = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double e = s[2 * (from + i) + channel] - (a * std::sin(w * i) + c * std::cos(w * i) + dc);
        left += e * e;
    }
    return {std::hypot(a, c), std::atan2(c, a), std::sqrt(left / count)};
}

// With LISSAJOUS_SOUND=1 the program is heard through winmm: Wine plays it
// into a PulseAudio server of the test's own, whose null sink parec records
// with no sound card, through one of Wine's drivers. The sink takes no
// rewinds: a rewind rewrites what a card has yet to play, but what the
// monitor has already recorded stays, as a hole that no card would play
// (through Wine's PulseAudio driver, such a hole showed some 0.6 s in).
// The start's state, 5 : 8, is
// the player's signal: left 500 Hz and right 800 Hz at half of full scale.
// The whole recording is judged, from its first sample on: no silence of
// 1 ms, and after the fade-in, in every 50 ms both tones at their amplitude,
// their phase where the one before left it.
void Wine::heard_through(const char *driver) {
    app.reset();
    char dir[] = "/tmp/lissajous-pulse-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string run_dir = dir, socket = run_dir + "/native", recording = run_dir + "/heard.raw",
                      alsa_conf = run_dir + "/asound.conf";
    std::vector<std::string> pulse_env = {"PATH=/usr/bin:/bin", "HOME=" + run_dir, "XDG_RUNTIME_DIR=" + run_dir};
    Child pulse({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                 "-L", "module-null-sink sink_name=heard rate=48000 norewinds=1",
                 "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
                pulse_env);
    for (const auto end = Clock::now() + kFrame; access(socket.c_str(), F_OK) != 0 && Clock::now() < end;)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "no PulseAudio: " << pulse.output();
    std::FILE *conf = std::fopen(alsa_conf.c_str(), "w");
    ASSERT_NE(conf, nullptr);
    std::fputs("pcm.!default { type pulse }\nctl.!default { type pulse }\n", conf);
    std::fclose(conf);
    ASSERT_EQ(Child({WINE64, "reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Audio", "/d", driver, "/f"}, env())
                  .wait(kStart), 0);
    // Recording from before the program starts, so that its sound is heard from its first sample.
    std::vector<std::string> rec_env = pulse_env;
    rec_env.push_back("PULSE_SERVER=unix:" + socket);
    Child rec({"/bin/sh", "-c", "exec /usr/bin/parec -d heard.monitor --format=float32le --rate=48000 --channels=2 --raw > \"$0\"",
               recording},
              rec_env);
    std::vector<std::string> e = env();
    e.insert(e.end(), {"PULSE_SERVER=unix:" + socket, "XDG_RUNTIME_DIR=" + run_dir, "LISSAJOUS_SOUND=1",
                       "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + alsa_conf});
    Child heard_app({WINE64, LISSAJOUS_EXE}, e);
    const XWindow w = view->find(kCaption, kStart);
    ASSERT_NE(w, 0u) << heard_app.output();
    ASSERT_TRUE(view->wait_for(w, headless_frame({}), kFrame, "wine-sound-first"));
    // Read as it grows: two seconds from the first sound on.
    std::vector<float> s;
    std::size_t start = 0;
    bool started = false;
    for (const auto end = Clock::now() + kFrame; Clock::now() < end; std::this_thread::sleep_for(milliseconds(50))) {
        std::FILE *f = std::fopen(recording.c_str(), "rb");
        if (!f) continue;
        s.assign(0, 0);
        float block[4096];
        std::size_t n;
        while ((n = std::fread(block, sizeof(float), 4096, f)) > 0) s.insert(s.end(), block, block + n);
        std::fclose(f);
        s.resize(s.size() / 2 * 2);
        for (; !started && start < s.size() / 2; ++start)
            started = std::fabs(s[2 * start]) > 1e-4 || std::fabs(s[2 * start + 1]) > 1e-4;
        if (started && s.size() / 2 >= start + 2 * 48000) break;
        if (!started) start = 0;
    }
    rec.kill_now();
    ASSERT_TRUE(started) << "nothing heard: " << heard_app.output();
    ASSERT_GE(s.size() / 2, start + 2 * 48000) << "less than two seconds recorded";
    const std::size_t from = start + 480, to = start + 2 * 48000;  // after the 10 ms fade-in
    // No run of 1 ms of silence anywhere, from the first sample.
    std::size_t quiet = 0, longest = 0, where = 0;
    for (std::size_t i = start; i < to; ++i) {
        quiet = std::fabs(s[2 * i]) < 1e-4 && std::fabs(s[2 * i + 1]) < 1e-4 ? quiet + 1 : 0;
        if (quiet > longest) longest = quiet, where = i - quiet + 1;
    }
    EXPECT_LT(longest, 48u) << driver << ": a silence of " << longest / 48.0 << " ms, " << (where - start) / 48.0
                            << " ms after the sound began";
    // Every 50 ms: both tones at half of full scale, nothing else, and the
    // phase on from where the stretch before left it (no sample lost, none
    // repeated, no pause).
    constexpr std::size_t kStretch = 2400;
    for (int c = 0; c < 2; ++c) {
        const double hz = c == 0 ? 500 : 800, advance = 2 * 3.141592653589793 * hz * kStretch / 48000;
        double last_phase = 0;
        int bad = 0;
        for (std::size_t at = from; at + kStretch <= to && bad < 3; at += kStretch) {
            const Fit f = fit_tone(s, c, at, kStretch, hz);
            const double step = std::remainder(f.phase - last_phase - advance, 2 * 3.141592653589793);
            const bool ok = std::fabs(f.amplitude - 0.5) < 0.02 && f.residual < 0.01 && (at == from || std::fabs(step) < 0.05);
            EXPECT_TRUE(ok) << driver << ", channel " << c << ", " << (at - start) / 48.0 << " ms in: amplitude " << f.amplitude
                            << ", residual " << f.residual << ", phase step " << step;
            bad += !ok;
            last_phase = f.phase;
        }
    }
    view->focus(w);
    view->tap("Escape");
    EXPECT_EQ(heard_app.wait(kFrame), 0) << heard_app.output();
    pulse.kill_now();
    Child({"/bin/rm", "-rf", run_dir}, {}).wait(milliseconds(10000));
}

// Through each of Wine's drivers: its ALSA one (through ALSA's pulse
// plugin) and its PulseAudio one.
TEST_F(Wine, TheFigureHeardThroughWinmmOnAlsa) { heard_through("alsa"); }
TEST_F(Wine, TheFigureHeardThroughWinmmOnPulse) { heard_through("pulse"); }

}  // namespace