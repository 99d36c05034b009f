// worksheet_test.cpp - --a4 as a teacher uses it: an A4 page, read back by
// poppler and librsvg, its drawing within margins of 20 mm, the caption
// under the curve and no help lines, ruled lines down to the margin, the plate under its title, in both
// languages; refused for what is not a page.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "child.h"
#include "snapshot_run.h"

namespace {

// The box of a PNG's pixels that are not white, as (left, top, right, bottom), and its size.
struct Ink {
    int left, top, right, bottom, w, h;
};
Ink ink_of(const std::string &png_bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Ink k{1 << 30, 1 << 30, -1, -1, 0, 0};
    if (!png_image_begin_read_from_memory(&img, png_bytes.data(), png_bytes.size())) return k;
    img.format = PNG_FORMAT_GA;  // a renderer's edge pixels may be partly transparent: not ink
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return k;
    k.w = static_cast<int>(img.width), k.h = static_cast<int>(img.height);
    for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x)
            if (const std::size_t at = 2 * (static_cast<std::size_t>(y) * k.w + x); px[at + 1] > 128 && px[at] < 250)
                k.left = std::min(k.left, x), k.top = std::min(k.top, y), k.right = std::max(k.right, x), k.bottom = std::max(k.bottom, y);
    return k;
}

// At 72 dpi a pixel is a point: 20 mm is 56.7.
void expect_within_margins(const Ink &k, const std::string &what) {
    EXPECT_TRUE(k.w == 595 || k.w == 596) << what << ": " << k.w;
    EXPECT_TRUE(k.h == 841 || k.h == 842) << what << ": " << k.h;
    EXPECT_GE(k.left, 56) << what;
    EXPECT_GE(k.top, 56) << what;
    EXPECT_LE(k.right, 595 - 56) << what;
    EXPECT_LE(k.bottom, 842 - 56) << what;
}

TEST(Worksheet, AFigureOnAnA4Page) {
    Folder dir;
    for (const auto &[lang, caption] : {std::pair{"pl", "a = 3, b = 2, \u03c6 = 45\u00b0; 3:2 kwinta"},
                                        std::pair{"en", "a = 3, b = 2, \u03c6 = 45\u00b0; 3:2 perfect fifth"}}) {
        const std::string pdf = dir.path + "/f-" + lang + ".pdf", svg = dir.path + "/f-" + lang + ".svg";
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "45", "--a4", "--lang", lang, "-o", pdf}).status, 0);
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "45", "--a4", "--paper", "--lang", lang, "-o", svg}).status, 0);
        EXPECT_NE(run({"/usr/bin/pdfinfo", pdf}).output.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos);
        const std::string text = run({"/usr/bin/pdftotext", pdf, "-"}).output;
        EXPECT_NE(text.find(caption), std::string::npos) << text;
        for (const char *help : {"Strza", "ESC", "fi_st = 45\n"}) EXPECT_EQ(text.find(help), std::string::npos) << help;
        ASSERT_EQ(run({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", pdf, dir.path + "/p"}).status, 0);
        const Ink page = ink_of(read_file(dir.path + "/p.png"));
        expect_within_margins(page, std::string("the PDF in ") + lang);
        // Ruled lines under the caption take the page down to its bottom margin, within 2 cm.
        EXPECT_GE(page.bottom, 842 - 57 - 57) << lang;
        const std::string s = read_file(svg);
        EXPECT_NE(s.find("width=\"210mm\" height=\"297mm\""), std::string::npos);
        EXPECT_NE(s.find(std::string(">") + caption + "<"), std::string::npos);
        EXPECT_EQ(s.find("Strza"), std::string::npos);
        ASSERT_EQ(run({"/usr/bin/rsvg-convert", "-d", "72", "-p", "72", svg, "-o", dir.path + "/s.png"}).status, 0);
        const Ink drawn = ink_of(read_file(dir.path + "/s.png"));
        expect_within_margins(drawn, std::string("the SVG in ") + lang);
        EXPECT_GE(drawn.bottom, 842 - 57 - 57) << lang;
    }
}

// A worksheet that asks: a line for the answer, and the answer nowhere in the file.
TEST(Worksheet, ABlankOneAsks) {
    Folder dir;
    for (const auto &[lang, line] : {std::pair{"pl", "Odpowiedź: a = ______, b = ______, \u03c6 = ______\u00b0"},
                                     std::pair{"en", "Answer: a = ______, b = ______, \u03c6 = ______\u00b0"}}) {
        const std::string pdf = dir.path + "/ask.pdf", svg = dir.path + "/ask.svg";
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "45", "--a4", "--blank", "--paper", "--lang", lang, "-o", pdf}).status, 0);
        ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "-p", "45", "--a4", "--blank", "--lang", lang, "-o", svg}).status, 0);
        const std::string text = run({"/usr/bin/pdftotext", pdf, "-"}).output + run({"/usr/bin/pdfinfo", pdf}).output + read_file(svg);
        EXPECT_NE(text.find(line), std::string::npos) << lang;
        for (const char *answer : {"3:2", "= 3,", "45\u00b0;", "kwinta", "fifth", "fi_st"}) EXPECT_EQ(text.find(answer), std::string::npos) << answer;
        ASSERT_EQ(run({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", pdf, dir.path + "/p"}).status, 0);
        expect_within_margins(ink_of(read_file(dir.path + "/p.png")), std::string("the blank one in ") + lang);
    }
    for (const std::vector<std::string> &wrong : {std::vector<std::string>{"-a", "3", "--blank", "-o", dir.path + "/x.pdf"},
                                                  std::vector<std::string>{"--plate", "--a4", "--blank", "-o", dir.path + "/x.pdf"}}) {
        const Result r = snapshot(wrong);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("--blank pasuje do karty pracy z jedną figurą"), std::string::npos) << r.output;
    }
}

TEST(Worksheet, ThePlateUnderItsTitle) {
    Folder dir;
    for (const auto &[lang, title] : {std::pair{"pl", "Krzywe Lissajous: stosunek a : b i faza"},
                                      std::pair{"en", "Lissajous figures: the ratio a : b and the phase"}}) {
        const std::string pdf = dir.path + "/plate-" + lang + ".pdf";
        ASSERT_EQ(snapshot({"--plate", "--a4", "--lang", lang, "-o", pdf}).status, 0);
        EXPECT_NE(run({"/usr/bin/pdftotext", pdf, "-"}).output.find(title), std::string::npos) << lang;
        ASSERT_EQ(run({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", pdf, dir.path + "/p"}).status, 0);
        expect_within_margins(ink_of(read_file(dir.path + "/p.png")), std::string("the plate in ") + lang);
    }
}

// A quiz on a worksheet: the pupil's name line over the sheet, the key on
// a second A4 page, both within the margins.
TEST(Worksheet, AQuizWithANameLine) {
    Folder dir;
    for (const auto &[lang, name] : {std::pair{"pl", "Imię i nazwisko:"}, std::pair{"en", "Name:"}}) {
        const std::string pdf = dir.path + "/quiz-" + lang + ".pdf", svg = dir.path + "/quiz-" + lang + ".svg";
        ASSERT_EQ(snapshot({"--plate", "--quiz", "--a4", "--paper", "--lang", lang, "-o", pdf}).status, 0);
        const std::string info = run({"/usr/bin/pdfinfo", pdf}).output;
        EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
        EXPECT_NE(run({"/usr/bin/pdftotext", "-l", "1", pdf, "-"}).output.find(name), std::string::npos) << lang;
        for (const char *page : {"1", "2"}) {
            ASSERT_EQ(run({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", "-f", page, "-l", page, pdf, dir.path + "/p"}).status, 0);
            const Ink ink = ink_of(read_file(dir.path + "/p.png"));
            expect_within_margins(ink, std::string("page ") + page + " in " + lang);
            // The sheet fills its page down to the bottom margin, within 2 cm.
            if (std::string(page) == "1") {
                EXPECT_GE(ink.bottom, 842 - 57 - 57) << lang;
            }
        }
        // Numbers a pupil reads from a desk: each one's box 5.5 mm (15.6 pt)
        // high or more, its digits about 4 mm; as many as there are cells.
        const std::string boxes = run({"/usr/bin/pdftotext", "-bbox", "-l", "1", pdf, "-"}).output;
        const std::regex word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([0-9]+)</word>");
        int numbers = 0;
        for (auto m = std::sregex_iterator(boxes.begin(), boxes.end(), word); m != std::sregex_iterator(); ++m, ++numbers)
            EXPECT_GE(std::stod((*m)[2]) - std::stod((*m)[1]), 15.6) << (*m)[3];
        EXPECT_EQ(numbers, 21) << boxes;
        const Result made = snapshot({"--plate", "--quiz", "--a4", "--lang", lang, "-o", svg});
        ASSERT_EQ(made.status, 0) << made.output;
        EXPECT_NE(read_file(svg).find(std::string(">") + name + "<"), std::string::npos) << lang;
        // Each cell framed.
        const std::string doc = read_file(svg);
        int frames = 0;
        for (std::size_t at = 0; (at = doc.find("class=\"frame\"", at)) != std::string::npos; ++at) ++frames;
        EXPECT_EQ(frames, 21);
        ASSERT_EQ(run({"/usr/bin/rsvg-convert", "-d", "72", "-p", "72", svg, "-o", dir.path + "/s.png"}).status, 0);
        const Ink drawn = ink_of(read_file(dir.path + "/s.png"));
        expect_within_margins(drawn, std::string("the SVG in ") + lang);
        EXPECT_GE(drawn.bottom, 842 - 57 - 57) << lang;
    }
}

TEST(Worksheet, OnlyAPageTakesIt) {
    Folder dir;
    for (const char *name : {"f.png", "f.gif", "f.wav", "f.mp4"}) {
        std::vector<std::string> args{"--a4", "-o", dir.path + "/" + name};
        if (std::string(name) == "f.mp4") args.push_back("--animate");
        const Result r = snapshot(args);
        EXPECT_EQ(r.status, 2) << name << ": " << r.output;
        EXPECT_NE(r.output.find("--a4 nie pasuje do"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
