// lissajous-snapshot's sound as a user writes it: a state's WAV and an
// animation's, each frame for its delay, the header first to a file, a pipe
// or an appended file, RF64 past 4 GiB, and bad requests refused.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "gif_read.h"
#include "snapshot_run.h"
#include "viewer_run.h"

namespace {

using Codes = std::vector<unsigned char>;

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
            Child c(args, this_env(), "/dev/null", Child::Peak::Measured);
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
            EXPECT_NE(r.output.find("narzędzie zapisuje .png, .gif, .wav, .svg, .pdf, .mp4, .webm i .mkv"), std::string::npos)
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
