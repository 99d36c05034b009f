// words_test.cpp - the tool's and the figure's tables of texts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "reading/texts.h"
#include "writers/words.h"

namespace {

// A text the same in both languages is untranslated, unless it holds no
// words at all (a pattern of values and punctuation).
bool translated(const std::string &pl, const std::string &en) {
    if (pl != en) return true;
    for (unsigned char c : pl)
        if (std::isalpha(c) || c >= 0x80) return false;
    return true;
}

// Every text of the tool has its words in each language, translated, with
// the same values in it.
TEST(Language, EveryTextInEachLanguage) {
    for (int i = 0; i < static_cast<int>(snapshot::Say::End); ++i) {
        const auto w = static_cast<snapshot::Say>(i);
        const std::string pl = snapshot::say_in(true, w, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        const std::string en = snapshot::say_in(false, w, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        EXPECT_FALSE(pl.empty() || en.empty()) << i;
        for (char v = 1; v <= 5; ++v)
            EXPECT_EQ(pl.find(v) == std::string::npos, en.find(v) == std::string::npos) << i << ": " << pl << " / " << en;
        EXPECT_TRUE(translated(pl, en)) << i << ": " << pl;
        EXPECT_EQ(pl.find('{'), std::string::npos) << i << ": " << pl;
        EXPECT_EQ(en.find('{'), std::string::npos) << i << ": " << en;
    }
}

// The same of the figure's words, which the page shows too.
TEST(Language, EveryFigureTextInEachLanguage) {
    for (int i = 0; i < static_cast<int>(texts::Text::End); ++i) {
        const auto t = static_cast<texts::Text>(i);
        const std::string pl = texts::text(true, t, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        const std::string en = texts::text(false, t, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        EXPECT_FALSE(pl.empty() || en.empty()) << i;
        for (char v = 1; v <= 5; ++v)
            EXPECT_EQ(pl.find(v) == std::string::npos, en.find(v) == std::string::npos) << i << ": " << pl << " / " << en;
        EXPECT_TRUE(translated(pl, en)) << i << ": " << pl;
    }
}

}  // namespace
