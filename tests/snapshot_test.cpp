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

#include "bgi/canvas.h"
#include "child.h"
#include "bgi/font.h"
#include "gif_read.h"
#include "snapshot_run.h"
#include "viewer_run.h"


namespace {

using Codes = std::vector<unsigned char>;

// The program starts at a = 5, b = 8, phase 0. So -a 1 -b 1 matches four presses of 72 and seven
// of 75, -a 10 -b 10 five of 80 and two of 77, and each degree of phase is one 'a'. Colour indices
// are compared, so how the PNG is compressed does not matter.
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
    // The stream is a temporary: it closes at the end of this statement, so the codes are on disk
    // before the tool opens the file.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result r = snapshot({"--keys", "-o", out}, in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const ViewerRun run = run_viewer(codes);
    // Only the two 'a' before Escape count. A phase of 4 would mean the codes after it were still
    // played.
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
    // The icon is a cut, not a drawing of its own: its pixel (x, y) is the frame's pixel (x +
    // kIconLeft, y + kIconTop).
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x)
            ASSERT_EQ(icon[y * kIconSide + x], frame[(y + kIconTop) * kW + x + kIconLeft]) << x << "," << y;
    // The curve's start, 8 units right of the centre: the square's last column.
    EXPECT_EQ(frame[240 * kW + 480], kCurveColour);
    // Together with the line above this pins the square's right edge: one column less and the
    // curve's outermost point would be lost.
    EXPECT_EQ(icon[(240 - kIconTop) * kIconSide + kIconSide - 1], kCurveColour);
}

TEST(Snapshot, BadInputGetsOneLineStatusTwoAndNoOutput) {
    // Numbers are tried one step outside their range: 0 and 11 for a and b, -1 and 361 for the
    // phase, 0 and 17 for the scale, 19 and 655351 for the delay. A GIF holds a delay as 16 bits
    // of hundredths, so 655350 ms is its largest. The twenty-digit number does not fit 64 bits.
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
        // The output goes first, so that a case ending in an option without its value, such as
        // "-a", still ends that way. Appended, "-o" would be taken for the value.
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
        EXPECT_EQ(r.output, "lissajous-snapshot: " + missing + ": nie da się zapisać (No such file or directory)\n") << animate;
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
        EXPECT_EQ(full.output, "lissajous-snapshot: /dev/full: nie da się zapisać (No space left on device)\n") << format;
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
        EXPECT_EQ(c.output(), "lissajous-snapshot: błąd zapisu: No space left on device\n") << args[0];
    }
}

// Cuts the icon's square out of a full 640x480 frame, row by row, giving the layout decode returns
// for an icon.
std::vector<std::uint8_t> icon_of(const std::vector<std::uint8_t> &frame) {
    std::vector<std::uint8_t> px;
    for (int y = kIconTop; y < kIconTop + kIconSide; ++y)
        px.insert(px.end(), &frame[y * kW + kIconLeft], &frame[y * kW + kIconLeft + kIconSide]);
    return px;
}

TEST(Snapshot, ScaleAndStartingStateAsATable) {
    const std::vector<std::uint8_t> start = headless_frame({});
    // Three spellings of the command line below have to end in this one picture: started from it,
    // reached by -p alone, and overriding all of --from.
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
        // The size is part of the check: decode returns nothing for a PNG of other dimensions, and
        // blocks repeats each pixel scale times both ways.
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
            EXPECT_EQ(c.output(), "lissajous-snapshot: " + out + ": nie da się zapisać (File too large)\n") << shown;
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
        // The pipe stands beside the folder, not in it, so it is not counted among the folder's
        // files below.
        const std::string out = dir.path + "/out.gif", fifo = dir.path + "/../" + "fifo-" + std::to_string(sig);
        std::ofstream(out, std::ios::binary) << "old";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for both reading and writing does not block on Linux. As long as this
        // descriptor is open the pipe has a writer, so the tool's read waits instead of seeing the
        // end of input.
        const int keep_open = open(fifo.c_str(), O_RDWR);  // a writer that never writes
        ASSERT_GE(keep_open, 0);
        Child c({SNAPSHOT_BIN, "--animate", "--keys", "-o", out}, this_env(), fifo);
        bool started = false;
        for (const auto end = Clock::now() + milliseconds(20000); !started && Clock::now() < end;) {
            // Two files are the old out.gif and the temporary one. Sending the signal earlier
            // could hit the tool before it has anything to clean up.
            started = dir.files().size() == 2;
            if (!started) std::this_thread::sleep_for(milliseconds(2));
        }
        // Not an ASSERT: the child still has to be stopped and waited for when no file appeared.
        EXPECT_TRUE(started) << "no temporary file appeared";
        kill(c.pid(), sig);
        // wait gives -2 for a process ended by a signal. The tool must therefore die of the signal
        // itself, so that its caller sees that, and not exit with a status of its own after
        // cleaning up.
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
    // A fixed seed draws the same moments in each run of the test; what the tool is doing at those
    // moments still varies with the machine.
    std::mt19937 random(12345);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    // Each run's moment is drawn from about its own length, measured here.
    const auto start = Clock::now();
    ASSERT_EQ(snapshot({"-p", "5", "-o", out}).status, 0);
    // The floor of 2 ms keeps a very short measurement from squeezing all the moments into the
    // start, and keeps the divisor below above zero.
    const long length_us = std::max<long>(
        2000, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    // Serves as the reference for the loop, which relies on equal arguments giving equal bytes.
    const std::string complete = read_file(out);
    int stopped = 0;
    for (int run = 0; run < 200; ++run) {
        // The old content is put back for each run, because a run that finished has replaced it.
        std::ofstream(out, std::ios::binary) << "old";
        Child c({SNAPSHOT_BIN, "-p", "5", "-o", out}, this_env());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % length_us));
        const int sig = signals[run % 3];
        kill(c.pid(), sig);
        const int status = c.wait(milliseconds(20000));
        // Either the run was over before the signal came and reports success, or it died of this
        // signal. Any other status, such as 1, would mean the signal was turned into a failure.
        ASSERT_TRUE(status == 0 || (status == -2 && c.signal() == sig)) << "run " << run << ": " << status;
        stopped += status == -2;
        ASSERT_EQ(dir.files(), std::vector<std::string>{"out.png"}) << "run " << run << " left something behind";
        const std::string now = read_file(out);
        // The two contents allowed are those before and after one atomic replacement; a shortened
        // or mixed file matches neither.
        ASSERT_TRUE(now == "old" || now == complete) << "run " << run << " left a part of its file";
    }
    // Without this, a machine on which nearly all the runs end before their signal would pass the
    // test without testing anything.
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
    const Result dangling = snapshot({"-o", dir.path + "/dangling.png", "--lang", "en"});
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
            for (const char *v : {"LANG", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);  // the default language, as this_env() gives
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
        EXPECT_NE(said.find("użyj -o PLIK albo potoku"), std::string::npos) << said;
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
        {{"--keys", "-o", out}, "lissajous-snapshot: czytam kody klawiszy z terminala do końca wejścia (Ctrl+D)", 0},
        {{"--describe", "--keys", "--lang", "en"}, "lissajous-snapshot: reading key codes from the terminal until end of input (Ctrl+D)", 0},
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
            for (const char *v : {"LANG", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);  // the default language, as this_env() gives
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
              "lissajous-snapshot: opcja „--f” jest niejednoznaczna: może to być --from, --format lub --float (zob. --help)\n");
    const Result english = snapshot({"--f", "1", "--lang", "en"});
    EXPECT_EQ(english.output,
              "lissajous-snapshot: option '--f' is ambiguous: it could be --from, --format or --float (see --help)\n");
}

// The pictures an animation must hold: every frame the viewer draws, with
// consecutive equal ones merged.
using Pictures = std::vector<std::vector<std::uint8_t>>;
// Builds on the viewer itself, not on the tool: the codes are played in it, and its frames are the
// reference for the tool's animation.
Pictures expected_pictures(const Codes &codes, bool icon = false) {
    Pictures e;
    for (const Frame &f : run_viewer(codes).frames) {
        // The square is cut out before the comparison, so frames that differ only outside it are
        // merged for the icon as well.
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
    // An ASSERT in a helper leaves the helper and not the test that called it; here it keeps the
    // checks below from running on a broken GIF.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_TRUE(p.loops_forever);
    // The lengths must agree before the loop, which indexes both lists. The loop then stops at the
    // first picture that differs.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
    EXPECT_EQ(p.delays_cs, delays_cs);
}

TEST(Animation, EveryFrameAsThePngOfItsState) {
    const struct {
        std::vector<std::string> args;
        Codes keys;
        // Rounding the running end and not each delay keeps the total right. At 25 ms the frames
        // end at 2.5, 5, 7.5 and 10 hundredths, rounded to 3, 5, 8 and 10, which gives 3, 2, 3, 2.
        // In the third case nine frames make 225 ms, so the last picture ends at 23 and gets 3.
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
    // The icon has the same delays, as no two neighbouring pictures here become equal inside the
    // square.
    const Result icon = snapshot({"--animate", "--icon", "--keys", "--delay", "35"}, in);
    ASSERT_EQ(icon.status, 0);
    expect_animation(icon.output, expected_pictures(codes, true), delays, kIconSide, kIconSide);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(Snapshot, HelpShowsUsage) {
    const Result r = snapshot({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("użycie: lissajous-snapshot", 0), 0u);
}

TEST(Animation, FromAStateAndScaled) {
    // From a = 3, b = 2 at phase 0, the phase to 360: 361 frames, the first
    // one that state's, each a distinct picture of 40 ms.
    const Result sweep = snapshot({"--animate", "--from", "3,2,0", "-p", "360"});
    ASSERT_EQ(sweep.status, 0) << sweep.output.substr(0, 200);
    Pictures want = expected_pictures(keys_reaching(State{3, 2, 0}) + Codes(360, 'a'));
    // The viewer can only start from its own state, so the frames on the way to 3,2,0 come first
    // and are dropped: the state's picture and the 360 after it remain.
    want.erase(want.begin(), want.end() - 361);
    expect_animation(sweep.output, want, std::vector<int>(361, 4), kW, kH);
    // Checks the reference itself: the cut has to begin exactly at the state started from.
    ASSERT_EQ(want.front(), headless_frame(keys_reaching(State{3, 2, 0})));

    // Scaled: each frame's pixels as 2 x 2 blocks; the keys from stdin play
    // after the state started from.
    const std::string in = scratch("scaled-keys");
    const Codes keys = press(80) + Codes{'a', 'a'};
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(keys.data()), keys.size());
    const Result scaled = snapshot({"--animate", "--scale", "2", "--from", "3,2,90", "--keys"}, in);
    ASSERT_EQ(scaled.status, 0) << scaled.output.substr(0, 200);
    Pictures small = expected_pictures(keys_reaching(State{3, 2, 90}) + keys);
    // Five frames make four pictures, because the arrow's first code redraws 3,2,90. That picture
    // lasts 80 ms and the other three 40, hence 8, 4, 4, 4 below.
    small.erase(small.begin(), small.end() - 4);  // 3,2,90 (twice), 4,2,90, 4,2,91, 4,2,92
    Pictures big;
    for (const auto &px : small) big.push_back(blocks(px, kW, kH, 2));
    expect_animation(scaled.output, big, {8, 4, 4, 4}, 2 * kW, 2 * kH);
    std::remove(in.c_str());
}

}  // namespace
