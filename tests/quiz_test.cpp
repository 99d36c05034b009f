// lissajous-snapshot --plate --quiz as a teacher uses it: every place one
// cell's icon, each cell once, numbered in reading order, the key naming
// each number's state; the same seed the same bytes; the key on a PDF's
// second page or on stdout; and what does not go with it refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "child.h"
#include "snapshot_run.h"
#include "viewer/viewer.h"

namespace {

using Cell = std::tuple<int, int, int>;  // a, b, phase

// A key's line: its number, a : b and every phase it names.
struct Answer {
    int n = 0, a = 0, b = 0;
    std::vector<int> phases;
};

// "7: 1:2, 0° = 90°; oktawa" into an Answer; false if the line is not one.
bool parse_key(const std::string &line, Answer *k) {
    int used = 0;
    if (std::sscanf(line.c_str(), "%d: %d:%d,%n", &k->n, &k->a, &k->b, &used) != 3) return false;
    std::string rest = line.substr(static_cast<std::size_t>(used));
    for (;;) {
        int p = 0, more = 0;
        if (std::sscanf(rest.c_str(), " %d%n", &p, &more) != 1 || rest.compare(static_cast<std::size_t>(more), 2, "\u00b0") != 0)
            return false;
        k->phases.push_back(p);
        rest = rest.substr(static_cast<std::size_t>(more) + 2);
        if (rest.rfind(" =", 0) != 0) break;
        rest = rest.substr(2);
    }
    return rest.empty() || rest.rfind("; ", 0) == 0;
}

// The curve x = sin(a t + p), y = sin(b t), densely.
std::vector<std::pair<double, double>> curve(int a, int b, int phase) {
    std::vector<std::pair<double, double>> c;
    for (int i = 0; i < 1440; ++i) {
        const double t = 2 * 3.141592653589793 * i / 1440;
        c.emplace_back(std::sin(a * t + phase * 3.141592653589793 / 180), std::sin(b * t));
    }
    return c;
}

// Whether two curves are one figure: every point of each near the other.
bool same_figure(const std::vector<std::pair<double, double>> &p, const std::vector<std::pair<double, double>> &q) {
    auto within = [](const auto &from, const auto &to) {
        for (const auto &[x, y] : from) {
            double near = 1e9;
            for (const auto &[u, v] : to) near = std::min(near, (x - u) * (x - u) + (y - v) * (y - v));
            if (near > 0.03 * 0.03) return false;
        }
        return true;
    };
    return within(p, q) && within(q, p);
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
        // The key: a line a number, 1 to N in turn; every cell of the plate
        // answered by one line, which names its phase; each line's phases one
        // figure, and no two lines the same figure (by the curves themselves).
        std::vector<Answer> key;
        for (const std::string &line : lines_of(r.output)) {
            Answer k;
            ASSERT_TRUE(parse_key(line, &k)) << line;
            EXPECT_EQ(k.n, static_cast<int>(key.size()) + 1) << line;
            for (int p : k.phases) EXPECT_TRUE(same_figure(curve(k.a, k.b, k.phases[0]), curve(k.a, k.b, p))) << line << ": " << p;
            key.push_back(k);
        }
        for (const auto &[a, b] : c.ratios)
            for (int p : c.phases) {
                int answered = 0;
                for (const Answer &k : key)
                    answered += k.a == a && k.b == b && std::find(k.phases.begin(), k.phases.end(), p) != k.phases.end();
                EXPECT_EQ(answered, 1) << a << ":" << b << ", " << p << "\n" << r.output;
            }
        for (std::size_t i = 0; i < key.size(); ++i)
            for (std::size_t j = i + 1; j < key.size(); ++j)
                if (key[i].a == key[j].a && key[i].b == key[j].b)
                    EXPECT_FALSE(same_figure(curve(key[i].a, key[i].b, key[i].phases[0]), curve(key[j].a, key[j].b, key[j].phases[0])))
                        << i + 1 << " and " << j + 1 << " draw one figure";
        // Each number's icon found once on the sheet (of its phases the plate
        // holds, one is drawn), and the places in reading order (top to
        // bottom, then left to right) are the numbers'.
        const std::string png = read_file(dir.path + "/q.png");
        const auto [w, h] = png_size(png);
        const std::vector<std::uint8_t> sheet = decode(png, w, h);
        ASSERT_FALSE(sheet.empty());
        std::vector<std::pair<int, int>> places;
        for (const Answer &k : key) {
            std::vector<std::pair<int, int>> at;
            for (int p : k.phases) {
                if (std::find(c.phases.begin(), c.phases.end(), p) == c.phases.end()) continue;
                std::vector<std::string> one{"--icon", "-a", std::to_string(k.a), "-b", std::to_string(k.b), "-p", std::to_string(p)};
                if (paper) one.push_back("--paper");
                const std::vector<std::pair<int, int>> here = found(sheet, w, h, decode(snapshot(one).output, kIconSide, kIconSide));
                at.insert(at.end(), here.begin(), here.end());
            }
            ASSERT_EQ(at.size(), 1u) << k.n;
            places.push_back(at[0]);
        }
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << "the numbers are not in reading order";
        // The rows' places line up: as many in each full row as there are phases.
        std::set<int> rows;
        for (const auto &p : places) rows.insert(p.first);
        EXPECT_EQ(rows.size(), (key.size() + c.phases.size() - 1) / c.phases.size());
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
    // 3:2 at 0° and 90° is one figure: three cells.
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3"}));
    for (const char *answer : {"1:1", "3:2", "90°"}) EXPECT_EQ(doc.find(answer), std::string::npos) << answer;
    EXPECT_EQ(lines_of(r.output).size(), 3u);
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
    for (const std::string &line : lines_of(keyed.output)) EXPECT_NE(page2.find(line), std::string::npos) << line;
    EXPECT_NE(page2.find("2:3, 0\u00b0 = 60\u00b0 = 120\u00b0 = 180\u00b0 = 240\u00b0 = 300\u00b0; kwinta"), std::string::npos) << page2;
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
