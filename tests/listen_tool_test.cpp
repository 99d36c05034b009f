// lissajous-snapshot --listen and --describe as a user runs them: the state
// of a sound in every format, from a file and a pipe, and every reason there
// is none; the shape in words.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "child.h"
#include "snapshot_run.h"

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
    // ASSERT_NE returns from the function it stands in, so this helper has to return void. A
    // caller carries on after a failure here, with the failure already recorded.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // Frames, not samples: 0.04 s at 48000 Hz gives 1920 frames, which is 3840 floats in stereo.
    const long n = std::lround(seconds * rate);
    std::vector<float> s(static_cast<std::size_t>(n) * channels);
    for (long i = 0; i < n; ++i) {
        // Samples are interleaved, so frame i starts at i * channels. The product is a double
        // before it is divided by rate, so the integer i and rate lose nothing.
        s[i * channels] = static_cast<float>(gl * std::sin(2 * 3.141592653589793 * fl * i / rate + tl));
        // A mono file must skip this: with one channel, index i + 1 is the next frame's sample,
        // and for the last frame it lies past the end of the vector.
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
        // The state read back need not be the one asked for. 4:2 comes back reduced to 2:1. 7:4 at
        // 200 degrees comes back as 20: moving the start by half a turn adds two whole turns to
        // the 4 side but three and a half to the 7 side, so both phases draw one curve.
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
        // The whole output is compared, newline included, so an extra line or a changed digit
        // fails.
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
        // The left frequency gives a and the right gives b, while the interval is named with its
        // larger number first: 400 and 500 Hz read as a = 4, b = 5, but 5:4.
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
    // The three names differ in their extension only, and no format option is passed.
    for (const char *name : {"read.png", "read.svg", "read.wav"}) {
        ASSERT_EQ(snapshot({"--listen", wav, "-o", dir.path + "/" + name}).status, 0) << name;
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "37", "-o", dir.path + "/want-" + name}).status, 0);
        // Compared inside EXPECT_TRUE, so that a mismatch reports the name and does not print two
        // binary files. Equal bytes need the reading to give exactly 3, 2 and 37.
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
    // A fixed seed, so that each run of the test writes the same noise.
    std::mt19937 random(5);
    // A standard deviation of 0.001 of full scale is -60 dB.
    std::normal_distribution<double> noise(0, 0.001);
    // The right channel starts at 0.4 rad, not zero, so the phase has to be worked out from both
    // channels. Sliding time until the right is at zero takes 3/2 of 0.4 from the left, so the
    // left carries that much extra and 37 degrees remain.
    const double pi = 3.141592653589793, tr = 0.4, tl = 37 * pi / 180 + 1.5 * tr;
    // At 48000 Hz these are 134400 frames in all, with the tone from frame 14400 up to, but not
    // including, 110400.
    const long n = std::lround(2.8 * rate), from = std::lround(0.3 * rate), to = std::lround(2.3 * rate);
    std::vector<float> s(2 * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const bool tone = i >= from && i < to;
        // The sine is counted from the start of the file, not of the tone. 0.3 s is 90 whole turns
        // of 300 Hz, so the tone enters at tl, about 71 degrees, and jumps from 0 to about 0.47: a
        // hard edge.
        s[2 * i] = static_cast<float>(tone ? 0.5 * std::sin(2 * pi * 300 * i / rate + tl) : i >= to ? noise(random) : 0);
        // A second draw from the same generator, so the noise in the two channels differs.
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
        // After -c and the script, the shell takes the next argument as $0, here the tool, and the
        // one after as $1, the sound. A pipeline's status is that of its last command, so the
        // tool's own status is what arrives, not cat's.
        Child piped({"/bin/sh", "-c", "cat \"$1\" | exec \"$0\" --listen -", SNAPSHOT_BIN, path}, this_env());
        const int piped_status = piped.wait(milliseconds(20000));
        // The reading from the file and the one from the pipe go through the same checks.
        for (const Result &r : {snapshot({"--listen", path}), Result{piped_status, piped.output()}}) {
            ASSERT_EQ(r.status, 0) << t.name << ": " << r.output;
            // p starts at -1, which is no phase, so a value that was not read cannot pass for one.
            int a = 0, b = 0, p = -1;
            ASSERT_EQ(std::sscanf(r.output.c_str(), "a = %d, b = %d, fi_st = %d;", &a, &b, &p), 3) << r.output;
            EXPECT_EQ(a, 3) << t.name;
            EXPECT_EQ(b, 2) << t.name;
            // Only the phase has leeway: with a tolerance of 2, anything from 35 to 39 passes,
            // while a and b must be exact.
            EXPECT_LE(std::abs(p - 37), t.tolerance) << t.name << ": " << r.output;
            EXPECT_NE(r.output.find("; 3:2 kwinta; faza "), std::string::npos) << t.name << ": " << r.output;
        }
    }
    // The full text is compared for the 16-bit WAV alone. The language changes the decimal mark as
    // well as the words: 37.0 in English, 37,0 in Polish.
    EXPECT_EQ(snapshot({"--listen", dir.path + "/take.wav", "--lang", "en"}).output,
              "a = 3, b = 2, fi_st = 37; 3:2 perfect fifth; phase 37.0° ± 0.04°; y/x 0.0 dB; 300.0 Hz : 200.0 Hz\n");
    EXPECT_EQ(snapshot({"--listen", dir.path + "/take.wav", "--lang", "pl"}).output,
              "a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 37,0° ± 0,04°; y/x 0,0 dB; 300,0 Hz : 200,0 Hz\n");
}

TEST(ListenTool, BadInputGetsOneLineAndNoFile) {
    Folder dir;
    const std::string d = dir.path + "/";
    write_sines(d + "mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, 0, 0, 0.5, 0, 1);
    // A gain of 0 leaves the right channel present but all zeros, which must be told apart from a
    // missing channel, as in mono.wav.
    write_sines(d + "silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, 200, 0, 0.5, 0);
    write_sines(d + "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.04, 300, 200, 0);
    // 1130 to 100 Hz is 11.3 : 1, just past the largest ratio. From 10:1 it is 1200 log2(1.13) =
    // 211.6 cents, and from 9:1 it is 394.0, the figures the refusal must quote.
    write_sines(d + "eleven.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1130, 100, 0);
    {
        // Filled by position: frames, sample rate, channels, format, sections, seekable.
        SF_INFO info{48000 * 0, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
        SNDFILE *f = sf_open((d + "noise.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 0.2f);
        std::vector<float> s(2 * 48000);
        // Each sample is drawn separately, so neither channel holds a tone and the two are
        // unrelated.
        for (float &v : s) v = noise(random);
        sf_writef_float(f, s.data(), 48000);
        sf_close(f);
    }
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool opens it.
    std::ofstream(d + "text.wav") << "not a sound\n";
    const struct {
        std::vector<std::string> args;
        // 1 when the sound cannot be read as a state, 2 when the options do not go together.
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
        {{"--listen", d + "eleven.wav", "-a", "3"}, 2, "--listen odczytuje stan"},
        {{"--listen", d + "eleven.wav", "--from", "3,2,0", "--lang", "en"}, 2, "--listen reads the state"},
        {{"--listen", d + "eleven.wav", "--keys"}, 2, "--listen odczytuje stan"},
        {{"--listen", d + "eleven.wav", "--animate", "-o", d + "out.gif"}, 2, "--listen odczytuje stan"},
        {{"--listen", d + "eleven.wav", "--icon"}, 2, "wymagają -o"},
    };
    // Taken once the inputs are written. The count must stay the same after each case, including
    // those that name an output with -o.
    const std::vector<std::string> before = dir.files();
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        // rfind from position 0 can match only at the very start, so this checks that the line
        // begins with the tool's name.
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: ", 0), 0u) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
        EXPECT_EQ(dir.files().size(), before.size()) << shown << ": a file was written";
    }
}

}  // namespace

namespace {

// The counts follow from the ratio: a closed a:b curve touches the sides a times and the top and
// bottom b times, and crosses itself 2ab - a - b times. So 3:2 gives 12 - 5 = 7, 5:8 gives 80 - 13
// = 67, and the circle 0.
TEST(Describe, TheShapeInWordsOnStandardOutput) {
    Folder dir;
    const std::string keys = dir.path + "/keys";
    std::ofstream(keys, std::ios::binary) << "aaa";
    const struct {
        std::vector<std::string> args;
        // The path given to the tool as standard input; /dev/null ends at once, so those cases get
        // no keys.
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
        {{"--describe", "--lang", "de"}, "/dev/null", 2, "--lang przyjmuje pl lub en"},
        {{"--describe", "-o", dir.path + "/x.png"}, "/dev/null", 2, "--describe wypisuje"},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args, c.in);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << ": " << r.output;
        if (c.status == 0) EXPECT_EQ(r.output, c.says);
        else EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // Only the key file made above may remain, so the refused -o x.png left nothing behind.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keys"});
}

}  // namespace
