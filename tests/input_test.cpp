// input_test.cpp - what the snapshot tool reads, at its bounds, as a user
// gives it: a named pipe and a process substitution as well as a file, a
// header's rate past any sound card's, samples that are not sound, plate
// lists past a plate, and every reason in the chosen language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child.h"
#include "snapshot_run.h"

namespace {

// Bash rather than sh, since <(...) is no part of POSIX sh. After -c and its script the next word
// becomes $0, so a script calls the tool as "$0" and finds args from "$1" on.
Result sh(const std::string &script, const std::vector<std::string> &args) {
    std::vector<std::string> argv{"/bin/bash", "-c", script, SNAPSHOT_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, "/dev/null", this_env(), milliseconds(60000));
}

// Little-endian, as RIFF wants it: 48000, which is 0xBB80, becomes 80 BB 00 00. It overwrites in
// place, so s must already reach at + 4.
void put32(std::string &s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 255);
}

// A stereo 32-bit float WAV of 1 s at 48 kHz: 300 Hz left, 200 Hz right,
// with one sample set to bad at frame at.
std::string float_wav(float bad = 0, std::size_t at = 0) {
    const std::uint32_t frames = 48000, data = frames * 8;
    // These 44 bytes are the whole header: the 20 zero bytes fill offsets 16 to 35, and the data's
    // size stands at 40. The offsets below count on this layout.
    std::string s = std::string("RIFF") + "xxxx" + "WAVEfmt " + std::string(20, '\0') + "data" + "xxxx";
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, and then the data.
    put32(s, 4, 36 + data);
    put32(s, 16, 16);
    // Both are 16-bit fields whose high byte stays zero from the string above.
    s[20] = 3, s[22] = 2;  // float, two channels
    put32(s, 24, 48000);
    put32(s, 28, 48000 * 8);
    s[32] = 8, s[34] = 32;
    put32(s, 40, data);
    for (std::uint32_t n = 0; n < frames; ++n)
        for (int c = 0; c < 2; ++c) {
            float v = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * (c ? 200 : 300) * n / 48000.0));
            // An at of 0 means no bad sample, so the default call gives a plain 3:2 sound and
            // frame 0 itself cannot be chosen.
            if (n == at && c == 0 && at) v = bad;
            char b[4];
            std::memcpy(b, &v, 4);
            s.append(b, 4);
        }
    return s;
}

// Binary mode and the string's own size keep zero bytes and newlines as they are.
void write(const std::string &path, const std::string &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(Input, APipeOfAnyKindReadsAsAFile) {
    Folder dir;
    const std::string take = dir.path + "/take.wav";
    write(take, float_wav());
    // The reading from a plain file is the yardstick for the three others, so a failure here ends
    // the test.
    const Result file = snapshot({"--listen", take});
    ASSERT_EQ(file.status, 0) << file.output;
    EXPECT_EQ(file.output.rfind("a = 3, b = 2, fi_st = 0; 3:2 kwinta", 0), 0u) << file.output;
    // <(...), a FIFO, and stdin from a pipe: the same reading.
    EXPECT_EQ(sh("\"$0\" --listen <(cat \"$1\")", {take}).output, file.output);
    // The writer runs in the background because opening a FIFO blocks until its other end is
    // opened too; in the foreground cat would wait and the tool would never start.
    EXPECT_EQ(sh("mkfifo \"$2\" && { cat \"$1\" > \"$2\" & } && \"$0\" --listen \"$2\"", {take, dir.path + "/fifo"}).output,
              file.output);
    EXPECT_EQ(sh("cat \"$1\" | \"$0\" --listen -", {take}).output, file.output);
}

TEST(Input, WhatIsNoSoundIsRefusedByName) {
    Folder dir;
    const std::string d = dir.path + "/";
    write(d + "nan.wav", float_wav(std::nanf(""), 1000));
    write(d + "inf.wav", float_wav(INFINITY, 2000));
    write(d + "big.wav", float_wav(1e5f, 3000));
    std::string giga = float_wav();
    // Only the rate at offset 24 changes; the bytes per second at 28 still belong to 48 kHz.
    put32(giga, 24, 1000000000);  // a header's rate of 1 GHz
    write(d + "giga.wav", giga);
    write(d + "text.wav", "not a sound\n");
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--listen", d + "nan.wav"}, "próbka, która nie jest liczbą skończoną, w klatce 1000"},
        {{"--listen", d + "inf.wav", "--lang", "en"}, "a sample that is not a finite number, in frame 2000"},
        {{"--listen", d + "big.wav"}, "próbka 100000 poza zakresem ±1000, w klatce 3000"},
        {{"--bode", d + "big.wav", "--lang", "en"}, "a sample of 100000, beyond ±1000, in frame 3000"},
        {{"--listen", d + "giga.wav"}, "częstotliwość próbkowania 1000000000 Hz leży poza zakresem odczytu (od 1000 do 768000 Hz)"},
        {{"--bode", d + "giga.wav", "--lang", "en"}, "the sample rate, 1000000000 Hz, is beyond what is read (1000 to 768000 Hz)"},
        // The reason in the chosen language, the library's own in brackets.
        {{"--listen", d + "text.wav"}, "to nie jest plik dźwiękowy, który da się odczytać ("},
        {{"--listen", d + "text.wav", "--lang", "en"}, "not a sound file that can be read ("},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 1) << shown << ": " << r.output;
        // One newline means one line: the reason and nothing after it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
    }
}

TEST(Input, APlateOfAtMost20By20) {
    Folder dir;
    std::string twenty, more = "0";
    // 0, 18 and so on to 342: exactly 20 phases, the most a plate takes.
    for (int k = 0; k < 20; ++k) twenty += (k ? "," : "") + std::to_string(k * 18);
    // 300 phases, 0 to 299, to go far past the bound as well as one past it.
    for (int k = 1; k < 300; ++k) more += "," + std::to_string(k % 361);
    const std::string out = dir.path + "/plate.png";
    const Result ok = snapshot({"--plate", "--phases", twenty, "-o", out});
    EXPECT_EQ(ok.status, 0) << ok.output;
    // The accepted plate goes away, so that the folder is empty at the end only if the refused
    // runs wrote nothing.
    std::remove(out.c_str());
    for (const auto &args : std::vector<std::vector<std::string>>{{"--plate", "--phases", twenty + ",1", "-o", out},
                                                                   {"--plate", "--phases", more, "-o", out}}) {
        const Result r = snapshot(args);
        EXPECT_EQ(r.status, 2) << r.output.substr(0, 300);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output.substr(0, 300);
        EXPECT_NE(r.output.find("--phases przyjmuje najwyżej 20 faz (tablica ma najwyżej 20 × 20 pól)"), std::string::npos)
            << r.output;
    }
    std::string ratios;
    // 21 ratios, one too many; the message must give that count.
    for (int k = 0; k < 21; ++k) ratios += (k ? "," : "") + std::string("1:1");
    const Result r = snapshot({"--plate", "--ratios", ratios, "-o", out, "--lang", "en"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--ratios takes at most 20 ratios (a plate of at most 20 x 20 cells), not 21"), std::string::npos)
        << r.output;
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
