// against_test.cpp - --listen TAKE --against F as a musician and a teacher
// use it: a voice sung against a note, from a file sox made, mono or as
// one channel of two; one microphone copied to both channels said so; CSV;
// and the refusals, one line each.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "lab_run.h"
#include "snapshot_run.h"

namespace {

// sox's voice: three harmonics a fifth above A3 and 8 cents sharp, with
// noise, after and before silence, to a file of channels channels.
std::string sung(const Folder &dir, const std::string &name, int channels, const std::string &right = "") {
    const std::string path = dir.path + "/" + name, hz = std::to_string(330 * std::pow(2.0, 8.0 / 1200)),
                      octave = std::to_string(2 * 330 * std::pow(2.0, 8.0 / 1200));
    const Result made = run({"/bin/sh", "-c",
                             "sox -n -r 48000 -b 24 \"$1/v1.wav\" synth 2.5 sine \"$2\" vol 0.3 && "
                             "sox -n -r 48000 -b 24 \"$1/v2.wav\" synth 2.5 sine \"$3\" vol 0.15 && "
                             "sox -n -r 48000 -b 24 \"$1/n.wav\" synth 2.5 pinknoise vol 0.01 && "
                             "sox -m \"$1/v1.wav\" \"$1/v2.wav\" \"$1/n.wav\" \"$1/v.wav\" pad 0.4 0.4",
                             "sh", dir.path, hz, octave});
    EXPECT_EQ(made.status, 0) << made.output;
    if (channels == 1) {
        EXPECT_EQ(run({"/usr/bin/sox", dir.path + "/v.wav", path}).status, 0);
    } else if (right.empty()) {
        EXPECT_EQ(run({"/usr/bin/sox", dir.path + "/v.wav", path, "remix", "1", "1"}).status, 0);
    } else {
        EXPECT_EQ(run({"/usr/bin/sox", "-M", right, dir.path + "/v.wav", path}).status, 0);
    }
    return path;
}

TEST(Against, AVoiceAgainstANote) {
    Folder dir;
    const std::string mono = sung(dir, "mono.wav", 1);
    const Result pl = snapshot({"--listen", mono, "--against", "A3"});
    ASSERT_EQ(pl.status, 0) << pl.output;
    EXPECT_EQ(pl.output.rfind("3:2 kwinta; 8,", 0), 0u) << pl.output;
    EXPECT_NE(pl.output.find(" centa za wysoko; obrót co "), std::string::npos) << pl.output;
    EXPECT_EQ(lines(pl.output).size(), 1u);
    // In Hz and in English, the same; its CSV to a tenth of a cent, and no vibrato.
    const Result en = snapshot({"--listen", mono, "--against", "220", "--lang", "en"});
    EXPECT_EQ(en.output.rfind("3:2 perfect fifth; 8.", 0), 0u) << en.output;
    EXPECT_NE(en.output.find(" cents sharp; turns every "), std::string::npos) << en.output;
    const std::string csv = dir.path + "/r.csv";
    ASSERT_EQ(snapshot({"--listen", mono, "--against", "A3", "-o", csv}).status, 0);
    const auto r = rows(read_file(csv));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].size(), 7u) << read_file(csv);
    EXPECT_EQ(lines(read_file(csv))[0], "a,b,tone_hz,reference_hz,detune_cents,turn_s,vibrato_cents");
    EXPECT_EQ(r[0][0], "3");
    EXPECT_EQ(r[0][1], "2");
    EXPECT_NEAR(number(r[0][4]), 8, 0.2);
    EXPECT_NEAR(number(r[0][2]), 330 * std::pow(2.0, 8.0 / 1200), 0.05);
    EXPECT_EQ(r[0][6], "");
    // The voice on the right of a stereo take, with a reference played on its left.
    const std::string other = dir.path + "/other.wav";
    ASSERT_EQ(run({"/usr/bin/sox", "-n", "-r", "48000", "-b", "24", other, "synth", "3.3", "sine", "1000", "vol", "0.3"}).status, 0);
    const std::string stereo = sung(dir, "stereo.wav", 2, other);
    const Result right = snapshot({"--listen", stereo, "--against", "A3", "--channel", "right"});
    EXPECT_EQ(right.output.rfind("3:2 kwinta; 8,", 0), 0u) << right.output;
    const Result left = snapshot({"--listen", stereo, "--against", "1000"});
    EXPECT_EQ(left.output, "1:1 pryma; w stroju; ton 1000,0 Hz\n") << left.output;
}

TEST(Against, OneMicrophoneTwiceIsSaid) {
    Folder dir;
    const std::string twice = sung(dir, "twice.wav", 2);
    const Result r = snapshot({"--listen", twice, "--lang", "en"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.rfind("a = 1, b = 1", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("; both channels carry one signal: --against reads one microphone\n"), std::string::npos) << r.output;
    // A loopback's two inputs differ by their own noise: read as ever.
    const std::string noisy = dir.path + "/noisy.wav";
    ASSERT_EQ(ffmpeg({"-i", twice, "-f", "lavfi", "-i", "anoisesrc=a=1e-4:s=1:d=3.3", "-f", "lavfi", "-i", "anoisesrc=a=1e-4:s=2:d=3.3",
                      "-filter_complex", "[1][2]amerge=inputs=2[n];[0][n]amix=inputs=2:normalize=0:duration=first", "-c:a",
                      "pcm_s24le", noisy})
                  .status,
              0);
    EXPECT_EQ(snapshot({"--listen", noisy}).output.find("jeden sygnał"), std::string::npos);
    // With --against, its left.
    EXPECT_EQ(snapshot({"--listen", twice, "--against", "A3"}).output.rfind("3:2 kwinta; 8,", 0), 0u);
}

TEST(Against, WhatIsRefused) {
    Folder dir;
    const std::string chord = dir.path + "/chord.wav", mono = sung(dir, "mono.wav", 1);
    ASSERT_EQ(run({"/usr/bin/sox", "-n", "-r", "48000", chord, "synth", "2", "sine", "261.63", "sine", "329.63", "sine", "392",
                   "remix", "1-3"}).status, 0);
    const struct {
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {{"--listen", chord, "--against", "C4"}, 1, "w nagraniu brzmi kilka tonów naraz"},
        {{"--listen", mono, "--against", "H4", "--lang", "en"}, 2, "option --against takes a frequency of 20 to 20000 Hz or a note"},
        {{"--listen", mono, "--against", "A3", "--channel", "middle"}, 2, "opcja --channel przyjmuje left lub right"},
        {{"--listen", mono, "--against", "A3", "--channel", "right"}, 1, "nagranie ma jeden kanał"},
        {{"--listen", mono, "--channel", "left"}, 2, "--channel pasuje do --against"},
        {{"--against", "A3", "-o", dir.path + "/x.png"}, 2, "--against pasuje do --listen"},
        {{"--listen", mono, "--against", "A3", "-o", dir.path + "/x.png"}, 2, "--listen z --against wypisuje odczyt"},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.output;
        EXPECT_EQ(lines(r.output).size(), 1u) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
    }
    EXPECT_FALSE(std::ifstream(dir.path + "/x.png").good());
}

}  // namespace
