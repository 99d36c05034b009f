// lissajous-snapshot --plate as a user runs it: each cell its state's icon
// in its row and column, the vectors one curve a cell with the labels as
// text, and bad lists refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "bgi/font.h"
#include "snapshot_run.h"
#include "viewer/viewer.h"

namespace {

// The 321x321 squares of a plate that are icons, left to right in rows
// from the top: found as the squares that equal one of the icons asked for.
// Each cell must be exactly its state's --icon, in its row and column.
TEST(Plate, EachCellIsItsStatesIcon) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> ratios;
        std::vector<int> phases;
    } cases[] = {
        {{}, {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 5}}, {0, 45, 90, 135, 180}},
        {{"--ratios", "3:2,1:1", "--phases", "90,0,7", "--paper"}, {{3, 2}, {1, 1}}, {90, 0, 7}},
        {{"--ratios", "10:1,1:10", "--phases", "0,360"}, {{10, 1}, {1, 10}}, {0, 360}},
    };
    for (const auto &c : cases) {
        const bool paper = std::find(c.args.begin(), c.args.end(), "--paper") != c.args.end();
        std::vector<std::string> args{"--plate", "-o", dir.path + "/plate.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = snapshot(args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        const std::string png = read_file(dir.path + "/plate.png");
        const auto [w, h] = png_size(png);
        const std::vector<std::uint8_t> px = decode(png, w, h);
        ASSERT_FALSE(px.empty());
        // The cells' corners: where each row's and column's icon is found.
        std::vector<int> cell_x, cell_y;
        for (std::size_t row = 0; row < c.ratios.size(); ++row)
            for (std::size_t col = 0; col < c.phases.size(); ++col) {
                std::vector<std::string> one{"--icon", "-a", std::to_string(c.ratios[row].first), "-b",
                                             std::to_string(c.ratios[row].second), "-p", std::to_string(c.phases[col])};
                if (paper) one.push_back("--paper");
                const std::vector<std::uint8_t> icon = decode(snapshot(one).output, kIconSide, kIconSide);
                ASSERT_FALSE(icon.empty());
                // Its place: in its row's and column's line where those are
                // known, otherwise below and right of the cells before it.
                const bool row_known = cell_y.size() > row, col_known = cell_x.size() > col;
                const int y_from = row_known ? cell_y[row] : row ? cell_y[row - 1] + kIconSide : 0;
                const int y_to = row_known ? cell_y[row] : h - kIconSide;
                const int x_from = col_known ? cell_x[col] : col ? cell_x[col - 1] + kIconSide : 0;
                const int x_to = col_known ? cell_x[col] : w - kIconSide;
                bool found = false;
                for (int y = y_from; !found && y <= y_to; ++y)
                    for (int x = x_from; !found && x <= x_to; ++x) {
                        bool same = true;
                        for (int k = 0; same && k < kIconSide; ++k)
                            same = std::equal(icon.begin() + k * kIconSide, icon.begin() + (k + 1) * kIconSide,
                                              px.begin() + static_cast<long>(y + k) * w + x);
                        if (!same) continue;
                        found = true;
                        if (!row_known) cell_y.push_back(y);
                        if (!col_known) cell_x.push_back(x);
                    }
                ASSERT_TRUE(found) << "no cell is the icon of " << c.ratios[row].first << ":" << c.ratios[row].second << " at "
                                   << c.phases[col] << " degrees, in row " << row << ", column " << col;
            }
        // The labels, in the program's glyphs at twice their size: a row's to
        // the left of its cells, a column's above them; nothing else lit there.
        auto label_of = [&](int x0, int y0, int x1, int y1) {
            // The lit pixels' box, then each 16x16 cell read back as a glyph.
            int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
            const int ground = paper ? 15 : 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (px[static_cast<std::size_t>(y) * w + x] != ground)
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            // The cells' top: whichever makes every cell exactly a glyph, at 2x.
            auto lit = [&](int x, int y) {
                return x >= x0 && x < x1 && y >= y0 && y < y1 && px[static_cast<std::size_t>(y) * w + x] != ground;
            };
            for (int cell_top = top - 14; cell_top <= top; ++cell_top) {
                if (bottom >= cell_top + 16) continue;
                std::string text;
                for (int cx = left; cx <= right && text.find('?') == std::string::npos; cx += 16) {
                    char found_char = '?';
                    for (int ch = 0x21; ch < 256 && found_char == '?'; ++ch) {
                        if (!bgi::has_glyph(static_cast<unsigned char>(ch))) continue;
                        const std::uint8_t *g = bgi::glyph(static_cast<unsigned char>(ch));
                        // A glyph's leftmost column may be blank: its cell starts up to 14 pixels before.
                        for (int shift = 0; shift <= 14 && found_char == '?'; shift += 2) {
                            bool same = true;
                            for (int y = 0; same && y < 16; ++y)
                                for (int x = 0; same && x < 16; ++x)
                                    same = lit(cx - shift + x, cell_top + y) == ((g[y / 2] & (0x80 >> (x / 2))) != 0);
                            if (same) found_char = static_cast<char>(ch), cx -= shift;
                        }
                    }
                    text += found_char;
                }
                if (!text.empty() && text.find('?') == std::string::npos) return text;
            }
            return std::string("?");
        };
        for (std::size_t row = 0; row < c.ratios.size(); ++row)
            EXPECT_EQ(label_of(0, cell_y[row], cell_x[0], cell_y[row] + kIconSide),
                      std::to_string(c.ratios[row].first) + ":" + std::to_string(c.ratios[row].second));
        for (std::size_t col = 0; col < c.phases.size(); ++col)
            EXPECT_EQ(label_of(cell_x[col], 0, cell_x[col] + kIconSide, cell_y[0]), std::to_string(c.phases[col]) + "\xb0");
    }
}

// As vectors: one curve a cell, as the single figure has it, and the labels as text.
TEST(Plate, VectorsHaveOneCurveACellAndTheLabelsAsText) {
    Folder dir;
    for (const char *ext : {"svg", "pdf"}) {
        const std::string out = dir.path + "/plate." + ext;
        ASSERT_EQ(snapshot({"--plate", "--ratios", "1:1,3:2,2:5", "--phases", "0,90", "-o", out}).status, 0) << ext;
        std::string svg = read_file(out);
        if (std::string(ext) == "pdf") {
            EXPECT_EQ(svg.rfind("%PDF", 0), 0u);
            const Result text = run({"/usr/bin/pdftotext", out, "-"});
            for (const char *label : {"1:1", "3:2", "2:5", "0°", "90°"})
                EXPECT_NE(text.output.find(label), std::string::npos) << label << " not in the PDF's text: " << text.output;
            ASSERT_EQ(run({"/usr/bin/pdftocairo", "-svg", out, dir.path + "/back.svg"}).status, 0);
            svg = read_file(dir.path + "/back.svg");
        } else {
            for (const char *label : {">1:1<", ">3:2<", ">2:5<", ">0°<", ">90°<"})
                EXPECT_NE(svg.find(label), std::string::npos) << label;
            // Each curve is the single icon's, point for point.
            auto curves_of = [](const std::string &doc, const std::string &mark) {
                std::vector<std::string> d;
                for (std::size_t at = 0; (at = doc.find(mark, at)) != std::string::npos; ++at) {
                    const std::size_t from = doc.find(" d=\"", at) + 4;
                    d.push_back(doc.substr(from, doc.find('"', from) - from));
                }
                return d;
            };
            std::vector<std::string> want;
            for (const char *state : {"1,1,0", "1,1,90", "3,2,0", "3,2,90", "2,5,0", "2,5,90"}) {
                ASSERT_EQ(snapshot({"--icon", "--from", state, "-o", dir.path + "/one.svg"}).status, 0);
                const std::vector<std::string> one = curves_of(read_file(dir.path + "/one.svg"), "id=\"curve\"");
                ASSERT_EQ(one.size(), 1u);
                want.push_back(one[0]);
            }
            std::vector<std::string> got = curves_of(svg, "class=\"curve\"");
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            EXPECT_TRUE(got == want) << "the cells' curves are not the icons' own";
        }
        std::size_t curves = 0;
        for (std::size_t at = 0; (at = svg.find(std::string(ext) == "svg" ? "class=\"curve\"" : "stroke-linejoin:round", at)) !=
                                 std::string::npos;
             ++at)
            ++curves;
        EXPECT_EQ(curves, 6u) << ext;
    }
}

TEST(Plate, BadListsGetOneLineStatusTwoAndNoFile) {
    Folder dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--plate", "--ratios", "0:1"}, {"--plate", "--ratios", "11:1"}, {"--plate", "--ratios", "1:11"},
        {"--plate", "--ratios", "3-2"}, {"--plate", "--ratios", "1:1,"}, {"--plate", "--ratios", ""},
        {"--plate", "--ratios", "1:1:1"}, {"--plate", "--phases", "361"}, {"--plate", "--phases", "x"},
        {"--plate", "--phases", "-1"}, {"--plate", "--phases", "0,,90"}, {"--plate", "-a", "3"},
        {"--plate", "-b", "3"}, {"--plate", "-p", "3"}, {"--plate", "--keys"}, {"--plate", "--animate"},
        {"--plate", "--icon"}, {"--plate", "--from", "3,2,0"}, {"--ratios", "1:1"}, {"--phases", "0"},
        {"--plate", "--format", "gif"}, {"--plate", "--format", "wav"},
    };
    for (std::vector<std::string> args : cases) {
        args.insert(args.end(), {"-o", dir.path + "/plate.png"});
        const Result r = snapshot(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args) << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(dir.files(), std::vector<std::string>{}) << ::testing::PrintToString(args);
    }
}

}  // namespace
