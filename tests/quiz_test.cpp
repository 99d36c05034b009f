// lissajous-snapshot --plate --quiz as a teacher uses it: every place one
// cell's icon, each cell once, numbered in reading order, the key naming
// each number's state; the same seed the same bytes; the key on a PDF's
// second page or on stdout; and what does not go with it refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "child.h"
#include "snapshot_run.h"
#include "viewer.h"

namespace {

using Cell = std::tuple<int, int, int>;  // a, b, phase

// "7: 2:3, 90°" into its number and state; false if the line is not one.
bool parse_key(const std::string &line, int *n, Cell *c) {
    int a = 0, b = 0, p = 0, used = 0;
    if (std::sscanf(line.c_str(), "%d: %d:%d, %d%n", n, &a, &b, &p, &used) != 4) return false;
    *c = Cell{a, b, p};
    return line.substr(static_cast<std::size_t>(used)) == "\u00b0";
}

// Every top-left corner at which the sheet holds the icon.
std::vector<std::pair<int, int>> found(const std::vector<std::uint8_t> &sheet, int w, int h, const std::vector<std::uint8_t> &icon) {
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y + kIconSide <= h; ++y)
        for (int x = 0; x + kIconSide <= w; ++x) {
            bool same = true;
            for (int k = 0; same && k < kIconSide; ++k)
                same = !std::memcmp(&icon[static_cast<std::size_t>(k) * kIconSide],
                                    &sheet[static_cast<std::size_t>(y + k) * w + x], kIconSide);
            if (same) at.emplace_back(y, x);
        }
    return at;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Quiz, EachPlaceOneCellsIconNumberedInOrderAndTheKeyNamesIt) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> ratios;
        std::vector<int> phases;
    } cases[] = {
        {{}, {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 5}}, {0, 45, 90, 135, 180}},
        {{"--ratios", "3:2,1:1", "--phases", "90,0,7", "--seed", "4294967295", "--paper"}, {{3, 2}, {1, 1}}, {90, 0, 7}},
    };
    for (const auto &c : cases) {
        const bool paper = std::find(c.args.begin(), c.args.end(), "--paper") != c.args.end();
        std::vector<std::string> args{"--plate", "--quiz", "-o", dir.path + "/q.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = snapshot(args);
        ASSERT_EQ(r.status, 0) << r.output;
        // The key: a line a number, 1 to N in turn, each cell of the plate once.
        std::set<Cell> want, named;
        for (const auto &[a, b] : c.ratios)
            for (int p : c.phases) want.insert(Cell{a, b, p});
        const std::vector<std::string> key = lines_of(r.output);
        ASSERT_EQ(key.size(), want.size()) << r.output;
        std::vector<Cell> by_number;
        for (std::size_t k = 0; k < key.size(); ++k) {
            int n = 0;
            Cell cell;
            ASSERT_TRUE(parse_key(key[k], &n, &cell)) << key[k];
            EXPECT_EQ(n, static_cast<int>(k) + 1) << key[k];
            named.insert(cell);
            by_number.push_back(cell);
        }
        EXPECT_TRUE(named == want) << r.output;
        // Each number's icon found once on the sheet, and the places in
        // reading order (top to bottom, then left to right) are the numbers'.
        const std::string png = read_file(dir.path + "/q.png");
        const auto [w, h] = png_size(png);
        const std::vector<std::uint8_t> sheet = decode(png, w, h);
        ASSERT_FALSE(sheet.empty());
        std::vector<std::pair<int, int>> places;
        for (const Cell &cell : by_number) {
            std::vector<std::string> one{"--icon", "-a", std::to_string(std::get<0>(cell)), "-b", std::to_string(std::get<1>(cell)),
                                         "-p", std::to_string(std::get<2>(cell))};
            if (paper) one.push_back("--paper");
            const std::vector<std::uint8_t> icon = decode(snapshot(one).output, kIconSide, kIconSide);
            const std::vector<std::pair<int, int>> at = found(sheet, w, h, icon);
            ASSERT_EQ(at.size(), 1u) << key[places.size()];
            places.push_back(at[0]);
        }
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << "the numbers are not in reading order";
        // The rows' places line up: as many in each row as there are phases.
        std::set<int> rows;
        for (const auto &p : places) rows.insert(p.first);
        EXPECT_EQ(rows.size(), c.ratios.size());
    }
}

TEST(Quiz, NumbersAndNoLabelsInTheVectors) {
    Folder dir;
    const std::string svg = dir.path + "/q.svg";
    const Result r = snapshot({"--plate", "--quiz", "--ratios", "1:1,3:2", "--phases", "0,90", "-o", svg});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string doc = read_file(svg);
    std::vector<std::string> labels;
    for (std::size_t at = 0; (at = doc.find("class=\"label\"", at)) != std::string::npos; ++at) {
        const std::size_t from = doc.find('>', at) + 1;
        labels.push_back(doc.substr(from, doc.find('<', from) - from));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4"}));
    for (const char *answer : {"1:1", "3:2", "90°"}) EXPECT_EQ(doc.find(answer), std::string::npos) << answer;
    EXPECT_EQ(lines_of(r.output).size(), 4u);
}

TEST(Quiz, ThePdfsSecondPageIsTheKeyAndTheSeedGivesTheBytes) {
    Folder dir;
    const std::string one = dir.path + "/one.pdf", again = dir.path + "/again.pdf", other = dir.path + "/other.pdf";
    const std::string png = dir.path + "/q.png";
    ASSERT_EQ(snapshot({"--plate", "--quiz", "-o", one}).status, 0);
    ASSERT_EQ(snapshot({"--plate", "--quiz", "--seed", "1", "-o", again}).status, 0);
    ASSERT_EQ(snapshot({"--plate", "--quiz", "--seed", "2", "--lang", "en", "-o", other}).status, 0);
    EXPECT_EQ(read_file(one), read_file(again)) << "seed 1 is the default, and a file is the same bytes twice";
    EXPECT_EQ(snapshot({"--plate", "--quiz", "--format", "pdf"}).output, read_file(one)) << "to a pipe, the same bytes";
    EXPECT_NE(run({"/usr/bin/pdfinfo", one}).output.find("Pages:           2\n"), std::string::npos);
    // Page 2 holds every line of the key that stdout gives for a PNG, with the interval's name.
    const Result keyed = snapshot({"--plate", "--quiz", "-o", png});
    const std::string page2 = run({"/usr/bin/pdftotext", "-f", "2", "-l", "2", one, "-"}).output;
    EXPECT_EQ(page2.rfind("Klucz odpowiedzi", 0), 0u) << page2;
    for (const std::string &line : lines_of(keyed.output)) EXPECT_NE(page2.find(line + "; "), std::string::npos) << line;
    EXPECT_NE(page2.find("3:2 kwinta"), std::string::npos);
    const std::string page1 = run({"/usr/bin/pdftotext", "-f", "1", "-l", "1", one, "-"}).output;
    EXPECT_EQ(page1.find(':'), page1.find("Krzywe Lissajous:")) << "a ratio on the sheet itself: " << page1;
    // Another seed, another order, and the key in English.
    const std::string english = run({"/usr/bin/pdftotext", "-f", "2", "-l", "2", other, "-"}).output;
    EXPECT_EQ(english.rfind("Answer key", 0), 0u) << english;
    EXPECT_NE(english.find("perfect fifth"), std::string::npos);
    const Result seed2 = snapshot({"--plate", "--quiz", "--seed", "2", "-o", png});
    EXPECT_NE(seed2.output, keyed.output);
    EXPECT_EQ(snapshot({"--plate", "--quiz", "--seed", "2", "-o", png}).output, seed2.output);
}

TEST(Quiz, WhatDoesNotGoWithItIsRefused) {
    Folder dir;
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--quiz", "-o", dir.path + "/q.png"}, "--quiz pasuje do --plate"},
        {{"--plate", "--seed", "3", "-o", dir.path + "/q.png"}, "--seed pasuje do --quiz"},
        {{"--plate", "--quiz", "--seed", "0", "-o", dir.path + "/q.png"}, "--seed przyjmuje od 1 do 4294967295, nie 0"},
        {{"--plate", "--quiz", "--seed", "4294967296", "-o", dir.path + "/q.png", "--lang", "en"}, "--seed must be from 1"},
        {{"--plate", "--quiz", "--format", "svg"}, "klucz quizu idzie na standardowe wyjście"},
        {{"--plate", "--quiz", "-o", "-", "--lang", "en"}, "the quiz's key goes to stdout"},
        {{"--plate", "--quiz", "-o", dir.path + "/q.wav"}, "nie pasuje do WAV"},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 2) << shown << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << ": " << r.output;
    }
    EXPECT_TRUE(dir.files().empty());
    // A key that cannot be printed leaves no sheet without it.
    const Result full = run({"/bin/sh", "-c", "exec \"$0\" --plate --quiz --lang en -o \"$1\" > /dev/full", SNAPSHOT_BIN,
                             dir.path + "/q.png"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "lissajous-snapshot: write error: No space left on device\n");
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
