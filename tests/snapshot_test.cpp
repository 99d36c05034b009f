// lissajous-snapshot as a user runs it: its PNGs are the viewer's frames,
// and bad input gets one line, status 2 and no output.
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <dirent.h>
#include <poll.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstring>
#include <random>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "canvas.h"
#include "child.h"
#include "font.h"
#include "gif_read.h"
#include "viewer_run.h"

namespace {

using Codes = std::vector<unsigned char>;

std::string scratch(const std::string &name) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : "/tmp") + "/snapshot-" + std::to_string(getpid()) + "-" + name;
}

Result snapshot(std::vector<std::string> args, const std::string &stdin_path = "/dev/null") {
    args.insert(args.begin(), SNAPSHOT_BIN);
    return run(args, stdin_path, this_env(), milliseconds(20000));
}

// Colour indices of a PNG, or empty if it is not one of 640x480.
std::vector<std::uint8_t> decode(const std::string &bytes, int w = 640, int h = 480) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    if (static_cast<int>(img.width) != w || static_cast<int>(img.height) != h) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, 255);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t v = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        for (int k = 0; k < 16; ++k)
            if (bgi::kPalette[k] == v) px[i] = static_cast<std::uint8_t>(k);
    }
    return px;
}

TEST(Snapshot, ParametersGiveTheViewersFrame) {
    const struct {
        std::vector<std::string> args;
        Codes keys;
    } cases[] = {
        {{}, {}},
        {{"-a", "1", "-b", "1", "-p", "90"}, press(72, 4) + press(75, 7) + Codes(90, 'a')},
        {{"-p", "360", "-a", "10", "-b", "10"}, press(80, 5) + press(77, 2) + Codes(360, 'a')},
        {{"-a", "3", "-b", "2"}, press(72, 2) + press(75, 6)},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 200);
        EXPECT_EQ(decode(r.output), headless_frame(c.keys)) << ::testing::PrintToString(c.args);
    }
}

TEST(Snapshot, KeysFromStdinUpToEscape) {
    const std::string in = scratch("keys"), out = scratch("keys.png");
    const Codes codes = press(80) + Codes{'a', 'a', 'K', 27, 'a', 'a'};
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result r = snapshot({"--keys", "-o", out}, in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const ViewerRun run = run_viewer(codes);
    EXPECT_EQ(run.frames.back().fi_st, 2);
    EXPECT_EQ(decode(read_file(out)), run.frames.back().px);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(Snapshot, IconIsTheSquareAroundTheCurve) {
    const Result r = snapshot({"--icon", "-a", "3", "-b", "2", "-p", "90"});
    ASSERT_EQ(r.status, 0);
    const std::vector<std::uint8_t> icon = decode(r.output, kIconSide, kIconSide);
    ASSERT_FALSE(icon.empty());
    const std::vector<std::uint8_t> frame = headless_frame(press(72, 2) + press(75, 6) + Codes(90, 'a'));
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x)
            ASSERT_EQ(icon[y * kIconSide + x], frame[(y + kIconTop) * kW + x + kIconLeft]) << x << "," << y;
    // The curve's start, 8 units right of the centre: the square's last column.
    EXPECT_EQ(frame[240 * kW + 480], kCurveColour);
    EXPECT_EQ(icon[(240 - kIconTop) * kIconSide + kIconSide - 1], kCurveColour);
}

TEST(Snapshot, BadInputGetsOneLineStatusTwoAndNoOutput) {
    const std::vector<std::vector<std::string>> cases = {
        {"-a", "0"},  {"-a", "11"}, {"-b", "0"},      {"-b", "11"},   {"-p", "-1"},   {"-p", "361"},
        {"-a", "x"},  {"-a", "5x"}, {"-a", ""},       {"-a", " 5"},   {"-p", "1e2"},  {"-a"},
        {"-p"},       {"-o"},       {"--bogus"},      {"extra"},      {"-a", "99999999999999999999"},
        {"--keys", "-a", "3"},
        {"--delay", "40"},  // only with --animate
        {"--animate", "--delay", "0"}, {"--animate", "--delay", "-40"}, {"--animate", "--delay", "40.5"},
        {"--animate", "--delay", "19"}, {"--animate", "--delay", "655351"}, {"--animate", "--delay=x"},
        {"--animate", "--delay"}, {"--animate", "--bogus"}, {"-x"}, {"-o", ""},
        {"--scale", "0"}, {"--scale", "17"}, {"--scale", "1.5"}, {"--scale", "x"}, {"--animate", "--scale=0"},
        {"--from", "0,2,0"}, {"--from", "3,11,0"}, {"--from", "3,2,361"}, {"--from", "3,2"}, {"--from", "3,2,0,1"},
        {"--from", "a,b,c"}, {"--from", ""}, {"--from", "3,,0"},
    };
    for (std::vector<std::string> args : cases) {
        const std::string out = scratch("bad.png");
        args.insert(args.begin(), {"-o", out});
        const Result r = snapshot(args);
        const std::string shown = ::testing::PrintToString(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: ", 0), 0u) << shown << ": " << r.output;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << shown << ": left a file";
    }
}

TEST(Snapshot, UnwritableFileFailsClearly) {
    for (const char *animate : {"--icon", "--animate"}) {
        const std::string missing = std::string("/nonexistent-dir/x") + (animate[2] == 'a' ? ".gif" : ".png");
        const Result r = snapshot({animate, "-o", missing});
        EXPECT_EQ(r.status, 1) << animate;
        EXPECT_EQ(r.output, "lissajous-snapshot: " + missing + ": No such file or directory\n") << animate;
    }
    // A device that fills up is reported with the system's reason, whatever
    // is written, and left where it was.
    const struct {
        const char *format;
        bool animate;
    } outputs[] = {{"png", false}, {"gif", true}, {"wav", false}, {"svg", false},
                   {"pdf", false}, {"mp4", true}, {"webm", true}, {"mkv", true}};
    for (const auto &[format, animate] : outputs) {
        std::vector<std::string> args{"--format", format, "-o", "/dev/full"};
        if (animate) args.push_back("--animate");
        const Result full = snapshot(args);
        EXPECT_EQ(full.status, 1) << format;
        EXPECT_EQ(full.output, "lissajous-snapshot: /dev/full: No space left on device\n") << format;
    }
    EXPECT_EQ(access("/dev/full", F_OK), 0);
    // What is printed is checked as well: a failed write is status 1 and one line.
    Folder dir;
    ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-o", dir.path + "/take.wav"}).status, 0);
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--help"}, {"--version"}, {"--describe"}, {"--listen", dir.path + "/take.wav"}}) {
        std::vector<std::string> sh{"/bin/sh", "-c", "\"$0\" \"$@\" > /dev/full", SNAPSHOT_BIN};
        sh.insert(sh.end(), args.begin(), args.end());
        Child c(sh, this_env());
        EXPECT_EQ(c.wait(milliseconds(20000)), 1) << args[0];
        EXPECT_EQ(c.output(), "lissajous-snapshot: write error: No space left on device\n") << args[0];
    }
}

std::vector<std::uint8_t> icon_of(const std::vector<std::uint8_t> &frame) {
    std::vector<std::uint8_t> px;
    for (int y = kIconTop; y < kIconTop + kIconSide; ++y)
        px.insert(px.end(), &frame[y * kW + kIconLeft], &frame[y * kW + kIconLeft + kIconSide]);
    return px;
}

TEST(Snapshot, ScaleAndStartingStateAsATable) {
    const std::vector<std::uint8_t> start = headless_frame({});
    const std::vector<std::uint8_t> curve = headless_frame(keys_reaching(State{3, 2, 90}));
    const struct {
        std::vector<std::string> args;
        std::vector<std::uint8_t> frame;  // at scale 1
        int w, h, scale;
    } cases[] = {
        {{"--scale", "1"}, start, kW, kH, 1},
        {{"--scale=2"}, start, kW, kH, 2},
        {{"--scale", "3", "--from", "3,2,90"}, curve, kW, kH, 3},
        {{"--scale", "4", "--icon", "-a3", "-b2", "-p90"}, icon_of(curve), kIconSide, kIconSide, 4},
        {{"--from=3,2,0", "-p", "90"}, curve, kW, kH, 1},       // -a and -b as started from
        {{"--from", "1,1,0", "-a", "3", "-b", "2", "-p", "90"}, curve, kW, kH, 1},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        ASSERT_EQ(r.status, 0) << ::testing::PrintToString(c.args) << ": " << r.output.substr(0, 200);
        EXPECT_EQ(decode(r.output, c.w * c.scale, c.h * c.scale), blocks(c.frame, c.w, c.h, c.scale))
            << ::testing::PrintToString(c.args);
    }
    // 16 is the largest: 10240 x 7680.
    const Result big = snapshot({"--scale", "16", "--icon"});
    ASSERT_EQ(big.status, 0);
    EXPECT_EQ(decode(big.output, kIconSide * 16, kIconSide * 16), blocks(icon_of(start), kIconSide, kIconSide, 16));
}

// Files in the folder of path whose names start with its own after a dot:
// the temporary files a write leaves behind.
// A folder of the test's own, holding only the user's file.
TEST(Snapshot, AWriteThatCannotBeFinishedLeavesWhatWasThere) {
    // A size limit cuts the picture or the animation short: the write fails
    // (the tool does not die of SIGXFSZ), with one line and status 1.
    for (const char *mode : {"--icon", "--animate"}) {
        for (const bool existed : {false, true}) {
            Folder dir;
            const std::string out = dir.path + "/out";
            const std::string before = "the user's own file\n";
            if (existed) std::ofstream(out, std::ios::binary) << before;
            Child c({"/bin/sh", "-c", "ulimit -f 4; exec \"$0\" \"$1\" -p 360 -o \"$2\"", SNAPSHOT_BIN, mode, out},
                    this_env());
            const std::string shown = std::string(mode) + (existed ? " over a file" : "");
            EXPECT_EQ(c.wait(milliseconds(20000)), 1) << shown << ": " << c.output();
            EXPECT_EQ(c.output(), "lissajous-snapshot: " + out + ": File too large\n") << shown;
            if (existed) {
                EXPECT_EQ(read_file(out), before) << shown << ": the old file was lost";
            }
            EXPECT_EQ(dir.files(), existed ? std::vector<std::string>{"out"} : std::vector<std::string>{})
                << shown << ": a temporary or half-written file was left";
        }
    }
}

TEST(Snapshot, StoppedBySignalLeavesWhatWasThere) {
    // An animation waiting for key codes on a pipe that never ends, stopped
    // once its temporary file exists: the file goes, the signal ends it.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Folder dir;
        const std::string out = dir.path + "/out.gif", fifo = dir.path + "/../" + "fifo-" + std::to_string(sig);
        std::ofstream(out, std::ios::binary) << "old";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const int keep_open = open(fifo.c_str(), O_RDWR);  // a writer that never writes
        ASSERT_GE(keep_open, 0);
        Child c({SNAPSHOT_BIN, "--animate", "--keys", "-o", out}, this_env(), fifo);
        bool started = false;
        for (const auto end = Clock::now() + milliseconds(20000); !started && Clock::now() < end;) {
            started = dir.files().size() == 2;
            if (!started) std::this_thread::sleep_for(milliseconds(2));
        }
        EXPECT_TRUE(started) << "no temporary file appeared";
        kill(c.pid(), sig);
        EXPECT_EQ(c.wait(milliseconds(20000)), -2) << strsignal(sig);
        EXPECT_EQ(c.signal(), sig);
        EXPECT_EQ(c.output(), "");
        EXPECT_EQ(dir.files(), std::vector<std::string>{"out.gif"}) << strsignal(sig);
        EXPECT_EQ(read_file(out), "old");
        close(keep_open);
        std::remove(fifo.c_str());
    }
}

// Stopped at any moment, from its start to its end, a run leaves the file
// that was there, or the complete new one, and nothing else.
TEST(Snapshot, StoppedAtAnyMomentLeavesNothingOfItsOwn) {
    Folder dir;
    const std::string out = dir.path + "/out.png";
    std::mt19937 random(12345);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    // Each run's moment is drawn from about its own length, measured here.
    const auto start = Clock::now();
    ASSERT_EQ(snapshot({"-p", "5", "-o", out}).status, 0);
    const long length_us = std::max<long>(
        2000, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    const std::string complete = read_file(out);
    int stopped = 0;
    for (int run = 0; run < 200; ++run) {
        std::ofstream(out, std::ios::binary) << "old";
        Child c({SNAPSHOT_BIN, "-p", "5", "-o", out}, this_env());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % length_us));
        const int sig = signals[run % 3];
        kill(c.pid(), sig);
        const int status = c.wait(milliseconds(20000));
        ASSERT_TRUE(status == 0 || (status == -2 && c.signal() == sig)) << "run " << run << ": " << status;
        stopped += status == -2;
        ASSERT_EQ(dir.files(), std::vector<std::string>{"out.png"}) << "run " << run << " left something behind";
        const std::string now = read_file(out);
        ASSERT_TRUE(now == "old" || now == complete) << "run " << run << " left a part of its file";
    }
    EXPECT_GT(stopped, 20) << "too few runs were stopped before their end to show anything";
}

TEST(Snapshot, ReplacesAFileWholeKeepingItsModeAndWritesDashToStdout) {
    Folder dir;
    const std::string out = dir.path + "/replaced.png";
    std::ofstream(out, std::ios::binary) << "old";
    chmod(out.c_str(), 0640);
    const Result r = snapshot({"-a", "3", "-o", out});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(decode(read_file(out)), headless_frame(press(72, 2)));
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"replaced.png"});

    // The longest name the folder takes is written, though its temporary
    // name would not fit; a link to nothing is refused and left as it was.
    const std::string longest = std::string(255 - 4, 'n') + ".png";
    ASSERT_EQ(snapshot({"-a", "3", "-o", dir.path + "/" + longest}).status, 0);
    EXPECT_EQ(decode(read_file(dir.path + "/" + longest)), headless_frame(press(72, 2)));
    std::remove((dir.path + "/" + longest).c_str());
    ASSERT_EQ(symlink("nowhere.png", (dir.path + "/dangling.png").c_str()), 0);
    const Result dangling = snapshot({"-o", dir.path + "/dangling.png"});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_EQ(dangling.output, "lissajous-snapshot: " + dir.path + "/dangling.png: not writing through a dangling symbolic link\n");
    struct stat link;
    EXPECT_TRUE(lstat((dir.path + "/dangling.png").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    std::remove((dir.path + "/dangling.png").c_str());
    EXPECT_EQ(dir.files(), std::vector<std::string>{"replaced.png"});

    const Result dash = snapshot({"-a", "3", "-o", "-"});
    ASSERT_EQ(dash.status, 0);
    EXPECT_EQ(decode(dash.output), headless_frame(press(72, 2)));
    EXPECT_NE(access("-", F_OK), 0) << "wrote a file named -";
}

TEST(Snapshot, RefusesToWriteToATerminal) {
    for (const char *mode : {"--icon", "--animate"}) {
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(SNAPSHOT_BIN, SNAPSHOT_BIN, mode, static_cast<char *>(nullptr));
            _exit(127);
        }
        std::string said;
        char buf[256];
        ssize_t k;
        while ((k = read(master, buf, sizeof buf)) > 0) said.append(buf, static_cast<std::size_t>(k));
        int st = 0;
        waitpid(pid, &st, 0);
        close(master);
        EXPECT_EQ(WEXITSTATUS(st), 2) << mode;
        EXPECT_NE(said.find("use -o FILE or a pipe"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// Input read from a terminal says, in one line first, what it waits for.
TEST(Snapshot, InputFromATerminalSaysHowItEnds) {
    const std::string out = scratch("tty.png");
    const struct {
        std::vector<std::string> args;
        const char *line;
        int status;
    } cases[] = {
        {{"--keys", "-o", out}, "lissajous-snapshot: reading key codes from the terminal until end of input (Ctrl+D)", 0},
        {{"--describe", "--keys"}, "lissajous-snapshot: reading key codes from the terminal until end of input (Ctrl+D)", 0},
        {{"--listen", "-", "--lang", "en"}, "lissajous-snapshot: reading a sound from the terminal until end of input (Ctrl+D)", 1},
    };
    for (const auto &c : cases) {
        std::vector<char *> argv{const_cast<char *>(SNAPSHOT_BIN)};
        for (const std::string &a : c.args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execv(SNAPSHOT_BIN, argv.data());
            _exit(127);
        }
        // The line comes first; then a typed 'a' and end of input (Ctrl+D
        // twice: the first ends the line without a newline).
        std::string said;
        const auto until = Clock::now() + milliseconds(20000);
        // Reads what the terminal shows until the test holds or it closes.
        auto read_until = [&](bool (*done)(const std::string &)) {
            char buf[256];
            while (!done(said) && Clock::now() < until) {
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) continue;
                const ssize_t k = read(master, buf, sizeof buf);
                if (k <= 0) return;
                said.append(buf, static_cast<std::size_t>(k));
            }
        };
        read_until([](const std::string &t) { return t.find('\n') != std::string::npos; });
        ASSERT_EQ(write(master, "a\x04\x04", 3), 3);
        read_until([](const std::string &) { return false; });
        if (Clock::now() >= until) kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
        close(master);
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, c.status) << said;
    }
    EXPECT_EQ(decode(read_file(out)), headless_frame({'a'}));
    std::remove(out.c_str());
}

TEST(Snapshot, GnuFormsOfTheOptions) {
    const std::string out = scratch("gnu.png");
    const Result joined = snapshot({"-a3", "-b", "2", "--phase=90", "--output=" + out});
    ASSERT_EQ(joined.status, 0) << joined.output;
    EXPECT_EQ(decode(read_file(out)), headless_frame(press(72, 2) + press(75, 6) + Codes(90, 'a')));
    const Result split = snapshot({"--phase", "90", "-b2", "-a", "3"});
    EXPECT_EQ(decode(split.output), decode(read_file(out)));
    std::remove(out.c_str());
    // An abbreviation of one option is that option; of several, ambiguous.
    const Result abbreviated = snapshot({"--phase=90", "-b2", "-a", "3", "--out=-"});
    EXPECT_EQ(decode(abbreviated.output), decode(split.output)) << abbreviated.output;
    const Result ambiguous = snapshot({"--f", "1"});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_EQ(ambiguous.output,
              "lissajous-snapshot: option '--f' is ambiguous: it could be --from, --format or --float (see --help)\n");
}

// The pictures an animation must hold: every frame the viewer draws, with
// consecutive equal ones merged.
using Pictures = std::vector<std::vector<std::uint8_t>>;
Pictures expected_pictures(const Codes &codes, bool icon = false) {
    Pictures e;
    for (const Frame &f : run_viewer(codes).frames) {
        std::vector<std::uint8_t> px = icon ? icon_of(f.px) : f.px;
        if (e.empty() || px != e.back()) e.push_back(std::move(px));
    }
    return e;
}

// The delays are worked out by hand: each frame ends at the centisecond
// nearest to the sum of the delays so far.
void expect_animation(const std::string &gif, const Pictures &want, const std::vector<int> &delays_cs, int w, int h) {
    std::vector<std::vector<std::uint8_t>> got;
    const GifPlayback p = play_gif(gif, [&](const std::vector<std::uint8_t> &px) { got.push_back(px); });
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_TRUE(p.loops_forever);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
    EXPECT_EQ(p.delays_cs, delays_cs);
}

TEST(Animation, EveryFrameAsThePngOfItsState) {
    const struct {
        std::vector<std::string> args;
        Codes keys;
        std::vector<int> delays_cs;
    } cases[] = {
        // 25 frames of 40 ms: exactly one second.
        {{"-p", "24"}, Codes(24, 'a'), std::vector<int>(25, 4)},
        // 25 ms frames alternate 3 and 2 hundredths.
        {{"-p", "9", "--delay=25"}, Codes(9, 'a'), {3, 2, 3, 2, 3, 2, 3, 2, 3, 2}},
        // An arrow's first code and a key at a limit redraw the same frame:
        // 50, 50, 50, 50 and 25 ms.
        {{"-a", "1", "--delay=25"}, press(72, 4), {5, 5, 5, 5, 3}},
        {{"--delay", "1000", "-a", "6", "-b", "9", "-p", "3"}, press(80) + press(77) + Codes(3, 'a'),
         {200, 200, 100, 100, 100, 100}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--animate");
        const Result r = snapshot(args);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 200);
        expect_animation(r.output, expected_pictures(c.keys), c.delays_cs, 640, 480);
    }
}

TEST(Animation, KeysUpToEscapeAndTheIcon) {
    const std::string in = scratch("anim-keys"), out = scratch("anim.gif");
    // Identical frames in a row (Shift, a digit, a key at its limit), then
    // Escape's frame; what follows Escape is never drawn.
    const Codes codes = press(80) + Codes{'5', 'z', 'a', 'a', 'K', 'h', 27, 'a', 'a'};
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result r = snapshot({"--animate", "--keys", "--delay", "35", "-o", out}, in);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // Runs of 70, 105, 35, 35 and 105 ms.
    const std::vector<int> delays = {7, 11, 3, 4, 10};
    expect_animation(read_file(out), expected_pictures(codes), delays, 640, 480);
    const Result icon = snapshot({"--animate", "--icon", "--keys", "--delay", "35"}, in);
    ASSERT_EQ(icon.status, 0);
    expect_animation(icon.output, expected_pictures(codes, true), delays, kIconSide, kIconSide);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(Snapshot, HelpShowsUsage) {
    const Result r = snapshot({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("usage: lissajous-snapshot", 0), 0u);
}

TEST(Animation, FromAStateAndScaled) {
    // From a = 3, b = 2 at phase 0, the phase to 360: 361 frames, the first
    // one that state's, each a distinct picture of 40 ms.
    const Result sweep = snapshot({"--animate", "--from", "3,2,0", "-p", "360"});
    ASSERT_EQ(sweep.status, 0) << sweep.output.substr(0, 200);
    Pictures want = expected_pictures(keys_reaching(State{3, 2, 0}) + Codes(360, 'a'));
    want.erase(want.begin(), want.end() - 361);
    expect_animation(sweep.output, want, std::vector<int>(361, 4), kW, kH);
    ASSERT_EQ(want.front(), headless_frame(keys_reaching(State{3, 2, 0})));

    // Scaled: each frame's pixels as 2 x 2 blocks; the keys from stdin play
    // after the state started from.
    const std::string in = scratch("scaled-keys");
    const Codes keys = press(80) + Codes{'a', 'a'};
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(keys.data()), keys.size());
    const Result scaled = snapshot({"--animate", "--scale", "2", "--from", "3,2,90", "--keys"}, in);
    ASSERT_EQ(scaled.status, 0) << scaled.output.substr(0, 200);
    Pictures small = expected_pictures(keys_reaching(State{3, 2, 90}) + keys);
    small.erase(small.begin(), small.end() - 4);  // 3,2,90 (twice), 4,2,90, 4,2,91, 4,2,92
    Pictures big;
    for (const auto &px : small) big.push_back(blocks(px, kW, kH, 2));
    expect_animation(scaled.output, big, {8, 4, 4, 4}, 2 * kW, 2 * kH);
    std::remove(in.c_str());
}

}  // namespace

#include <sndfile.h>

#include <cmath>

namespace {

struct Wave {
    int rate = 0, channels = 0, format = 0;
    std::vector<float> samples;  // interleaved
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

Wave read_wav(const std::string &path) {
    Wave w;
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return w;
    w.rate = info.samplerate, w.channels = info.channels, w.format = info.format;
    w.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, w.samples.data(), info.frames);
    sf_close(f);
    return w;
}

// The figure's sample n by its formula: x and y at half of full scale.
void want_sample(int a, int b, int phase, long rate, long n, double *l, double *r) {
    const double t = 2 * 3.141592653589793 * 100.0 * n / rate;
    *l = 0.5 * std::sin(a * t + phase * 3.141592653589793 / 180);
    *r = 0.5 * std::sin(b * t);
}

// Largest difference from the state's samples over frames [from, to).
double off_state(const Wave &w, int a, int b, int phase, long from, long to) {
    double worst = 0;
    for (long n = from; n < to; ++n) {
        double l, r;
        want_sample(a, b, phase, w.rate, n, &l, &r);
        worst = std::max({worst, std::fabs(w.samples[2 * n] - l), std::fabs(w.samples[2 * n + 1] - r)});
    }
    return worst;
}

TEST(Sound, AStateAsStereoWav) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        int rate;
        long frames;
        int subtype;
        double within;
    } cases[] = {
        {{"-a", "3", "-b", "2", "-p", "90"}, 48000, 48000, SF_FORMAT_PCM_16, 1.0 / 32767},
        {{"-a", "3", "-b", "2", "-p", "90", "--float"}, 48000, 48000, SF_FORMAT_FLOAT, 1e-6},
        {{"--from", "7,4,45", "--rate", "44100", "--seconds", "0.5"}, 44100, 22050, SF_FORMAT_PCM_16, 1.0 / 32767},
        // Rounded up to whole periods: 441 samples at 22.05 kHz.
        {{"--rate=22050", "--seconds=0.001"}, 22050, 441, SF_FORMAT_PCM_16, 1.0 / 32767},
        {{"--rate", "192000", "--seconds", "0.25", "--float"}, 192000, 48000, SF_FORMAT_FLOAT, 1e-6},
    };
    for (const auto &c : cases) {
        const std::string out = dir.path + "/out.wav";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", out});
        const Result r = snapshot(args);
        const std::string shown = ::testing::PrintToString(c.args);
        ASSERT_EQ(r.status, 0) << shown << ": " << r.output;
        EXPECT_EQ(r.output, "");
        const Wave w = read_wav(out);
        EXPECT_EQ(w.channels, 2) << shown;
        EXPECT_EQ(w.rate, c.rate) << shown;
        EXPECT_EQ(w.format, SF_FORMAT_WAV | c.subtype) << shown;
        ASSERT_EQ(w.frames(), c.frames) << shown;
        const bool from7 = c.args[0] == "--from";
        const bool state32 = c.args[0] == "-a";
        const int a = state32 ? 3 : from7 ? 7 : 5, b = state32 ? 2 : from7 ? 4 : 8, p = state32 ? 90 : from7 ? 45 : 0;
        EXPECT_LE(off_state(w, a, b, p, 0, w.frames()), c.within) << shown;
    }
    // The same bytes every run, and the same through a pipe.
    const Result one = snapshot({"--format", "wav", "--float", "-a", "2", "-o", "-"});
    const Result two = snapshot({"--format=wav", "--float", "-a", "2"});
    ASSERT_EQ(one.status, 0) << one.output.substr(0, 200);
    EXPECT_TRUE(one.output == two.output) << "two runs gave different bytes";
    EXPECT_EQ(one.output.find("PEAK"), std::string::npos) << "a PEAK chunk, with its time stamp";
    EXPECT_LT(one.output.size(), 48000u * 8u + 128u);
}

TEST(Sound, TheFramesInOrderEachForItsDelay) {
    Folder dir;
    const std::string out = dir.path + "/sweep.wav";
    // From 3,2,0: the phase three steps up, then a + 1 (two codes): six
    // frames of 20 ms, 960 samples each, n counting on across them.
    const Codes codes = Codes{'a', 'a', 'a'} + press(80);
    const std::string in = dir.path + "/codes";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result r = snapshot({"--keys", "--from", "3,2,0", "--animate", "--delay", "20", "--float", "-o", out}, in);
    ASSERT_EQ(r.status, 0) << r.output;
    const Wave w = read_wav(out);
    ASSERT_EQ(w.frames(), 6 * 960);
    // Each change crossfades over 10 ms (480 samples), then is exactly its
    // state; a frame that changes nothing is its state throughout.
    const int phases[] = {0, 1, 2, 3, 3}, fading[] = {0, 480, 480, 480, 0};
    for (int f = 0; f < 5; ++f)
        EXPECT_LE(off_state(w, 3, 2, phases[f], f * 960 + fading[f], (f + 1) * 960), 1e-6) << "frame " << f;
    // a changes: a crossfade of about 10 ms, then exactly the new state's.
    EXPECT_GT(off_state(w, 4, 2, 3, 5 * 960, 5 * 960 + 100), 1e-3);
    EXPECT_LE(off_state(w, 4, 2, 3, 5 * 960 + 480, 6 * 960), 1e-6);
    // The crossfade makes no click: no step larger than the figures' own.
    double step = 0;
    for (long n = 5 * 960 - 10; n < 5 * 960 + 490; ++n)
        step = std::max(step, static_cast<double>(std::fabs(w.samples[2 * n + 2] - w.samples[2 * n])));
    EXPECT_LT(step, 0.5 * 4 * 2 * 3.141592653589793 * 100 / 48000 * 1.05);
    // The GIF's sweep as sound: 361 frames of 40 ms.
    const Result sweep = snapshot({"--animate", "--from", "3,2,0", "-p", "360", "-o", out});
    ASSERT_EQ(sweep.status, 0) << sweep.output;
    EXPECT_EQ(read_wav(out).frames(), 361 * 1920);
}

// The header goes first, with the true sizes: a file, a pipe and standard
// output opened for appending get the same bytes, and memory does not grow
// with the length.
TEST(Sound, TheHeaderFirstToAFileAPipeOrAnAppendedFile) {
    Folder dir;
    const std::string file = dir.path + "/one.wav", appended = dir.path + "/two.wav";
    for (const bool float32 : {false, true}) {
        std::vector<std::string> args = {"--animate", "--from", "3,2,0", "-p", "5", "--format", "wav"};
        if (float32) args.push_back("--float");
        std::vector<std::string> to_file = args;
        to_file.insert(to_file.end(), {"-o", file});
        ASSERT_EQ(snapshot(to_file).status, 0);
        const Result piped = snapshot(args);
        ASSERT_EQ(piped.status, 0);
        std::string line = "exec";
        for (const std::string &a : args) line += " " + a;
        std::remove(appended.c_str());
        Child c({"/bin/sh", "-c", "cd \"$1\" && \"$0\" " + line.substr(5) + " -o - >> two.wav", SNAPSHOT_BIN, dir.path},
                this_env());
        ASSERT_EQ(c.wait(milliseconds(20000)), 0) << c.output();
        const std::string bytes = read_file(file);
        EXPECT_TRUE(piped.output == bytes) << "a pipe got other bytes than a file";
        EXPECT_TRUE(read_file(appended) == bytes) << "an appended file got other bytes than a file";
        const Wave w = read_wav(appended);
        EXPECT_EQ(w.frames(), 6 * 1920) << "the appended file does not read back";
    }
    // --seconds shorter than a period: one whole period.
    ASSERT_EQ(snapshot({"--seconds", "1e-15", "-o", file}).status, 0);
    EXPECT_EQ(read_wav(file).frames(), 480);
    // The memory of 60 s frames is that of 1 s frames, to a file and to a pipe.
    long peak[2][2];
    for (int to_pipe = 0; to_pipe < 2; ++to_pipe)
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> args = {SNAPSHOT_BIN, "--animate", "-p", "2", "--delay", i ? "60000" : "1000",
                                             "--format", "wav"};
            if (!to_pipe) args.insert(args.end(), {"-o", file});  // else to the test's pipe
            Child c(args, this_env());
            ASSERT_EQ(c.wait(milliseconds(60000)), 0) << c.output();
            peak[to_pipe][i] = c.peak_kb();
        }
    EXPECT_LT(peak[0][1] - peak[0][0], 4096) << "60 s frames to a file: " << peak[0][1] << " kB";
    EXPECT_LT(peak[1][1] - peak[1][0], 4096) << "60 s frames to a pipe: " << peak[1][1] << " kB";
    std::printf("peak memory, 1 s and 60 s frames: to a file %ld and %ld kB, to a pipe %ld and %ld kB\n", peak[0][0],
                peak[0][1], peak[1][0], peak[1][1]);
}

// Past 4 GiB of data a 16-bit WAV is RF64, its 64-bit sizes in the header
// that comes first: read from a pipe, nothing written to disk.
TEST(Sound, PastFourGibibytesRf64) {
    Folder dir;
    Child c({"/bin/sh", "-c",
             "\"$0\" --animate --from 5,8,0 -p 9 --delay 655350 --rate 192000 --format wav | head -c 104 > \"$1\"",
             SNAPSHOT_BIN, dir.path + "/head"},
            this_env());
    ASSERT_EQ(c.wait(milliseconds(60000)), 0) << c.output();
    const std::string h = read_file(dir.path + "/head");
    ASSERT_EQ(h.size(), 104u);
    auto u64 = [&](std::size_t at) {
        unsigned long long v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(h[at + i]);
        return v;
    };
    EXPECT_EQ(h.substr(0, 4), "RF64");
    EXPECT_EQ(h.substr(12, 4), "ds64");
    const unsigned long long frames = 10ULL * 655350 * 192000 / 1000;
    EXPECT_EQ(u64(28), frames * 4) << "the data's size";
    EXPECT_EQ(u64(36), frames) << "the frames";
    EXPECT_EQ(u64(20), u64(28) + 104 - 8) << "the file's size";
    EXPECT_EQ(h.substr(96, 4), "data");

    // 80 million frames of 655 s: the length in 64 bits, with no overflow.
    Child many({"/bin/sh", "-c",
                "head -c 80000000 /dev/zero | tr '\\0' x | \"$0\" --keys --delay 655350 --rate 192000 --format wav"
                " | head -c 104 > \"$1\"",
                SNAPSHOT_BIN, dir.path + "/head"},
               this_env());
    ASSERT_EQ(many.wait(milliseconds(60000)), 0) << many.output();
    EXPECT_EQ(many.output(), "");
    const std::string m = read_file(dir.path + "/head");
    ASSERT_EQ(m.size(), 104u);
    unsigned long long data = 0;
    for (int i = 7; i >= 0; --i) data = data << 8 | static_cast<unsigned char>(m[28 + i]);
    EXPECT_EQ(data, 80000001ULL * (655350ULL * 192000 / 1000) * 4) << "the data's size";
}

// --keys gives each frame its --delay, as --animate does, in a WAV and a GIF.
TEST(Sound, KeysWithADelay) {
    Folder dir;
    const Codes codes = {'a', 'a'};
    const std::string in = dir.path + "/codes";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result wav = snapshot({"--keys", "--delay", "1000", "-o", dir.path + "/k.wav"}, in);
    ASSERT_EQ(wav.status, 0) << wav.output;
    EXPECT_EQ(read_wav(dir.path + "/k.wav").frames(), 3 * 48000);
    // 25 ms at 44.1 kHz is 1102.5 samples: the frames end at the sample
    // nearest to the time so far, so three of them make 3308 (not 3306).
    const Result odd = snapshot({"--keys", "--delay", "25", "--rate", "44100", "-o", dir.path + "/k.wav"}, in);
    ASSERT_EQ(odd.status, 0) << odd.output;
    EXPECT_EQ(read_wav(dir.path + "/k.wav").frames(), 3308);
    const Result gif = snapshot({"--keys", "--delay", "1000", "-o", dir.path + "/k.gif"}, in);
    ASSERT_EQ(gif.status, 0) << gif.output;
    std::vector<int> delays;
    const GifPlayback played = play_gif(read_file(dir.path + "/k.gif"), [](const std::vector<std::uint8_t> &) {});
    ASSERT_TRUE(played.ok) << played.error;
    EXPECT_EQ(played.delays_cs, (std::vector<int>{100, 100, 100}));
}

TEST(Sound, BadRequestsGetOneLineStatusTwoAndNoFile) {
    const std::vector<std::vector<std::string>> cases = {
        {"--rate", "7999"}, {"--rate", "192001"}, {"--rate", "x"}, {"--seconds", "0"}, {"--seconds", "600.5"},
        {"--seconds", "-1"}, {"--seconds", "1s"}, {"--seconds", "nan"}, {"--seconds", "0x10"}, {"--seconds", "0x1p3"}, {"--seconds", "1e"},
        {"--seconds", "inf"}, {"--seconds", " 1"}, {"--scale", "2"}, {"--icon"},
        {"--format", "mp3"}, {"--animate", "--seconds", "2"}, {"--delay", "100"},
        // Past 4 GiB of 32-bit samples: 10 frames of 655 s at 192 kHz.
        {"--animate", "--from", "5,8,0", "-p", "9", "--delay", "655350", "--rate", "192000", "--float"},
    };
    Folder dir;
    for (const auto &c : cases) {
        std::vector<std::string> args = c;
        args.insert(args.end(), {"-o", dir.path + "/out.wav"});
        const Result r = snapshot(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(dir.files(), std::vector<std::string>{}) << ::testing::PrintToString(c);
    }
    // A format from the name: what it does not write is refused, not PNG bytes under that name.
    for (const char *name : {"x.jpg", "x.JPEG", "x.bmp", "x.webp", "x.tif", "x.tiff", "x.mp3", "x.ogg", "x.flac",
                             "x.avi", "x.mov", "x.figure", "x.v2"}) {
        for (const bool animate : {false, true}) {
            std::vector<std::string> args = {"-o", dir.path + "/" + name};
            if (animate) args.push_back("--animate");
            const Result r = snapshot(args);
            EXPECT_EQ(r.status, 2) << name;
            EXPECT_NE(r.output.find("it writes .png, .gif, .wav, .svg, .pdf, .mp4, .webm and .mkv"), std::string::npos)
                << r.output;
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{});
    const Result png_anim = snapshot({"--animate", "-o", dir.path + "/z.png"});
    EXPECT_EQ(png_anim.status, 2) << png_anim.output;
    const Result rate_png = snapshot({"--rate", "44100", "-o", dir.path + "/z.png"});
    EXPECT_EQ(rate_png.status, 2) << rate_png.output;
    EXPECT_EQ(dir.files(), std::vector<std::string>{});
    // A name with no extension is a PNG, a GIF when animated; .gif alone is one frame.
    EXPECT_EQ(snapshot({"-o", dir.path + "/plain"}).status, 0);
    EXPECT_EQ(read_file(dir.path + "/plain").substr(1, 3), "PNG");
    EXPECT_EQ(snapshot({"--animate", "-p", "2", "-o", dir.path + "/moving"}).status, 0);
    EXPECT_EQ(read_file(dir.path + "/moving").substr(0, 6), "GIF89a");
    EXPECT_EQ(snapshot({"-o", dir.path + "/still.gif"}).status, 0);
    EXPECT_EQ(read_file(dir.path + "/still.gif").substr(0, 6), "GIF89a");
}

}  // namespace

namespace {

// A stereo sound file of the test's own sines, in any format libsndfile
// writes: left gl sin(2 pi fl t + tl) + dc, right 0.5 sin(2 pi fr t).
void write_sines(const std::string &path, int format, long rate, double seconds, double fl, double fr, double tl,
                 double gl = 0.5, double gr = 0.5, int channels = 2) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const long n = std::lround(seconds * rate);
    std::vector<float> s(static_cast<std::size_t>(n) * channels);
    for (long i = 0; i < n; ++i) {
        s[i * channels] = static_cast<float>(gl * std::sin(2 * 3.141592653589793 * fl * i / rate + tl));
        if (channels > 1) s[i * channels + 1] = static_cast<float>(gr * std::sin(2 * 3.141592653589793 * fr * i / rate));
    }
    sf_writef_float(f, s.data(), n);
    sf_close(f);
}

TEST(ListenTool, ReadsTheStateOfASound) {
    Folder dir;
    const std::string wav = dir.path + "/in.wav";
    // The tool's own sound, at several rates and in both sample formats.
    const struct {
        std::vector<std::string> make;
        const char *says;
    } own[] = {
        {{"-a", "3", "-b", "2", "-p", "37"}, "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,0° ± 0,00°; y/x 0,0 dB; 300,0 Hz : 200,0 Hz\n"},
        {{"-a", "2", "-b", "5", "-p", "12", "--rate", "8000"}, "a = 2, b = 5, fi_st = 12; 5:2 tercja wielka + oktawa; faza 12,0° ± 0,00°; y/x 0,0 dB; 200,0 Hz : 500,0 Hz\n"},
        {{"-a", "7", "-b", "4", "-p", "200", "--rate", "192000", "--float"}, "a = 7, b = 4, fi_st = 20; 7:4 septyma naturalna; faza 20,0° ± 0,00°; y/x 0,0 dB; 700,0 Hz : 400,0 Hz\n"},
        {{"-a", "4", "-b", "2", "-p", "30", "--rate", "44100"}, "a = 2, b = 1, fi_st = 30; 2:1 oktawa; faza 30,0° ± 0,00°; y/x 0,0 dB; 400,0 Hz : 200,0 Hz\n"},
    };
    for (const auto &c : own) {
        std::vector<std::string> args = c.make;
        args.insert(args.end(), {"-o", wav});
        ASSERT_EQ(snapshot(args).status, 0);
        const Result r = snapshot({"--listen", wav});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, c.says) << ::testing::PrintToString(c.make);
        // From standard input too.
        const Result in = snapshot({"--listen", "-"}, wav);
        EXPECT_EQ(in.output, c.says) << "from stdin";
    }
    // Other files of the test's own sines: FLAC, 24-bit, detuned by +5 cents.
    const double up5 = std::pow(2.0, 5.0 / 1200);
    const struct {
        const char *name;
        int format;
        double fl, fr;
        const char *says;
    } files[] = {
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 450, 300, "a = 3, b = 2, fi_st = 0; 3:2 kwinta; faza 0,0° ± 0,00°; y/x 0,0 dB; 450,0 Hz : 300,0 Hz\n"},
        {"in24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 400, 500, "a = 4, b = 5, fi_st = 0; 5:4 tercja wielka; faza 0,0° ± 0,00°; y/x 0,0 dB; 400,0 Hz : 500,0 Hz\n"},
        {"detuned.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 300 * up5, 200,
         "a = 3, b = 2, fi_st = 0; 3:2 kwinta; faza 0,0° ± 0,00°; y/x 0,0 dB; odstrojenie +5,0 centa; obrót co 0,58 s; 300,9 Hz : 200,0 Hz\n"},
    };
    for (const auto &f : files) {
        write_sines(dir.path + "/" + f.name, f.format, 48000, 2, f.fl, f.fr, 0);
        const Result r = snapshot({"--listen", dir.path + "/" + f.name});
        EXPECT_EQ(r.status, 0) << f.name << ": " << r.output;
        EXPECT_EQ(r.output, f.says) << f.name;
    }
    // With -o, the state read in any format: the bytes of -a -b -p.
    ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "37", "-o", wav}).status, 0);
    for (const char *name : {"read.png", "read.svg", "read.wav"}) {
        ASSERT_EQ(snapshot({"--listen", wav, "-o", dir.path + "/" + name}).status, 0) << name;
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "37", "-o", dir.path + "/want-" + name}).status, 0);
        EXPECT_TRUE(read_file(dir.path + "/" + name) == read_file(dir.path + "/want-" + name)) << name;
    }
}

// A take as it is recorded: 0.3 s of silence, 2 s of 3:2 at 37 degrees
// (left 300 Hz, right 200 Hz), then 0.5 s of the recorder's -60 dB noise.
void write_take(const std::string &path, int format, long rate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 0.001);
    const double pi = 3.141592653589793, tr = 0.4, tl = 37 * pi / 180 + 1.5 * tr;
    const long n = std::lround(2.8 * rate), from = std::lround(0.3 * rate), to = std::lround(2.3 * rate);
    std::vector<float> s(2 * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const bool tone = i >= from && i < to;
        s[2 * i] = static_cast<float>(tone ? 0.5 * std::sin(2 * pi * 300 * i / rate + tl) : i >= to ? noise(random) : 0);
        s[2 * i + 1] = static_cast<float>(tone ? 0.5 * std::sin(2 * pi * 200 * i / rate + tr) : i >= to ? noise(random) : 0);
    }
    sf_writef_float(f, s.data(), n);
    sf_close(f);
}

// Takes with edges, in lossy and lossless formats, from a file and from a
// pipe that cannot seek; the reading in Polish and in English.
TEST(ListenTool, RecordedTakesInEveryFormatFromFileAndPipe) {
    Folder dir;
    const struct {
        const char *name;
        int format;
        long rate;
        int tolerance;  // degrees: 2 for the lossy codecs
    } takes[] = {
        {"take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1},
        {"take24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1},
        {"take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
        {"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
        {"take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2},
        {"ulaw8k.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
        {"float192k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000, 1},
    };
    for (const auto &t : takes) {
        const std::string path = dir.path + "/" + t.name;
        write_take(path, t.format, t.rate);
        Child piped({"/bin/sh", "-c", "cat \"$1\" | exec \"$0\" --listen -", SNAPSHOT_BIN, path}, this_env());
        const int piped_status = piped.wait(milliseconds(20000));
        for (const Result &r : {snapshot({"--listen", path}), Result{piped_status, piped.output()}}) {
            ASSERT_EQ(r.status, 0) << t.name << ": " << r.output;
            int a = 0, b = 0, p = -1;
            ASSERT_EQ(std::sscanf(r.output.c_str(), "a = %d, b = %d, fi_st = %d;", &a, &b, &p), 3) << r.output;
            EXPECT_EQ(a, 3) << t.name;
            EXPECT_EQ(b, 2) << t.name;
            EXPECT_LE(std::abs(p - 37), t.tolerance) << t.name << ": " << r.output;
            EXPECT_NE(r.output.find("; 3:2 kwinta; faza "), std::string::npos) << t.name << ": " << r.output;
        }
    }
    EXPECT_EQ(snapshot({"--listen", dir.path + "/take.wav", "--lang", "en"}).output,
              "a = 3, b = 2, fi_st = 37; 3:2 perfect fifth; phase 37.0° ± 0.04°; y/x 0.0 dB; 300.0 Hz : 200.0 Hz\n");
    EXPECT_EQ(snapshot({"--listen", dir.path + "/take.wav", "--lang", "pl"}).output,
              "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,0° ± 0,04°; y/x 0,0 dB; 300,0 Hz : 200,0 Hz\n");
}

TEST(ListenTool, BadInputGetsOneLineAndNoFile) {
    Folder dir;
    const std::string d = dir.path + "/";
    write_sines(d + "mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, 0, 0, 0.5, 0, 1);
    write_sines(d + "silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, 200, 0, 0.5, 0);
    write_sines(d + "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.04, 300, 200, 0);
    write_sines(d + "eleven.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1130, 100, 0);
    {
        SF_INFO info{48000 * 0, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
        SNDFILE *f = sf_open((d + "noise.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 0.2f);
        std::vector<float> s(2 * 48000);
        for (float &v : s) v = noise(random);
        sf_writef_float(f, s.data(), 48000);
        sf_close(f);
    }
    std::ofstream(d + "text.wav") << "not a sound\n";
    const struct {
        std::vector<std::string> args;
        int status;
        const char *says;  // a part of the one line
    } cases[] = {
        // In Polish, as the reading is, unless --lang en.
        {{"--listen", d + "missing.wav"}, 1, "nie ma takiego pliku"},
        {{"--listen", d + "missing.wav", "--lang", "en"}, 1, "No such file or directory"},
        {{"--listen", d + "text.wav"}, 1, "to nie jest plik dźwiękowy"},
        {{"--listen", d + "text.wav", "--lang", "en"}, 1, "not a sound file"},
        {{"--listen", d}, 1, "to jest katalog"},
        {{"--listen", d + "mono.wav"}, 1, "potrzebne dwa kanały"},
        {{"--listen", d + "mono.wav", "--lang", "en"}, 1, "two channels are needed"},
        {{"--listen", d + "silent.wav", "--lang", "en"}, 1, "the right channel is silent"},
        {{"--listen", d + "noise.wav"}, 1, "nie ma tonu"},
        {{"--listen", d + "noise.wav", "--lang", "en"}, 1, "no tone"},
        {{"--listen", d + "short.wav", "--lang", "en"}, 1, "too short"},
        {{"--listen", d + "eleven.wav"}, 1, "11,3 : 1 wykracza poza 10 : 1; 10:1 jest o +211,6 centa, a 9:1 o +394,0 centa"},
        {{"--listen", d + "eleven.wav", "--lang", "en"}, 1, "11.3 : 1, is beyond 10 : 1; 10:1 is +211.6 cents away"},
        {{"--listen", d + "mono.wav", "-o", d + "out.png", "--lang", "en"}, 1, "two channels are needed"},
        {{"--listen", d + "eleven.wav", "-a", "3"}, 2, "--listen reads the state"},
        {{"--listen", d + "eleven.wav", "--from", "3,2,0"}, 2, "--listen reads the state"},
        {{"--listen", d + "eleven.wav", "--keys"}, 2, "--listen reads the state"},
        {{"--listen", d + "eleven.wav", "--animate", "-o", d + "out.gif"}, 2, "--listen reads the state"},
        {{"--listen", d + "eleven.wav", "--icon"}, 2, "need -o"},
    };
    const std::vector<std::string> before = dir.files();
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: ", 0), 0u) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
        EXPECT_EQ(dir.files().size(), before.size()) << shown << ": a file was written";
    }
}

}  // namespace

namespace {

TEST(Describe, TheShapeInWordsOnStandardOutput) {
    Folder dir;
    const std::string keys = dir.path + "/keys";
    std::ofstream(keys, std::ios::binary) << "aaa";
    const struct {
        std::vector<std::string> args;
        std::string in;
        int status;
        const char *says;  // the whole output, or a part of the one line of a refusal
    } cases[] = {
        {{"--describe", "-a", "3", "-b", "2", "-p", "20"}, "/dev/null", 0,
         "Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 2 razy, przecina się 7 razy; 3:2 kwinta.\n"},
        {{"--describe", "--lang", "en", "--from", "1,1,90"}, "/dev/null", 0,
         "A circle: it touches the sides once each and the top and bottom once each, and does not cross itself; 1:1 unison.\n"},
        {{"--describe", "--keys", "--lang=pl"}, keys, 0,
         "Krzywa zamknięta: dotyka boków po 5 razy, góry i dołu po 8 razy, przecina się 67 razy; 8:5 seksta mała.\n"},
        {{"--describe", "--lang", "de"}, "/dev/null", 2, "--lang takes pl or en"},
        {{"--lang", "en", "-o", dir.path + "/x.png"}, "/dev/null", 2, "--lang goes with --describe"},
        {{"--describe", "-o", dir.path + "/x.png"}, "/dev/null", 2, "--describe prints"},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args, c.in);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << ": " << r.output;
        if (c.status == 0) EXPECT_EQ(r.output, c.says);
        else EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keys"});
}

}  // namespace

namespace {

// The plate: a PNG's size from its header.
std::pair<int, int> png_size(const std::string &png) {
    auto u32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                                static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    return png.size() > 24 ? std::pair<int, int>{u32(16), u32(20)} : std::pair<int, int>{0, 0};
}

// The 321x321 squares of a plate that are icons, left to right in rows
// from the top: found as the squares that equal one of the icons asked for.
// Each cell must be exactly its state's --icon, in its row and column.
TEST(Plate, EachCellIsItsStatesIcon) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> ratios;
        std::vector<int> phases;
    } cases[] = {
        {{}, {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 5}}, {0, 45, 90, 135, 180}},
        {{"--ratios", "3:2,1:1", "--phases", "90,0,7", "--paper"}, {{3, 2}, {1, 1}}, {90, 0, 7}},
        {{"--ratios", "10:1,1:10", "--phases", "0,360"}, {{10, 1}, {1, 10}}, {0, 360}},
    };
    for (const auto &c : cases) {
        const bool paper = std::find(c.args.begin(), c.args.end(), "--paper") != c.args.end();
        std::vector<std::string> args{"--plate", "-o", dir.path + "/plate.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = snapshot(args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        const std::string png = read_file(dir.path + "/plate.png");
        const auto [w, h] = png_size(png);
        const std::vector<std::uint8_t> px = decode(png, w, h);
        ASSERT_FALSE(px.empty());
        // The cells' corners: where each row's and column's icon is found.
        std::vector<int> cell_x, cell_y;
        for (std::size_t row = 0; row < c.ratios.size(); ++row)
            for (std::size_t col = 0; col < c.phases.size(); ++col) {
                std::vector<std::string> one{"--icon", "-a", std::to_string(c.ratios[row].first), "-b",
                                             std::to_string(c.ratios[row].second), "-p", std::to_string(c.phases[col])};
                if (paper) one.push_back("--paper");
                const std::vector<std::uint8_t> icon = decode(snapshot(one).output, kIconSide, kIconSide);
                ASSERT_FALSE(icon.empty());
                // Its place: in its row's and column's line where those are
                // known, otherwise below and right of the cells before it.
                const bool row_known = cell_y.size() > row, col_known = cell_x.size() > col;
                const int y_from = row_known ? cell_y[row] : row ? cell_y[row - 1] + kIconSide : 0;
                const int y_to = row_known ? cell_y[row] : h - kIconSide;
                const int x_from = col_known ? cell_x[col] : col ? cell_x[col - 1] + kIconSide : 0;
                const int x_to = col_known ? cell_x[col] : w - kIconSide;
                bool found = false;
                for (int y = y_from; !found && y <= y_to; ++y)
                    for (int x = x_from; !found && x <= x_to; ++x) {
                        bool same = true;
                        for (int k = 0; same && k < kIconSide; ++k)
                            same = std::equal(icon.begin() + k * kIconSide, icon.begin() + (k + 1) * kIconSide,
                                              px.begin() + static_cast<long>(y + k) * w + x);
                        if (!same) continue;
                        found = true;
                        if (!row_known) cell_y.push_back(y);
                        if (!col_known) cell_x.push_back(x);
                    }
                ASSERT_TRUE(found) << "no cell is the icon of " << c.ratios[row].first << ":" << c.ratios[row].second << " at "
                                   << c.phases[col] << " degrees, in row " << row << ", column " << col;
            }
        // The labels, in the program's glyphs at twice their size: a row's to
        // the left of its cells, a column's above them; nothing else lit there.
        auto label_of = [&](int x0, int y0, int x1, int y1) {
            // The lit pixels' box, then each 16x16 cell read back as a glyph.
            int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
            const int ground = paper ? 15 : 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (px[static_cast<std::size_t>(y) * w + x] != ground)
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            // The cells' top: whichever makes every cell exactly a glyph, at 2x.
            auto lit = [&](int x, int y) {
                return x >= x0 && x < x1 && y >= y0 && y < y1 && px[static_cast<std::size_t>(y) * w + x] != ground;
            };
            for (int cell_top = top - 14; cell_top <= top; ++cell_top) {
                if (bottom >= cell_top + 16) continue;
                std::string text;
                for (int cx = left; cx <= right && text.find('?') == std::string::npos; cx += 16) {
                    char found_char = '?';
                    for (int ch = 0x21; ch < 256 && found_char == '?'; ++ch) {
                        if (!bgi::has_glyph(static_cast<unsigned char>(ch))) continue;
                        const std::uint8_t *g = bgi::glyph(static_cast<unsigned char>(ch));
                        // A glyph's leftmost column may be blank: its cell starts up to 14 pixels before.
                        for (int shift = 0; shift <= 14 && found_char == '?'; shift += 2) {
                            bool same = true;
                            for (int y = 0; same && y < 16; ++y)
                                for (int x = 0; same && x < 16; ++x)
                                    same = lit(cx - shift + x, cell_top + y) == ((g[y / 2] & (0x80 >> (x / 2))) != 0);
                            if (same) found_char = static_cast<char>(ch), cx -= shift;
                        }
                    }
                    text += found_char;
                }
                if (!text.empty() && text.find('?') == std::string::npos) return text;
            }
            return std::string("?");
        };
        for (std::size_t row = 0; row < c.ratios.size(); ++row)
            EXPECT_EQ(label_of(0, cell_y[row], cell_x[0], cell_y[row] + kIconSide),
                      std::to_string(c.ratios[row].first) + ":" + std::to_string(c.ratios[row].second));
        for (std::size_t col = 0; col < c.phases.size(); ++col)
            EXPECT_EQ(label_of(cell_x[col], 0, cell_x[col] + kIconSide, cell_y[0]), std::to_string(c.phases[col]) + "\xb0");
    }
}

// As vectors: one curve a cell, as the single figure has it, and the labels as text.
TEST(Plate, VectorsHaveOneCurveACellAndTheLabelsAsText) {
    Folder dir;
    for (const char *ext : {"svg", "pdf"}) {
        const std::string out = dir.path + "/plate." + ext;
        ASSERT_EQ(snapshot({"--plate", "--ratios", "1:1,3:2,2:5", "--phases", "0,90", "-o", out}).status, 0) << ext;
        std::string svg = read_file(out);
        if (std::string(ext) == "pdf") {
            EXPECT_EQ(svg.rfind("%PDF", 0), 0u);
            const Result text = run({"/usr/bin/pdftotext", out, "-"});
            for (const char *label : {"1:1", "3:2", "2:5", "0°", "90°"})
                EXPECT_NE(text.output.find(label), std::string::npos) << label << " not in the PDF's text: " << text.output;
            ASSERT_EQ(run({"/usr/bin/pdftocairo", "-svg", out, dir.path + "/back.svg"}).status, 0);
            svg = read_file(dir.path + "/back.svg");
        } else {
            for (const char *label : {">1:1<", ">3:2<", ">2:5<", ">0°<", ">90°<"})
                EXPECT_NE(svg.find(label), std::string::npos) << label;
            // Each curve is the single icon's, point for point.
            auto curves_of = [](const std::string &doc, const std::string &mark) {
                std::vector<std::string> d;
                for (std::size_t at = 0; (at = doc.find(mark, at)) != std::string::npos; ++at) {
                    const std::size_t from = doc.find(" d=\"", at) + 4;
                    d.push_back(doc.substr(from, doc.find('"', from) - from));
                }
                return d;
            };
            std::vector<std::string> want;
            for (const char *state : {"1,1,0", "1,1,90", "3,2,0", "3,2,90", "2,5,0", "2,5,90"}) {
                ASSERT_EQ(snapshot({"--icon", "--from", state, "-o", dir.path + "/one.svg"}).status, 0);
                const std::vector<std::string> one = curves_of(read_file(dir.path + "/one.svg"), "id=\"curve\"");
                ASSERT_EQ(one.size(), 1u);
                want.push_back(one[0]);
            }
            std::vector<std::string> got = curves_of(svg, "class=\"curve\"");
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            EXPECT_TRUE(got == want) << "the cells' curves are not the icons' own";
        }
        std::size_t curves = 0;
        for (std::size_t at = 0; (at = svg.find(std::string(ext) == "svg" ? "class=\"curve\"" : "stroke-linejoin:round", at)) !=
                                 std::string::npos;
             ++at)
            ++curves;
        EXPECT_EQ(curves, 6u) << ext;
    }
}

TEST(Plate, BadListsGetOneLineStatusTwoAndNoFile) {
    Folder dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--plate", "--ratios", "0:1"}, {"--plate", "--ratios", "11:1"}, {"--plate", "--ratios", "1:11"},
        {"--plate", "--ratios", "3-2"}, {"--plate", "--ratios", "1:1,"}, {"--plate", "--ratios", ""},
        {"--plate", "--ratios", "1:1:1"}, {"--plate", "--phases", "361"}, {"--plate", "--phases", "x"},
        {"--plate", "--phases", "-1"}, {"--plate", "--phases", "0,,90"}, {"--plate", "-a", "3"},
        {"--plate", "-b", "3"}, {"--plate", "-p", "3"}, {"--plate", "--keys"}, {"--plate", "--animate"},
        {"--plate", "--icon"}, {"--plate", "--from", "3,2,0"}, {"--ratios", "1:1"}, {"--phases", "0"},
        {"--plate", "--format", "gif"}, {"--plate", "--format", "wav"},
    };
    for (std::vector<std::string> args : cases) {
        args.insert(args.end(), {"-o", dir.path + "/plate.png"});
        const Result r = snapshot(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args) << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(dir.files(), std::vector<std::string>{}) << ::testing::PrintToString(args);
    }
}

}  // namespace
