// The snapshot tool's SVG and PDF, drawn as a reader would draw them:
// librsvg (rsvg-convert) and poppler (pdftoppm) at the frame's size put ink
// on the exact PNG's pixels and nowhere else, the curve stays smooth when
// drawn larger, and the documents carry the state and the same bytes.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "child.h"
#include "gif_read.h"
#include "bgi/headless/headless.h"
#include "viewer_run.h"

namespace {

// With this process's environment but its SOURCE_DATE_EPOCH (make sets one),
// and more.
Result run(const std::vector<std::string> &argv, const std::vector<std::string> &more_env) {
    std::vector<std::string> env;
    for (const std::string &v : this_env())
        if (v.rfind("SOURCE_DATE_EPOCH=", 0) != 0) env.push_back(v);
    env.insert(env.end(), more_env.begin(), more_env.end());
    return ::run(argv, "/dev/null", env, milliseconds(60000));
}
Result run(const std::vector<std::string> &argv) { return run(argv, {}); }

struct Rgb {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // 3 bytes a pixel
    unsigned at(int x, int y) const {
        const unsigned char *p = &px[3 * (static_cast<std::size_t>(y) * w + x)];
        return p[0] << 16 | p[1] << 8 | p[2];
    }
};

Rgb read_png(const std::string &path) {
    Rgb r;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return r;
    img.format = PNG_FORMAT_RGB;
    r.px.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, r.px.data(), 0, nullptr)) return Rgb{};
    r.w = static_cast<int>(img.width), r.h = static_cast<int>(img.height);
    return r;
}

// The document drawn at w x h by librsvg or poppler.
Rgb drawn(const std::string &doc, int w, int h) {
    const std::string png = doc + ".png";
    Result r;
    if (doc.size() > 4 && doc.substr(doc.size() - 4) == ".svg")
        r = run({"/usr/bin/rsvg-convert", "-w", std::to_string(w), "-h", std::to_string(h), "-o", png, doc});
    else
        r = run({"/usr/bin/pdftoppm", "-png", "-singlefile", "-scale-to-x", std::to_string(w), "-scale-to-y",
                 std::to_string(h), doc, png.substr(0, png.size() - 4)});
    EXPECT_EQ(r.status, 0) << r.output;
    return read_png(png);
}

// Ink: a colour away from the ground's.
bool ink(unsigned rgb, unsigned ground) {
    int most = 0;
    for (int s = 0; s < 24; s += 8) most = std::max(most, std::abs(static_cast<int>((rgb >> s & 255) - (ground >> s & 255))));
    return most > 40;
}

bool near(const Rgb &img, int x, int y, unsigned ground) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < img.w && v < img.h && ink(img.at(u, v), ground)) return true;
        }
    return false;
}

const char *const kFormats[] = {"svg", "pdf"};

TEST(Vector, InkOnTheFramesPixelsAndNowhereElse) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        int w, h;
        unsigned ground;
    } cases[] = {
        {{}, 640, 480, 0x000000},
        {{"-a", "3", "-b", "2", "-p", "90"}, 640, 480, 0x000000},
        {{"-a", "10", "-b", "9", "-p", "360"}, 640, 480, 0x000000},
        {{"-a", "1", "-b", "1", "-p", "45", "--icon"}, 321, 321, 0x000000},
        {{"-a", "3", "-b", "2", "-p", "90", "--paper"}, 640, 480, 0xFFFFFF},
    };
    for (const char *format : kFormats)
        for (const auto &c : cases) {
            const std::string shown = std::string(format) + " " + ::testing::PrintToString(c.args);
            std::vector<std::string> args = {SNAPSHOT_BIN};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::vector<std::string> png = args, doc = args;
            png.insert(png.end(), {"-o", dir.path + "/exact.png"});
            doc.insert(doc.end(), {"-o", dir.path + "/frame." + format});
            ASSERT_EQ(run(png).status, 0) << shown;
            const Result made = run(doc);
            ASSERT_EQ(made.status, 0) << shown << ": " << made.output;
            EXPECT_EQ(made.output, "") << shown;
            const Rgb exact = read_png(dir.path + "/exact.png");
            const Rgb vec = drawn(dir.path + "/frame." + format, c.w, c.h);
            ASSERT_EQ(exact.w, c.w) << shown;
            ASSERT_EQ(vec.w, c.w) << shown;
            ASSERT_EQ(vec.h, c.h) << shown;
            int missing = 0, stray = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    if (ink(exact.at(x, y), c.ground) && !near(vec, x, y, c.ground)) ++missing;
                    if (ink(vec.at(x, y), c.ground) && !near(exact, x, y, c.ground)) ++stray;
                }
            EXPECT_EQ(missing, 0) << shown << ": pixels of the frame with no ink near them";
            EXPECT_EQ(stray, 0) << shown << ": ink where the frame has none";
            if (c.w != 640) continue;
            // The axes' grey, a tick's gap and the texts' colours where the
            // frame has them.
            const bool paper = c.ground == 0xFFFFFF;
            EXPECT_EQ(vec.at(110, 240), 0x606060u) << shown;
            EXPECT_EQ(vec.at(320, 470), 0x606060u) << shown;
            EXPECT_EQ(vec.at(100, 240), c.ground) << shown << ": the tick at x = -11";
            EXPECT_EQ(exact.at(100, 240), c.ground) << shown;
            // Each set pixel of the first glyph of the panel ("a") and of
            // the help ("E") in exactly the text's colour.
            for (const auto &[left, top, colour] : {std::tuple{10, 10, 0xC0FFFFu}, {5, 465, 0xFFFF00u}}) {
                int set = 0;
                for (int y = top; y < top + 8; ++y)
                    for (int x = left; x < left + 8; ++x) {
                        if (!ink(exact.at(x, y), c.ground)) continue;
                        ++set;
                        EXPECT_EQ(exact.at(x, y), paper ? 0u : colour) << shown;
                        EXPECT_EQ(vec.at(x, y), exact.at(x, y)) << shown << " at " << x << "," << y;
                    }
                EXPECT_GT(set, 8) << shown;
            }
        }
}

TEST(Vector, DrawnFourTimesLargerTheCurveStaysSmooth) {
    Folder dir;
    // Of the 4x4 blocks with ink in the curve's square, the share that is
    // not one colour throughout: none for pixels scaled up, most for a line.
    auto uneven = [](const Rgb &img) {
        int inked = 0, mixed = 0;
        for (int by = 80 * 4; by < 400 * 4; by += 4)
            for (int bx = 160 * 4; bx < 480 * 4; bx += 4) {
                bool any = false, differ = false;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        any = any || ink(img.at(x, y), 0);
                        differ = differ || img.at(x, y) != img.at(bx, by);
                    }
                inked += any;
                mixed += any && differ;
            }
        return inked ? static_cast<double>(mixed) / inked : 0.0;
    };
    ASSERT_EQ(run({SNAPSHOT_BIN, "-a", "3", "-b", "2", "--scale", "4", "-o", dir.path + "/big.png"}).status, 0);
    const Rgb blocks = read_png(dir.path + "/big.png");
    ASSERT_EQ(blocks.w, 2560);
    EXPECT_EQ(uneven(blocks), 0.0) << "the measure";
    for (const char *format : kFormats) {
        const std::string doc = dir.path + "/frame." + format;
        ASSERT_EQ(run({SNAPSHOT_BIN, "-a", "3", "-b", "2", "-o", doc}).status, 0);
        const Rgb big = drawn(doc, 2560, 1920);
        ASSERT_EQ(big.w, 2560) << format;
        EXPECT_GT(uneven(big), 0.5) << format << ": the curve is drawn in blocks";
    }
}

// The curve's vertices as the viewer draws them, in pixels: where it moves
// to (before it takes the curve's colour), then every line's end.
std::vector<std::pair<int, int>> g_vertices;
std::pair<int, int> g_moved;
int g_colour = 0;

void record(const bgi::Call &call) {
    if (call.op == bgi::Op::Colour) g_colour = call.v[0];
    if (call.op == bgi::Op::Clear) g_vertices.clear();
    if (call.op == bgi::Op::Move) g_moved = {call.v[0], call.v[1]};
    if (call.op == bgi::Op::Line && g_colour == kCurveColour) {
        if (g_vertices.empty()) g_vertices.push_back(g_moved);
        g_vertices.emplace_back(call.v[0], call.v[1]);
    }
}

TEST(Vector, TheCurveIsTheViewersPointsUnrounded) {
    Folder dir;
    for (const State s : {kStart, State{3, 2, 90}, State{10, 10, 360}, State{7, 1, 13}}) {
        const std::string svg = dir.path + "/c.svg";
        ASSERT_EQ(run({SNAPSHOT_BIN, "--from", std::to_string(s.a) + "," + std::to_string(s.b) + "," + std::to_string(s.fi_st),
                       "-o", svg}).status, 0);
        const std::string text = read_file(svg);
        const std::size_t curve = text.find("id=\"curve\""), d = text.find(" d=\"M", curve);
        ASSERT_NE(d, std::string::npos) << text.substr(0, 400);
        std::vector<double> numbers;
        std::string path = text.substr(d + 5, text.find('"', d + 5) - (d + 5));
        for (char &c : path)
            if (c == 'L') c = ' ';
        std::istringstream in(path);
        for (double v; in >> v;) numbers.push_back(v);

        bgi::headless::set_trace(record);
        restart();
        bgi::headless::run(lissajous_main, bgi::headless::Keys::of(keys_reaching(s)));
        bgi::headless::set_trace(nullptr);
        restart();
        ASSERT_EQ(g_vertices.size(), 630u);
        ASSERT_EQ(numbers.size(), 2 * g_vertices.size());
        // Each point lies in its pixel (truncated to it), to the file's
        // three decimals.
        int off = 0;
        for (std::size_t i = 0; i < g_vertices.size(); ++i) {
            const double x = numbers[2 * i], y = numbers[2 * i + 1];
            const auto [px, py] = g_vertices[i];
            off += !(x > px - 5e-4 && x < px + 1 + 5e-4 && y > py - 5e-4 && y < py + 1 + 5e-4);
        }
        EXPECT_EQ(off, 0) << s.a << "," << s.b << "," << s.fi_st;
        // And not the pixels themselves: most points are between them.
        int whole = 0;
        for (double v : numbers) whole += v == std::floor(v);
        EXPECT_LT(whole, static_cast<int>(numbers.size()) / 10);
    }
}

TEST(Vector, TheStateInTheDocumentTheSameBytesAndSmall) {
    Folder dir;
    const std::string svg = dir.path + "/f.svg", pdf = dir.path + "/f.pdf";
    ASSERT_EQ(run({SNAPSHOT_BIN, "-a", "3", "-b", "2", "-p", "90", "-o", svg}).status, 0);
    const std::string text = read_file(svg);
    EXPECT_NE(text.find("<title>a = 3, b = 2, fi_st = 90</title>"), std::string::npos) << text.substr(0, 400);
    // The help lines, then the shape in words.
    EXPECT_NE(text.find("<desc xml:lang=\"pl\">Strza\u0142ki - zmiana a / b\nA / Z - zmiana fi_st\nESC - koniec pokazu\nKrzywa zamkni\u0119ta: dotyka bok\u00f3w po 3 razy, g\u00f3ry i do\u0142u po 2 razy, przecina si\u0119 7 razy; 3:2 kwinta.</desc>"),
              std::string::npos) << text.substr(0, 400);
    const Result svg_again = run({SNAPSHOT_BIN, "--format", "svg", "-a", "3", "-b", "2", "-p", "90", "-o", "-"});
    EXPECT_TRUE(svg_again.output == text) << "two runs gave different SVG";

    ASSERT_EQ(run({SNAPSHOT_BIN, "-a", "3", "-b", "2", "-p", "90", "-o", pdf}).status, 0);
    const Result info = run({"/usr/bin/pdfinfo", pdf});
    EXPECT_NE(info.output.find("Title:           a = 3, b = 2, fi_st = 90\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Subject:         Strza\u0142ki - zmiana a / b; A / Z - zmiana fi_st; ESC - koniec pokazu; Krzywa zamkni\u0119ta: dotyka bok\u00f3w po 3 razy, g\u00f3ry i do\u0142u po 2 razy, przecina si\u0119 7 razy; 3:2 kwinta.\n"),
              std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page size:       640 x 480 pts"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("CreationDate"), std::string::npos) << "a date with no SOURCE_DATE_EPOCH";
    const std::string bytes = read_file(pdf);
    const Result pdf_again = run({SNAPSHOT_BIN, "--format=pdf", "-a", "3", "-b", "2", "-p", "90"});
    EXPECT_TRUE(pdf_again.output == bytes) << "two runs gave different PDF";
    // The build's date, when it is given.
    const Result dated = run({SNAPSHOT_BIN, "-o", pdf}, {"SOURCE_DATE_EPOCH=1700000000"});
    ASSERT_EQ(dated.status, 0) << dated.output;
    EXPECT_NE(run({"/usr/bin/pdfinfo", pdf}, {"TZ=UTC"}).output.find("CreationDate:    Tue Nov 14 22:13:20 2023 UTC"),
              std::string::npos);
    const Result icon = run({SNAPSHOT_BIN, "--icon", "-o", pdf});
    ASSERT_EQ(icon.status, 0);
    EXPECT_NE(run({"/usr/bin/pdfinfo", pdf}).output.find("Page size:       321 x 321 pts"), std::string::npos);

    // At most 64 KB, whatever the state.
    for (const char *format : kFormats)
        for (const char *from : {"1,1,0", "10,10,360", "9,10,181", "10,7,359"}) {
            const Result r = run({SNAPSHOT_BIN, "--format", format, "--from", from, "--paper"});
            ASSERT_EQ(r.status, 0) << format << " " << from;
            EXPECT_LE(r.output.size(), 65536u) << format << " " << from;
        }
}

// On paper: the ground white, the curve and the texts black, grey kept.
std::uint8_t paper_index(std::uint8_t c) { return c == 0 ? 15 : c == kAxesColour ? kAxesColour : 0; }

TEST(Paper, EveryPixelOfThePngAndTheAnimationMapsExactly) {
    Folder dir;
    const std::vector<std::uint8_t> frame = headless_frame(keys_reaching(State{3, 2, 90}));
    ASSERT_EQ(run({SNAPSHOT_BIN, "-a", "3", "-b", "2", "-p", "90", "--paper", "-o", dir.path + "/p.png"}).status, 0);
    const Rgb png = read_png(dir.path + "/p.png");
    ASSERT_EQ(png.w, 640);
    int wrong = 0;
    for (int i = 0; i < 640 * 480; ++i) wrong += png.at(i % 640, i / 640) != bgi::kPalette[paper_index(frame[i])];
    EXPECT_EQ(wrong, 0);
    // An animation for slides: every frame on paper.
    ASSERT_EQ(run({SNAPSHOT_BIN, "--animate", "--paper", "--from", "3,2,0", "-p", "2", "-o", dir.path + "/p.gif"}).status, 0);
    std::vector<std::vector<std::uint8_t>> frames;
    const GifPlayback gif = play_gif(read_file(dir.path + "/p.gif"), [&](const std::vector<std::uint8_t> &px) { frames.push_back(px); });
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(frames.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        std::vector<std::uint8_t> want = headless_frame(keys_reaching(State{3, 2, p}));
        for (auto &v : want) v = paper_index(v);
        EXPECT_TRUE(frames[p] == want) << "frame " << p;
    }
}

// libsndfile and libcairo are opened only for their formats: a broken one
// fails that format with one line and no file, and no other format.
TEST(Vector, AFormatsLibraryThatCannotBeOpenedFailsOnlyThatFormat) {
    Folder dir;
    const std::string libs = dir.path + "/libs";
    ASSERT_EQ(run({"/bin/mkdir", libs}).status, 0);
    for (const char *lib : {"libsndfile.so.1", "libcairo.so.2"}) std::ofstream(libs + "/" + lib) << "not a library\n";
    const std::vector<std::string> broken = {"LD_LIBRARY_PATH=" + libs};
    for (const char *name : {"x.wav", "x.pdf"}) {
        const Result r = run({SNAPSHOT_BIN, "-o", dir.path + "/" + name}, broken);
        EXPECT_EQ(r.status, 1) << name << ": " << r.output;
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: nie da się zapisać ", 0), 0u) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_FALSE(std::ifstream(dir.path + "/" + name).good()) << name;
    }
    for (const char *name : {"x.png", "x.svg", "x.gif"})
        EXPECT_EQ(run({SNAPSHOT_BIN, "-o", dir.path + "/" + name}, broken).status, 0) << name;
}

// A libcairo that opens but whose dependency lacks a symbol it needs fails
// when it is opened, with one line that names it, not at its first call in
// the middle of the file; nothing is left in the folder.
TEST(Vector, ALibraryThatOpensButCannotBindFailsBeforeWriting) {
    Folder dir;
    const Result r = run({SNAPSHOT_BIN, "-o", dir.path + "/x.pdf"}, {std::string("LD_LIBRARY_PATH=") + STAND_IN_DIR});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("libcairo.so.2"), std::string::npos) << r.output;
    EXPECT_EQ(run({"/bin/sh", "-c", "ls -A " + dir.path + " | wc -l"}).output, "0\n") << "something was left";
}

// SOURCE_DATE_EPOCH that is not a time the PDF can carry: one line,
// status 2, no file.
TEST(Vector, AMalformedSourceDateIsRefused) {
    Folder dir;
    for (const char *date : {"99999999999999", "yesterday", "-1", "1.5", " 12", "253402300800"}) {
        const Result r = run({SNAPSHOT_BIN, "-o", dir.path + "/x.pdf"}, {std::string("SOURCE_DATE_EPOCH=") + date});
        EXPECT_EQ(r.status, 2) << date << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_NE(r.output.find("SOURCE_DATE_EPOCH"), std::string::npos) << r.output;
        EXPECT_EQ(run({"/bin/sh", "-c", "ls -A " + dir.path + " | wc -l"}).output, "0\n") << date;
    }
    EXPECT_EQ(run({SNAPSHOT_BIN, "-o", dir.path + "/x.pdf"}, {"SOURCE_DATE_EPOCH=253402300799"}).status, 0);
}

// WCAG's contrast ratio of two colours.
double contrast(unsigned one, unsigned two) {
    auto luminance = [](unsigned rgb) {
        double sum = 0;
        const double weight[3] = {0.0722, 0.7152, 0.2126};  // blue, green, red
        for (int i = 0; i < 3; ++i) {
            const double c = (rgb >> (8 * i) & 255) / 255.0;
            sum += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double a = luminance(one), b = luminance(two);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// On a projector and on paper, the curve, the axes and the texts stand out
// from their ground by at least WCAG's 3:1 for graphics and large text.
TEST(Contrast, TheFramesColoursAgainstTheirGround) {
    for (int colour : {kAxesColour, kPanelColour, kCurveColour}) {
        EXPECT_GE(contrast(bgi::kPalette[colour], bgi::kPalette[0]), 3.0) << "colour " << colour << " on black";
        EXPECT_GE(contrast(bgi::kPalette[paper_index(static_cast<std::uint8_t>(colour))], 0xFFFFFF), 3.0)
            << "colour " << colour << " on paper";
    }
}

TEST(Vector, BadRequestsGetOneLineStatusTwoAndNoFile) {
    Folder dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--animate", "-o", "x.svg"}, {"--animate", "--format", "pdf", "-o", "x"}, {"--scale", "2", "-o", "x.svg"},
        {"--scale=1", "-o", "x.pdf"}, {"--format", "eps", "-o", "x"}, {"-o", "x.eps"}, {"--paper", "-o", "x.wav"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {SNAPSHOT_BIN};
        for (const std::string &a : c) args.push_back(a.rfind("x", 0) == 0 ? dir.path + "/" + a : a);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(run({"/bin/sh", "-c", "ls -A " + dir.path + " | wc -l"}).output, "0\n") << ::testing::PrintToString(c);
    }
}

}  // namespace
