// lab_test.cpp - the snapshot tool's lab as a user runs it: the sweep
// written and checked by FFmpeg, played through FFmpeg's filters, read
// back with --bode from a file and a pipe as a table, CSV and a plot that
// other programs open, a card's skew taken out with --loopback, --listen's
// tones and CSV, and every refusal: one line, no file, status 1 for a
// take that cannot be read or measured and 2 for a wrong command line.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <regex>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "lab_run.h"
#include "snapshot_run.h"

namespace {

// A sweep, and its takes through a filter of FFmpeg's on the right channel.
struct Takes {
    // Declared before sweep, whose initialiser uses its path; members are built in the order they
    // are declared.
    Folder dir;
    std::string sweep = dir.path + "/sweep.wav";
    // Plays the sweep through one filter chain into a new file in the folder and returns its path;
    // FFmpeg picks the format by the name. The chain itself must name the right channel, as c=FR
    // does, so that the left stays the reference. EXPECT is used because ASSERT returns without a
    // value, which a function that returns a string cannot do.
    std::string take(const std::string &name, const std::string &filter) {
        const std::string path = dir.path + "/" + name;
        const Result r = ffmpeg({"-i", sweep, "-af", filter, path});
        EXPECT_EQ(r.status, 0) << r.output;
        return path;
    }
    // 21 steps over two decades, ten to a decade, so step k, counted from 0, is at 100 * 10^(k/10)
    // Hz and step 10 at 1000 Hz. The tests below rely on that index. ASSERT cannot stand in a
    // constructor, hence EXPECT.
    Takes() { EXPECT_EQ(snapshot({"--sweep", "100:10000:21", "-o", sweep}).status, 0); }
};

TEST(Sweep, TheSoundThatFFmpegReads) {
    Takes t;
    const Result probe = run({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration",
                              "-of", "csv=p=0", t.sweep});
    // 21 steps of the default 0.5 s make the 10.5 s.
    EXPECT_EQ(probe.output, "pcm_s16le,48000,2,10.500000\n");
    // FLAC by the name, or by --format to a pipe; a WAV to stdout: each the same samples.
    const std::string flac = t.dir.path + "/sweep.flac", piped = t.dir.path + "/piped.flac", out = t.dir.path + "/out.wav";
    ASSERT_EQ(snapshot({"--sweep", "100:10000:21", "-o", flac}).status, 0);
    ASSERT_EQ(sh("\"$0\" --sweep 100:10000:21 --format flac | cat > \"$1\"", {piped}).status, 0);
    ASSERT_EQ(sh("\"$0\" --sweep 100:10000:21 -o - | cat > \"$1\"", {out}).status, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole sound files. The
    // bytes must match, header included, although a pipe cannot be rewound to fill in a size
    // afterwards.
    EXPECT_TRUE(read_file(out) == read_file(t.sweep));
    // Decoded to bare samples, since a FLAC and a WAV can only be compared once their containers
    // are gone.
    const Result want = ffmpeg({"-i", t.sweep, "-f", "s16le", "-"});
    for (const std::string &f : {flac, piped}) {
        const Result got = ffmpeg({"-i", f, "-f", "s16le", "-"});
        EXPECT_EQ(got.status, 0) << f << ": " << got.output.substr(0, 200);
        EXPECT_TRUE(got.output == want.output) << f;
    }
    // --seconds sets each step's length.
    ASSERT_EQ(snapshot({"--sweep", "100:20000:3", "--seconds", "0.3", "-o", out}).status, 0);
    // 3 steps of 0.3 s.
    EXPECT_EQ(run({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=duration", "-of", "csv=p=0", out}).output,
              "0.900000\n");
}

TEST(Sweep, BoundsAreRefused) {
    Folder dir;
    const std::string out = dir.path + "/s.wav";
    // Each case breaks one rule, most of them by a little: 21601 is 1 Hz past the top and 201 one
    // step too many. For 1000 to 1100 Hz, tones 1 % apart fit 9 times into the ratio 1.1, as
    // 1.01^9 is about 1.094 and 1.01^10 about 1.105, so 10 tones fit. 1e999 overflows a double and
    // must still be refused as out of range.
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--sweep", "5:500:11"}, "częstotliwości przemiatania muszą leżeć od 20,0 Hz do 21600,0 Hz"},
        {{"--sweep", "100:21601:2", "--lang", "en"}, "from 20.0 Hz to 21600.0 Hz"},
        {{"--sweep", "1e999:2000:3", "--lang", "en"}, "from 20.0 Hz to 21600.0 Hz"},
        {{"--sweep", "500:400:5", "--lang", "pl"}, "dolna częstotliwość przemiatania musi być mniejsza od górnej"},
        {{"--sweep", "100:1000:1", "--lang", "en"}, "from 2 to 200, not 1"},
        {{"--sweep", "100:1000:-3", "--lang", "en"}, "from 2 to 200, not -3"},
        {{"--sweep", "100:1000:201"}, "od 2 do 200"},
        {{"--sweep", "1000:1100:21", "--lang", "en"}, "at least 1 % and 2.5 Hz apart: at most 10 fit"},
        {{"--sweep", "20:2000:11", "--lang", "en"}, "a step of 0.5 s holds too few periods of a tone below 26.7 Hz"},
        {{"--sweep", "100:1000"}, "DÓŁ:GÓRA:KROKI"},
        {{"--sweep", "1e2:1e3:x", "--lang", "en"}, "whole number"},
        {{"--sweep", "100:1000:5", "--seconds", "0.2", "--lang", "en"}, "0.3 to 600 s"},
        {{"--sweep", "100:1000:5", "--rate", "44100"}, "--sweep zapisuje przemiatanie"},
        {{"--lang", "en", "--sweep", "100:1000:5", "--bode", out}, "--sweep writes a sweep"},
        {{"--sweep", "100:1000:5", "-o", dir.path + "/s.mp3"}, "--sweep zapisuje .wav lub .flac"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        // A case without its own output gets one, so that a sweep wrongly accepted would leave a
        // file for the check after the loop to find. The case with .mp3 keeps its own.
        if (std::find(args.begin(), args.end(), "-o") == args.end()) args.insert(args.end(), {"-o", out});
        const Result r = snapshot(args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 2) << shown << ": " << r.output;
        EXPECT_EQ(lines(r.output).size(), 1u) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
    }
    // Checked once after all the cases: no refusal may leave even an empty file.
    EXPECT_TRUE(dir.files().empty());
}

TEST(Bode, TheTableFromAFileAndAPipeInBothLanguages) {
    Takes t;
    const std::string take = t.take("rc.wav", "lowpass=f=1000:p=1:c=FR");
    const Result pl = snapshot({"--bode", take});
    ASSERT_EQ(pl.status, 0) << pl.output;
    const std::vector<std::string> rows_pl = lines(pl.output);
    ASSERT_EQ(rows_pl.size(), 21u) << pl.output;  // a circuit names no card's skew
    EXPECT_EQ(rows_pl[0].rfind("100,0 Hz: y/x ", 0), 0u) << rows_pl[0];
    // Step 10 is the filter's corner. FFmpeg's one-pole low-pass is digital, with a pole at e^(-2
    // pi 1000/48000), about 0.877, so its angle there is -41.33 degrees and not the -45 of an
    // analogue RC; the gain is still -3.00 dB.
    EXPECT_EQ(rows_pl[10].rfind("1000,0 Hz: y/x \u22123,00 dB \u00b1 0,01 dB, \u221241,33\u00b0 \u00b1 0,01\u00b0; S/N ", 0), 0u) << rows_pl[10];
    // Standard input is a pipe here, which cannot be sought in, so the tool must manage with one
    // pass over the bytes.
    const Result piped = sh("cat \"$1\" | \"$0\" --bode - --lang en", {take});
    ASSERT_EQ(piped.status, 0) << piped.output;
    const std::vector<std::string> rows_en = lines(piped.output);
    ASSERT_EQ(rows_en.size(), 21u);
    EXPECT_EQ(rows_en[10].rfind("1000.0 Hz: y/x \u22123.00 dB \u00b1 0.01 dB, \u221241.33\u00b0 \u00b1 0.01\u00b0; S/N ", 0), 0u) << rows_en[10];
    // A FIFO, as <(...) gives one.
    const Result fifo = sh("mkfifo \"$2\" && { cat \"$1\" > \"$2\" & } && \"$0\" --bode \"$2\" --lang en",
                           {take, t.dir.path + "/fifo"});
    // Compared with the other English output, as the first table is in Polish.
    EXPECT_EQ(fifo.output, piped.output);
}

TEST(Bode, TheCsvIsTheSameReadingAsListenOfOneStep) {
    Takes t;
    const std::string take = t.take("hp.wav", "highpass=f=1000:c=FR"), csv = t.dir.path + "/bode.csv";
    ASSERT_EQ(snapshot({"--bode", take, "-o", csv, "--lang", "pl"}).status, 0);
    const std::string text = read_file(csv);
    EXPECT_EQ(lines(text)[0], "frequency_hz,gain_db,gain_pm_db,phase_deg,phase_pm_deg,snr_db,note");
    const auto r = rows(text);
    // Must hold before r[10] is read below.
    ASSERT_EQ(r.size(), 21u);
    for (const auto &row : r) {
        // Seven fields even when the note is empty: rows adds an empty field after a trailing
        // comma, which getline alone would drop.
        ASSERT_EQ(row.size(), 7u);
        // Each interval with the digits it has, however small.
        EXPECT_GT(number(row[2]), 0) << row[0];
        EXPECT_LT(number(row[2]), 1e-3) << row[0];
        EXPECT_GT(number(row[4]), 0) << row[0];
    }
    // The 1 kHz step alone, read as a 1:1 figure.
    const std::string one = t.dir.path + "/one.wav", reading = t.dir.path + "/one.csv";
    // Step 10 lasts from 5.0 to 5.5 s, so this cut of 0.35 s lies inside it and holds no part of
    // its neighbours.
    ASSERT_EQ(ffmpeg({"-i", take, "-af", "atrim=5.1:5.45", one}).status, 0);
    ASSERT_EQ(snapshot({"--listen", one, "-o", reading}).status, 0);
    const std::string got = read_file(reading);
    EXPECT_EQ(lines(got)[0], "a,b,left_hz,right_hz,phase_deg,phase_pm_deg,gain_db,angle_deg,detune_cents");
    const auto l = rows(got);
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(l[0].size(), 9u) << got;
    EXPECT_EQ(l[0][0], "1");
    EXPECT_EQ(l[0][1], "1");
    EXPECT_EQ(l[0][8], "");  // no detune
    // From here the two commands are set side by side: frequency, gain and angle stand in columns
    // 2, 6 and 7 of --listen's row and in 0, 1 and 3 of --bode's.
    EXPECT_NEAR(number(l[0][2]), number(r[10][0]), 0.05);
    EXPECT_NEAR(number(l[0][6]), number(r[10][1]), 0.01);
    EXPECT_NEAR(number(l[0][7]), number(r[10][3]), 0.05);
    EXPECT_NEAR(number(r[10][3]), 90, 0.1);  // a second-order high-pass at its corner
    // And --listen's line names the tone and the angle as a time: +90 degrees at 1 kHz is 250 µs ahead.
    EXPECT_NE(snapshot({"--listen", one}).output.find("; 1000,0 Hz; \u0394t 250,0 µs\n"), std::string::npos)
        << snapshot({"--listen", one}).output;
}

// The plot, opened by libpng, librsvg and poppler, with its labels as text.
TEST(Bode, ThePlotInEveryFormat) {
    Takes t;
    // An all-pass leaves the gain near 0 dB and turns only the angle, so the two curves differ
    // clearly in shape.
    const std::string take = t.take("ap.wav", "allpass=f=1000:c=FR");
    const std::string png = t.dir.path + "/bode.png", svg = t.dir.path + "/bode.svg", pdf = t.dir.path + "/bode.pdf";
    ASSERT_EQ(snapshot({"--bode", take, "-o", png, "--paper"}).status, 0);
    ASSERT_EQ(snapshot({"--bode", take, "-o", svg, "--lang", "en"}).status, 0);
    ASSERT_EQ(snapshot({"--bode", take, "-o", pdf}).status, 0);
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    const std::string bytes = read_file(png);
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()));
    EXPECT_EQ(img.width, 960u);
    // Set between the two calls: the first has read the size from the header, and the buffer's
    // size and the decoding below follow this format, three bytes a pixel.
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    // The top left pixel: only 255 in all three channels gives this sum.
    EXPECT_EQ(px[0] + px[1] + px[2], 3 * 255);  // on paper: white
    const Result rendered = run({"/usr/bin/rsvg-convert", svg, "-o", t.dir.path + "/svg.png"});
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    const std::string svg_text = read_file(svg);
    // The angle brackets make each label the whole content of its element, so it is kept as text
    // and not drawn as outlines or split up.
    for (const char *label : {">gain y/x [dB]<", ">angle of y over x [°]<", ">frequency [Hz]<", ">1 kHz<"})
        EXPECT_NE(svg_text.find(label), std::string::npos) << label;
    const Result text = run({"/usr/bin/pdftotext", pdf, "-"});
    EXPECT_EQ(text.status, 0);
    for (const char *label : {"wzmocnienie y/x [dB]", "kąt y względem x [°]", "częstotliwość [Hz]"})
        EXPECT_NE(text.output.find(label), std::string::npos) << label << " in " << text.output;
    // Each step's marks stand where its row says, by the plot's own axes:
    // the ticks' values and the decades' labels.
    const std::string csv = t.dir.path + "/ap.csv";
    // The table of the same take says where the marks in the plot should be.
    ASSERT_EQ(snapshot({"--bode", take, "-o", csv}).status, 0);
    // Labels carry the minus sign U+2212, which std::stod cannot read, so it is changed to a
    // hyphen first.
    auto value = [](std::string v) {
        const std::string minus = "\u2212";
        if (v.rfind(minus, 0) == 0) v = "-" + v.substr(minus.size());
        return std::stod(v);
    };
    std::vector<std::pair<double, double>> gain_ticks, angle_ticks;  // y, value
    // The labels of both vertical axes stand at x = 92; their y tells the two graphs apart, the
    // gain's lying above 440.
    const std::regex tick("<text x=\"92\" y=\"([0-9.]+)\"[^>]*>([^<]+)</text>");
    for (auto m = std::sregex_iterator(svg_text.begin(), svg_text.end(), tick); m != std::sregex_iterator(); ++m) {
        const double y = std::stod((*m)[1]) - 4;  // a label's baseline stands 4 below its grid line
        (y < 440 ? gain_ticks : angle_ticks).emplace_back(y, value((*m)[2]));
    }
    // Two ticks to an axis at the least, or y_of would divide by zero.
    ASSERT_GE(gain_ticks.size(), 2u);
    ASSERT_GE(angle_ticks.size(), 2u);
    // Both vertical axes are linear, so the first and the last tick fix where any value stands.
    auto y_of = [](const std::vector<std::pair<double, double>> &ticks, double v) {
        const auto &[y0, v0] = ticks.front();
        const auto &[y1, v1] = ticks.back();
        return y0 + (v - v0) * (y1 - y0) / (v1 - v0);
    };
    std::smatch hundred, thousand;
    ASSERT_TRUE(std::regex_search(svg_text, hundred, std::regex("<text x=\"([0-9.]+)\" y=\"[0-9.]+\"[^>]*>100 Hz</text>")));
    ASSERT_TRUE(std::regex_search(svg_text, thousand, std::regex("<text x=\"([0-9.]+)\" y=\"[0-9.]+\"[^>]*>1 kHz</text>")));
    // The frequency axis is logarithmic, so the distance from 100 Hz to 1 kHz is one decade, and a
    // frequency f stands at x100 + decade * log10(f / 100).
    const double x100 = std::stod(hundred[1]), decade = std::stod(thousand[1]) - x100;
    std::vector<std::pair<double, double>> marks;  // the 6 x 6 squares' centres
    // Captures the first corner, the x of the second and the y of the third, enough to know a
    // square's place and size.
    const std::regex square("<path d=\"M([0-9.]+) ([0-9.]+) L([0-9.]+) [0-9.]+ L[0-9.]+ ([0-9.]+) ");
    for (auto m = std::sregex_iterator(svg_text.begin(), svg_text.end(), square); m != std::sregex_iterator(); ++m) {
        const double x0 = std::stod((*m)[1]), y0 = std::stod((*m)[2]), x1 = std::stod((*m)[3]), y1 = std::stod((*m)[4]);
        // Curves and grid lines may begin in the same way; only paths of 6 by 6 count, and the
        // centre is 3 from the corner.
        if (std::fabs(x1 - x0 - 6) < 1e-3 && std::fabs(y1 - y0 - 6) < 1e-3) marks.emplace_back(x0 + 3, y0 + 3);
    }
    const auto steps = rows(read_file(csv));
    // Each step has one mark in the gain's graph and one in the angle's: 42 for 21 steps.
    ASSERT_EQ(marks.size(), 2 * steps.size());
    for (const auto &s : steps) {
        const double x = x100 + decade * std::log10(number(s[0]) / 100);
        for (const auto &[ticks, v] : {std::pair{&gain_ticks, number(s[1])}, std::pair{&angle_ticks, number(s[3])}}) {
            const double y = y_of(*ticks, v);
            // Starts far above any distance on the page. The nearest mark is looked for, so the
            // order in which the plot draws them does not matter.
            double nearest = 1e9;
            for (const auto &[mx, my] : marks) nearest = std::min(nearest, std::hypot(mx - x, my - y));
            EXPECT_LT(nearest, 0.5) << s[0] << " Hz: no mark at " << v;
        }
    }
    // The same reading, the same bytes.
    const std::string again = t.dir.path + "/again.pdf";
    ASSERT_EQ(snapshot({"--bode", take, "-o", again}).status, 0);
    // Nothing in the file may change from one run to the next.
    EXPECT_TRUE(read_file(again) == read_file(pdf));
}

TEST(Bode, ALoopbackTakesTheCardOut) {
    Takes t;
    // The card: its right input a sample late and 0.5 dB weaker.
    const std::string loop = t.take("loop.wav", "aformat=sample_fmts=flt,pan=stereo|c0=c0|c1=0.944061*c1,adelay=0|1S");
    const std::string clean = t.take("clean.wav", "lowpass=f=2000:c=FR");
    // The same low-pass as the clean take, then the same card as the loopback. 0.944061 is
    // 10^(-0.5/20), the 0.5 dB, and 1S in adelay is one sample.
    const std::string skewed = t.take("skewed.wav", "lowpass=f=2000:c=FR,pan=stereo|c0=c0|c1=0.944061*c1,adelay=0|1S");
    const Result named = snapshot({"--bode", loop, "--lang", "en"});
    ASSERT_EQ(named.status, 0) << named.output;
    // One sample at 48 kHz is 1/48000 s, or 20.83 µs. The loopback has no circuit in it, so what
    // is left is the card, and the tool names it.
    EXPECT_NE(named.output.find("the right channel against the left: delay +20.8"), std::string::npos) << named.output;
    EXPECT_NE(named.output.find(" µs (+1.00 samples), y/x \u22120.50 dB\n"), std::string::npos) << named.output;
    const std::string want = t.dir.path + "/want.csv", got = t.dir.path + "/got.csv", raw = t.dir.path + "/raw.csv";
    // Three readings: the circuit alone as the truth, the circuit through the card with the
    // loopback, and the same without it.
    ASSERT_EQ(snapshot({"--bode", clean, "-o", want}).status, 0);
    ASSERT_EQ(snapshot({"--bode", skewed, "--loopback", loop, "-o", got}).status, 0);
    ASSERT_EQ(snapshot({"--bode", skewed, "-o", raw}).status, 0);
    const auto w = rows(read_file(want)), g = rows(read_file(got)), r = rows(read_file(raw));
    ASSERT_EQ(w.size(), 21u);
    ASSERT_EQ(g.size(), 21u);
    // A late sample costs 360 * f / 48000 degrees: 7.5 at 1 kHz but 75 at 10 kHz. The differences
    // are taken without folding them into one turn, so the angles in the three tables must be
    // unwound alike.
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(number(g[k][3]), number(w[k][3]), 0.15) << w[k][0] << " Hz";
        EXPECT_NEAR(number(g[k][1]), number(w[k][1]), 0.05) << w[k][0] << " Hz";
        // Without the loopback, off by the card.
        EXPECT_NEAR(number(r[k][3]) - number(w[k][3]), -360 * number(w[k][0]) / 48000, 0.15) << w[k][0] << " Hz";
    }
    // --listen with the same card: the 1:1 step at 1 kHz, and a 3:2 take.
    const std::string step = t.dir.path + "/step.wav", fifth = t.dir.path + "/fifth.wav", fifth_card = t.dir.path + "/fifth-card.wav";
    // The 1 kHz step again, cut well inside its half second.
    ASSERT_EQ(ffmpeg({"-i", skewed, "-af", "atrim=5.1:5.45", step}).status, 0);
    const std::string without_card = snapshot({"--listen", step, "--lang", "en"}).output;
    const std::string taken = snapshot({"--listen", step, "--loopback", loop, "--lang", "en"}).output;
    const std::string one = t.dir.path + "/one.wav";
    ASSERT_EQ(ffmpeg({"-i", clean, "-af", "atrim=5.1:5.45", one}).status, 0);
    const std::string truth = snapshot({"--listen", one, "--lang", "en"}).output;
    // Without the loopback the card's sample and gain are in the reading: 7.5 degrees later at 1 kHz, 0.5 dB weaker.
    auto gain_and_angle = [](const std::string &line) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(line, m, std::regex("y/x (\u2212?)([0-9.]+) dB, (\u2212?)([0-9.]+)\u00b0"))) << line;
        // The digits are read without their sign, which is put back here, since std::stod does not
        // know U+2212.
        return std::pair{(m[1].length() ? -1 : 1) * std::stod(m[2]), (m[3].length() ? -1 : 1) * std::stod(m[4])};
    };
    const auto [plain_gain, plain_angle] = gain_and_angle(without_card);
    const auto [true_gain, true_angle] = gain_and_angle(truth);
    // The line gives one decimal, so each figure may be 0.05 off and their difference 0.1; hence
    // 0.11 here and for the angle.
    EXPECT_NEAR(plain_gain - true_gain, -0.5, 0.11) << without_card << truth;
    EXPECT_NEAR(plain_angle - true_angle, -7.5, 0.11) << without_card << truth;
    // From y/x on, the text must be the very same. If a line had no y/x, substr would throw and
    // the test would fail.
    EXPECT_EQ(taken.substr(taken.find("y/x")), truth.substr(truth.find("y/x"))) << taken << truth;
    // A 3:2 figure made by the tool itself with a phase of 37, to show that the loopback also
    // works when the two tones differ.
    ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "37", "--seconds", "2", "-o", fifth}).status, 0);
    ASSERT_EQ(ffmpeg({"-i", fifth, "-af", "pan=stereo|c0=c0|c1=0.944061*c1,adelay=0|1S", fifth_card}).status, 0);
    // Without the loopback the card's late sample shifts the phase from 37 to about 39.3 and its
    // gain shows as -0.5 dB.
    EXPECT_NE(snapshot({"--listen", fifth_card}).output.find("fi_st = 39; 3:2 kwinta; faza 39,3° ± 0,00°; y/x \u22120,5 dB"), std::string::npos);
    // With the loopback the whole output must equal that of the take which never met the card.
    EXPECT_EQ(snapshot({"--listen", fifth_card, "--loopback", loop}).output, snapshot({"--listen", fifth}).output);
}

TEST(Bode, TakesThatAreRefused) {
    Takes t;
    Folder &d = t.dir;
    const std::string tone = d.path + "/tone.wav", mono = d.path + "/mono.wav", fifth = d.path + "/fifth.wav";
    // One steady tone: readable by --listen, but for --bode a sweep of a single step.
    ASSERT_EQ(snapshot({"-a", "1", "-b", "1", "-p", "30", "--seconds", "2", "-o", tone}).status, 0);
    ASSERT_EQ(ffmpeg({"-i", t.sweep, "-ac", "1", mono}).status, 0);
    // The left channel is the sweep's own, which starts at 100 Hz, and the right a steady 1500 Hz
    // of the same 10.5 s, so the two disagree from the first step.
    ASSERT_EQ(ffmpeg({"-i", t.sweep, "-filter_complex", "[0]pan=mono|c0=c0,aformat=sample_fmts=flt:channel_layouts=mono[l];sine=f=1500:r=48000:d=10.5,volume=0.5,aformat=sample_fmts=flt:channel_layouts=mono[r];[l][r]amerge=inputs=2", fifth}).status, 0);
    // Taken once the inputs exist. The folder is not empty here, so a refusal is held to leave
    // exactly this list.
    std::vector<std::string> before = d.files();
    const struct {
        std::vector<std::string> args;
        // 1 where the command is right but a take cannot be read or measured, 2 where the command
        // line itself is wrong.
        int status;
        const char *says;
    } cases[] = {
        {{"--bode", tone}, 1, "za mało kroków: potrzeba co najmniej dwóch tonów po 0,3 s"},
        {{"--bode", tone, "--lang", "en", "-o", d.path + "/x.csv"}, 1, "too few steps"},
        {{"--bode", mono, "--lang", "en", "-o", d.path + "/x.png"}, 1, "two channels are needed: the left before the circuit"},
        {{"--bode", fifth}, 1, "kanały nie niosą tej samej częstotliwości: lewy 100,0 Hz, prawy 1500,0 Hz"},
        {{"--bode", d.path + "/missing.wav"}, 1, "nie ma takiego pliku"},
        {{"--bode", t.sweep, "--loopback", d.path + "/missing.wav", "--lang", "en"}, 1, "No such file or directory"},
        {{"--bode", t.sweep, "--loopback", tone, "--lang", "en"}, 1, "too few steps"},
        {{"--listen", tone, "--loopback", mono, "--lang", "en"}, 1, "two channels are needed"},
        {{"--bode", t.sweep, "-o", d.path + "/x.gif", "--lang", "en"}, 2, "--bode writes a table, or -o FILE.csv, .png, .svg or .pdf"},
        {{"--bode", t.sweep, "--paper"}, 2, "--paper pasuje do wykresu Bodego"},
        {{"--bode", t.sweep, "-a", "3"}, 2, "--bode czyta przemiatanie"},
        {{"--bode", "-", "--loopback", "-", "--lang", "en"}, 2, "only one of --bode and --loopback"},
        {{"--loopback", t.sweep, "-o", d.path + "/x.png"}, 2, "--loopback pasuje do --bode lub --listen"},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.output;
        EXPECT_EQ(lines(r.output).size(), 1u) << shown << ": " << r.output;
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: ", 0), 0u) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
        // Inside the loop, so a stray file is reported with the command that first left it.
        EXPECT_EQ(d.files(), before) << shown << ": a file was left";
    }
    // With stdin closed, - says so.
    const Result closed = sh("exec \"$0\" --bode - --lang en <&-");
    // <&- closes standard input before the tool starts. That counts as a take that cannot be read,
    // so the status is 1.
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.output, "lissajous-snapshot: stdin: not open\n");
    // The Bode PDF is dated as a figure's is, and refuses a date that is none.
    const std::string pdf = d.path + "/b.pdf";
    const Result undated = sh("SOURCE_DATE_EPOCH=abc \"$0\" --bode \"$1\" -o \"$2\"", {t.sweep, pdf});
    EXPECT_EQ(undated.status, 2) << undated.output;
    // Opening it for reading fails only if the refused run has not created it.
    EXPECT_FALSE(std::ifstream(pdf).good());
    ASSERT_EQ(sh("SOURCE_DATE_EPOCH=1700000000 \"$0\" --bode \"$1\" -o \"$2\"", {t.sweep, pdf}).status, 0);
    // 1700000000 seconds after the start of 1970 is 2023-11-14 22:13:20 UTC, so the date comes
    // from the variable and not from the clock.
    EXPECT_NE(run({"/usr/bin/pdfinfo", "-isodates", pdf}).output.find("CreationDate:    2023-11-14T22:13:20Z"), std::string::npos)
        << run({"/usr/bin/pdfinfo", "-isodates", pdf}).output;
}

}  // namespace
