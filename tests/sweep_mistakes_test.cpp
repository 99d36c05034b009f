// sweep_mistakes_test.cpp - a sweep read as a student gets it wrong: the
// circuit's output unplugged, the leads swapped, a take too quiet, a sweep
// given to --listen, an input that never ends, steps minutes long, and steps
// as short as the sweep allows. Each take is made by FFmpeg from the tool's
// own sweep, with noise where a card would add it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "lab_run.h"
#include "snapshot_run.h"

namespace {

struct Bench {
    Folder dir;
    std::string sweep = dir.path + "/sweep.wav";
    Bench() { EXPECT_EQ(snapshot({"--sweep", "100:10000:21", "-o", sweep}).status, 0); }
    // The sweep through filter, then noise of this amplitude on both channels, as 24-bit.
    std::string take(const std::string &name, const std::string &filter, double noise = 1e-3) {
        const std::string path = dir.path + "/" + name;
        const Result r = ffmpeg({"-i", sweep, "-f", "lavfi", "-i",
                                 "anoisesrc=a=" + std::to_string(noise) + ":c=white:s=7:r=48000:d=12", "-filter_complex",
                                 "[0]" + filter + "[a];[1]aformat=channel_layouts=stereo[n];[a][n]amix=inputs=2:normalize=0:duration=first",
                                 "-c:a", "pcm_s24le", path});
        EXPECT_EQ(r.status, 0) << r.output;
        return path;
    }
};

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST(SweepMistakes, DeadAndSwappedLeadsAreSaid) {
    Bench b;
    const Result dead = snapshot({"--bode", b.take("dead.wav", "pan=stereo|c0=c0|c1=0*c1", 0)});
    EXPECT_EQ(dead.status, 1);
    EXPECT_EQ(lines(dead.output).size(), 1u) << dead.output;
    EXPECT_TRUE(has(dead.output, "prawy kanał milczy")) << dead.output;
    // The notch on the left: every step kept, x lost at 1 kHz and said so, and the note.
    const Result notch = snapshot({"--bode", b.take("notch.wav", "bandreject=f=1000:width_type=h:w=100:c=FL"), "--lang", "en"});
    ASSERT_EQ(notch.status, 0) << notch.output;
    const std::vector<std::string> rows = lines(notch.output);
    ASSERT_EQ(rows.size(), 22u) << notch.output;
    EXPECT_TRUE(has(notch.output, "\n1000.0 Hz: x is lost in noise\n")) << notch.output;
    EXPECT_TRUE(has(notch.output, "note: the leads may be swapped: x is lost in noise where y is not\n")) << notch.output;
    // A passive low-pass swapped: y louder than x at most steps.
    const Result rc = snapshot({"--bode", b.take("rc.wav", "lowpass=f=100:p=1:c=FL", 1e-5)});
    ASSERT_EQ(rc.status, 0) << rc.output;
    EXPECT_TRUE(has(rc.output, "uwaga: przewody mogą być zamienione: y jest głośniejszy od x o ponad 20 dB")) << rc.output;
    const Result right = snapshot({"--bode", b.take("right.wav", "lowpass=f=100:p=1:c=FR", 1e-5)});
    EXPECT_FALSE(has(right.output, "uwaga")) << right.output;
}

TEST(SweepMistakes, AQuietTakeAndASweepGivenToListen) {
    Bench b;
    const Result quiet = snapshot({"--bode", b.take("quiet.wav", "volume=-60dB"), "--lang", "en"});
    EXPECT_EQ(quiet.status, 1);
    // The take is a tone at -69 dBFS in noise at about -65: its loudest block between them and -60.
    const std::string said = "the left channel is too quiet to find them (at its loudest \u2212";
    const std::size_t at = quiet.output.find(said);
    ASSERT_NE(at, std::string::npos) << quiet.output;
    const double level = -std::stod(quiet.output.substr(at + said.size()));
    EXPECT_GT(level, -70) << quiet.output;
    EXPECT_LT(level, -60) << quiet.output;
    EXPECT_TRUE(has(quiet.output, " dBFS); record it louder\n")) << quiet.output;
    // Straight, and through a circuit in noise: no figure is read from it.
    for (const std::string &sweep : {b.sweep, b.take("rc.wav", "lowpass=f=1000:p=1:c=FR")}) {
        const Result listen = snapshot({"--listen", sweep});
        EXPECT_EQ(listen.status, 1);
        EXPECT_TRUE(has(listen.output, "to przemiatanie: odczytuje je --bode\n")) << listen.output;
        EXPECT_EQ(lines(listen.output).size(), 1u) << listen.output;
    }
}

// What never ends: bytes that are no sound stop at once, and a sound's
// header with no end stops at 2 GiB, leaving no copy behind.
TEST(SweepMistakes, AnInputThatNeverEnds) {
    Bench b;
    const Result zero = snapshot({"--bode", "/dev/zero"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_TRUE(has(zero.output, "/dev/zero: to nie jest plik dźwiękowy")) << zero.output;
    const Result piped = sh("cat /dev/zero | \"$0\" --listen - --lang en");
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(has(piped.output, "not a sound file")) << piped.output;
    const Result fifo = sh("mkfifo \"$1\" && { cat /dev/zero > \"$1\" & } && \"$0\" --bode \"$1\" --lang en", {b.dir.path + "/fifo"});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_TRUE(has(fifo.output, "not a sound file")) << fifo.output;
    Folder tmp;
    Child endless({"/bin/sh", "-c", "{ head -c 44 \"$1\"; cat /dev/zero; } | TMPDIR=\"$2\" \"$0\" --bode - --lang en", SNAPSHOT_BIN,
                   b.sweep, tmp.path},
                  this_env());
    ASSERT_EQ(endless.wait(milliseconds(120000)), 1) << endless.output();
    EXPECT_EQ(endless.output(), "lissajous-snapshot: stdin: the input is longer than 2 GiB: give a file, or a take of a set "
                                "length (arecord -d SECONDS)\n");
    EXPECT_TRUE(tmp.files().empty());
}

// Steps minutes long are read in the memory of steps a second long.
TEST(SweepMistakes, LongStepsInBoundedMemory) {
    Folder dir;
    long peak[2];
    for (int i = 0; i < 2; ++i) {
        const std::string seconds = i ? "240" : "1", take = dir.path + "/steps" + seconds + ".flac";
        const Result made = ffmpeg({"-f", "lavfi", "-i", "sine=f=1000:r=96000:d=" + seconds, "-f", "lavfi", "-i",
                                    "sine=f=2000:r=96000:d=" + seconds, "-filter_complex",
                                    "[0][1]concat=n=2:v=0:a=1,pan=stereo|c0=c0|c1=0.5*c0", take});
        ASSERT_EQ(made.status, 0) << made.output;
        Child c({SNAPSHOT_BIN, "--bode", take, "--lang", "en"}, this_env(), "/dev/null", Child::Peak::Measured);
        ASSERT_EQ(c.wait(milliseconds(240000)), 0) << c.output();
        const std::vector<std::string> rows = lines(c.output());
        ASSERT_EQ(rows.size(), 3u) << c.output();  // and the skew line: y is x at half
        EXPECT_EQ(rows[1].rfind("2000.0 Hz: y/x \u22126.02 dB", 0), 0u) << rows[1];
        peak[i] = c.peak_kb();
    }
    EXPECT_LT(peak[1] - peak[0], 16 * 1024) << "two steps of 4 minutes: " << peak[1] << " kB";
#ifndef SANITIZED
    EXPECT_LT(peak[1], 100 * 1024) << "two steps of 4 minutes: " << peak[1] << " kB";
#endif
    std::printf("peak memory, two steps of 1 s and of 240 s at 96 kHz: %ld and %ld kB\n", peak[0], peak[1]);
}

// What --sweep writes, --bode reads back, step for step, at the sweep's
// bounds; each interval shown at least its last digit.
TEST(SweepMistakes, WhatTheSweepWritesReadsBack) {
    Folder dir;
    const std::string take = dir.path + "/s.wav";
    const struct {
        const char *sweep, *seconds;
        std::size_t steps;
    } cases[] = {{"100:10000:21", "0.3", 21}, {"80:21600:21", "0.3", 21}, {"20:2000:11", "1", 11}, {"1000:1100:10", "0.5", 10}};
    for (const auto &c : cases) {
        ASSERT_EQ(snapshot({"--sweep", c.sweep, "--seconds", c.seconds, "-o", take}).status, 0) << c.sweep;
        const Result table = snapshot({"--bode", take});
        ASSERT_EQ(table.status, 0) << table.output;
        std::size_t steps = 0;
        for (const std::string &row : lines(table.output)) {
            if (row.find(" Hz: y/x ") == std::string::npos) continue;
            ++steps;
            EXPECT_FALSE(has(row, "\u00b1 0,00 ")) << row;
            EXPECT_TRUE(has(row, "\u00b1 0,01 dB, 0,00\u00b0 \u00b1 0,01\u00b0")) << row;
        }
        EXPECT_EQ(steps, c.steps) << c.sweep << ": " << table.output;
    }
}

}  // namespace
