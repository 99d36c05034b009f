// Videos from lissajous-snapshot, decoded by the ffprobe and ffmpeg
// commands: codec, size, rate, pixel format and frame count; every MKV
// frame exact and its sound the WAV's samples; MP4 and WebM within 28 dB
// PSNR of the PNGs and 20 dB SNR of the WAV; the same bytes twice, the
// second time on one core.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bgi/canvas.h"
#include "child.h"
#include "viewer/viewer.h"
#include "viewer_run.h"

namespace {

// The frames of --from 3,2,0 -p LAST, as RGB.
std::vector<std::vector<unsigned char>> sweep_frames(int last, bool icon = false, int n = 1) {
    // Each expected frame comes from its own headless run of the viewer, with the keys that lead
    // to a = 3, b = 2 and phase p, so these pixels never pass through the snapshot program. The
    // defaults give the whole 640 x 480 picture at scale 1.
    std::vector<std::vector<unsigned char>> frames;
    for (int p = 0; p <= last; ++p) {
        const std::vector<std::uint8_t> px = headless_frame(keys_reaching(State{3, 2, p}));
        const int x0 = icon ? kIconLeft : 0, y0 = icon ? kIconTop : 0, w = icon ? kIconSide : 640, h = icon ? kIconSide : 480;
        std::vector<unsigned char> rgb;
        for (int y = 0; y < h * n; ++y)
            for (int x = 0; x < w * n; ++x) {
                // Dividing by n turns each source pixel into an n x n block: with n = 2, output
                // rows 2 and 3 both read source row 1. The viewer's pixels are palette indices,
                // and the three shifts take red, green and blue from the palette entry in the byte
                // order of ffmpeg's rgb24.
                const unsigned v = bgi::kPalette[px[(y0 + y / n) * 640 + x0 + x / n]];
                rgb.insert(rgb.end(), {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                       static_cast<unsigned char>(v)});
            }
        frames.push_back(rgb);
    }
    return frames;
}

// Works from the mean squared difference of the bytes. Equal buffers would divide by zero, so they
// score 99. If every byte is off by 10, the mean is 100 and the result is 10 * log10(65025 / 100)
// = 28.1 dB, just above the test's limit.
double psnr(const unsigned char *a, const unsigned char *b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// Takes the bytes in host order, which fits WAV and s16le data on a little-endian machine. An odd
// last byte is dropped: 5 bytes give 2 samples.
std::vector<std::int16_t> samples_of(const std::string &bytes) {
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::copy(bytes.data(), bytes.data() + 2 * s.size(), reinterpret_cast<char *>(s.data()));
    return s;
}

// The best SNR of got against want at a lag of up to 4096 frames either way
// (the encoder's delay), and that lag.
double snr(const std::vector<std::int16_t> &want, const std::vector<std::int16_t> &got, int *lag) {
    // The lag is stored only when a score beats the best so far, so the caller has to give it a
    // starting value; of equal scores the first lag wins.
    double best = -99;
    for (int d = -4096; d <= 4096; ++d) {
        double signal = 0, noise = 0;
        // Samples are interleaved left and right, so size / 2 counts frames. Leaving out 4096
        // frames at each end keeps i + d at 0 or above for every lag, and the step of 3 cuts the
        // work of the 8193 lags to a third.
        for (std::size_t i = 4096; i + 4096 < want.size() / 2; i += 3) {
            const long j = static_cast<long>(i) + d;
            // Where got ends early, the frame counts neither as signal nor as noise.
            if (j < 0 || 2 * static_cast<std::size_t>(j) + 1 >= got.size()) continue;
            for (int c = 0; c < 2; ++c) {
                const double w = want[2 * i + c], g = got[2 * j + c];
                signal += w * w;
                noise += (w - g) * (w - g);
            }
        }
        const double s = noise == 0 ? 99 : 10 * std::log10(signal / noise);
        if (s > best) best = s, *lag = d;
    }
    return best;
}

// The first processor this test may run on.
std::string one_cpu() {
    // A container or scheduler may bar processor 0, and taskset fails for a barred one, so the
    // number comes from this process's own affinity mask; 0 serves only if the mask can't be read
    // or is empty.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set)) return std::to_string(i);
    return "0";
}

TEST(Video, EachFormatDecodesToTheFramesAndTheSound) {
    Folder dir;
    const int last = 12;  // 13 frames of 40 ms
    const auto want = sweep_frames(last);
    const std::string wav = dir.path + "/s.wav";
    ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "--from", "3,2,0", "-p", std::to_string(last), "-o", wav}).status, 0);
    const std::string wav_bytes = read_file(wav);
    const std::vector<std::int16_t> wav_samples = samples_of(wav_bytes.substr(44));
    const struct {
        const char *ext, *video, *audio, *pixels;
        bool exact;
    } cases[] = {
        {"mp4", "h264", "aac", "yuv420p", false},
        {"webm", "vp9", "opus", "yuv420p", false},
        {"mkv", "ffv1", "flac", "bgr0", true},
    };
    for (const auto &c : cases) {
        const std::string out = dir.path + "/v." + c.ext, again = dir.path + "/again." + c.ext;
        const std::vector<std::string> args = {SNAPSHOT_BIN, "--animate", "--from", "3,2,0", "-p", std::to_string(last)};
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-o", out});
        const Result made = run(a);
        ASSERT_EQ(made.status, 0) << c.ext << ": " << made.output;
        EXPECT_EQ(made.output, "") << c.ext;
        const Result probe = run({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
                               "stream=codec_name,width,height,r_frame_rate,pix_fmt,nb_read_frames,sample_rate,channels",
                               "-of", "compact=p=0:nk=1", out});
        ASSERT_EQ(probe.status, 0) << probe.output;
        EXPECT_EQ(probe.output.substr(0, probe.output.find('\n')),
                  std::string(c.video) + "|640|480|" + c.pixels + "|25/1|" + std::to_string(last + 1))
            << c.ext << ": " << probe.output;
        EXPECT_NE(probe.output.find(std::string(c.audio) + "|48000|2|"), std::string::npos) << c.ext << ": " << probe.output;
        // Its title in the run's language.
        auto title = [](const std::string &file) {
            return run({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of", "default=nw=1:nk=1", file}).output;
        };
        EXPECT_EQ(title(out), "Krzywe Lissajous\n") << c.ext;
        const std::string english = dir.path + "/en." + c.ext;
        ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "--lang", "en", "-p", "1", "-o", english}).status, 0);
        EXPECT_EQ(title(english), "Lissajous curves\n") << c.ext;
        // Every frame against its PNG.
        const Result frames = run({"/usr/bin/ffmpeg", "-v", "error", "-i", out, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_EQ(frames.status, 0);
        const std::size_t size = 640 * 480 * 3;
        ASSERT_EQ(frames.output.size(), size * want.size()) << c.ext;
        double worst = 99;
        for (std::size_t f = 0; f < want.size(); ++f) {
            const auto *got = reinterpret_cast<const unsigned char *>(frames.output.data() + f * size);
            if (c.exact) {
                EXPECT_TRUE(std::equal(want[f].begin(), want[f].end(), got)) << c.ext << " frame " << f;
            }
            worst = std::min(worst, psnr(want[f].data(), got, size));
        }
        EXPECT_GE(worst, 28) << c.ext << ": a frame at " << worst << " dB";
        // The sound against the WAV's.
        const Result sound = run({"/usr/bin/ffmpeg", "-v", "error", "-i", out, "-f", "s16le", "-ac", "2", "-ar", "48000", "-"});
        ASSERT_EQ(sound.status, 0);
        const std::vector<std::int16_t> got = samples_of(sound.output);
        if (c.exact) {
            EXPECT_TRUE(got == wav_samples) << c.ext << ": the sound is not the WAV's samples (" << got.size() << " against "
                                            << wav_samples.size() << ")";
        } else {
            int lag = 0;
            const double s = snr(wav_samples, got, &lag);
            EXPECT_GE(s, 20) << c.ext << ": the sound at " << s << " dB SNR (lag " << lag << ")";
            std::printf("%s: frames at least %.1f dB PSNR, sound %.1f dB SNR at a lag of %d\n", c.ext, worst, s, lag);
        }
        // The same bytes on a second run, and on one core: they do not
        // depend on how many the machine has.
        a = {"/usr/bin/taskset", "-c", one_cpu()};
        a.insert(a.end(), args.begin(), args.end());
        a.insert(a.end(), {"-o", again});
        ASSERT_EQ(run(a).status, 0);
        EXPECT_TRUE(read_file(out) == read_file(again)) << c.ext << ": another run gave other bytes";
        // To a pipe: WebM and MKV stream, an MP4 is fragmented.
        const Result piped = run({"/bin/sh", "-c", "\"$0\" --animate -p 3 --format " + std::string(c.ext) +
                                                    " | /usr/bin/ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 -",
                               SNAPSHOT_BIN});
        EXPECT_EQ(piped.status, 0) << c.ext << ": " << piped.output;
        EXPECT_EQ(piped.output.substr(0, 2), "4\n") << c.ext << " to a pipe: " << piped.output;
    }
}

TEST(Video, ScaleIconPaperAndKeys) {
    Folder dir;
    // --icon: the 321 x 321 square, padded to 322 for H.264.
    const std::string icon = dir.path + "/i.mp4";
    // 4:2:0 colour stores one chroma sample per 2 x 2 pixels, so the odd side 321 grows by one.
    ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "--icon", "--from", "3,2,0", "-p", "2", "-o", icon}).status, 0);
    EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height", "-of",
                   "csv=p=0", icon}).output, "322,322\n");
    // --scale 2 in the lossless MKV: exact 2 x 2 blocks.
    const std::string big = dir.path + "/b.mkv";
    ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "--scale", "2", "--icon", "--from", "3,2,0", "-p", "1", "-o", big}).status, 0);
    const auto want = sweep_frames(1, true, 2);
    const Result frames = run({"/usr/bin/ffmpeg", "-v", "error", "-i", big, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // Guards the reads below; each frame is 642 x 642 pixels, as the MKV isn't padded.
    ASSERT_EQ(frames.output.size(), want.size() * want[0].size());
    for (std::size_t f = 0; f < want.size(); ++f)
        EXPECT_TRUE(std::equal(want[f].begin(), want[f].end(),
                               reinterpret_cast<const unsigned char *>(frames.output.data()) + f * want[0].size()))
            << "frame " << f;
    // --keys up to Escape: the frame after Escape repeats the last and is left out.
    const std::string keys = dir.path + "/codes", k = dir.path + "/k.mkv";
    // The stream is a temporary, so the file is closed and complete before the program starts. The
    // three frames expected are the start and one after each a.
    std::ofstream(keys, std::ios::binary) << "aa\033";
    ASSERT_EQ(run({SNAPSHOT_BIN, "--keys", "-o", k}, keys).status, 0);
    EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                   "stream=nb_read_frames", "-of", "csv=p=0", k}).output, "3\n");
}

// After Escape the frame that repeats the last is left out, and its sound
// with it: in every kind the sound ends with the pictures (the lossy codecs
// within a frame of their own of it, the MKV's FLAC to the sample).
TEST(Video, TheSoundEndsWithThePicturesAfterEscape) {
    Folder dir;
    const std::string keys = dir.path + "/codes";
    std::ofstream(keys, std::ios::binary) << "aaaa\033";
    for (const char *ext : {"mkv", "mp4", "webm"}) {
        const std::string out = dir.path + "/k." + ext;
        ASSERT_EQ(run({SNAPSHOT_BIN, "--keys", "--delay", "100", "-o", out}, keys).status, 0) << ext;
        EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                       "stream=nb_read_frames", "-of", "csv=p=0", out}).output, "5\n") << ext;
        const Result sound = run({"/usr/bin/ffmpeg", "-v", "error", "-i", out, "-vn", "-f", "s16le", "-ac", "2", "-ar", "48000", "-"});
        ASSERT_EQ(sound.status, 0) << ext;
        const double seconds = static_cast<double>(sound.output.size()) / 4 / 48000;
        EXPECT_NEAR(seconds, 0.5, std::string(ext) == "mkv" ? 1e-9 : 0.03) << ext;
    }
}

// Every kind is made at its largest scale, whole and as the icon, within
// 1.5 GiB; one more is refused before anything is written.
TEST(Video, TheLargestScaleOfEachKindAndNoMore) {
    Folder dir;
    const struct {
        const char *ext;
        int whole, icon;  // the largest scales
        int even;         // 2 when the codec pads to even sides
    } cases[] = {{"mp4", 10, 16, 2}, {"webm", 7, 12, 2}, {"mkv", 5, 8, 1}};
    for (const auto &c : cases)
        for (const bool icon : {false, true}) {
            const int n = icon ? c.icon : c.whole, side = icon ? kIconSide : 640, tall = icon ? kIconSide : 480;
            const std::string out = dir.path + "/big." + c.ext, shown = std::string(c.ext) + (icon ? " icon" : "");
            std::vector<std::string> args{SNAPSHOT_BIN, "--animate", "--from", "3,2,0", "-p", "3", "--scale",
                                          std::to_string(n), "-o", out};
            if (icon) args.push_back("--icon");
            Child made(args, this_env(), "/dev/null", Child::Peak::Measured);
            ASSERT_EQ(made.wait(milliseconds(240000)), 0) << shown << ": " << made.output();
#ifndef SANITIZED
            EXPECT_LT(made.peak_kb(), 1536L * 1024) << shown << " at --scale " << n;
#endif
            auto padded = [&](int v) { return (v * n + c.even - 1) / c.even * c.even; };
            EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height",
                           "-of", "csv=p=0", out}).output,
                      std::to_string(padded(side)) + "," + std::to_string(padded(tall)) + "\n")
                << shown;
            std::remove(out.c_str());
            if (n == 16) continue;  // the option's own bound
            args[7] = std::to_string(n + 1);
            const Result refused = run(args);
            EXPECT_EQ(refused.status, 2) << shown << ": " << refused.output;
            EXPECT_NE(refused.output.find("; tu najwyżej --scale " + std::to_string(n) + " "), std::string::npos) << refused.output;
            EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1) << refused.output;
            EXPECT_EQ(dir.files(), std::vector<std::string>{}) << shown;
        }
    // 2560x1920, the largest picture x264 encodes as at --scale 1.
    const std::string four = dir.path + "/four.mp4";
    ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "-p", "2", "--scale", "4", "-o", four}).status, 0);
    EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height", "-of",
                   "csv=p=0", four}).output, "2560,1920\n");
}

TEST(Video, BadRequestsGetOneLineStatusTwoAndNoFile) {
    Folder dir;
    // The first three ask for a video without --animate; the other three combine --animate with a
    // sound option that a video does not take.
    const std::vector<std::vector<std::string>> cases = {
        {"-o", "x.mp4"}, {"-a", "3", "-o", "x.webm"}, {"--format", "mkv", "-o", "x"}, {"--animate", "--rate", "44100", "-o", "x.mp4"},
        {"--animate", "--float", "-o", "x.mkv"}, {"--animate", "--seconds", "2", "-o", "x.webm"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {SNAPSHOT_BIN};
        // Arguments that begin with x are file names and move into the test's folder; no option or
        // value in the table begins with x.
        for (const std::string &a : c) args.push_back(a.rfind("x", 0) == 0 ? dir.path + "/" + a : a);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c) << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        // ls -A also lists names that start with a dot, so a hidden temporary file left behind
        // would be counted.
        EXPECT_EQ(run({"/bin/sh", "-c", "ls -A \"$0\" | wc -l", dir.path}).output, "0\n") << ::testing::PrintToString(c);
    }
}

}  // namespace
