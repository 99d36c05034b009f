// words_test.cpp - the tool's and the figure's tables of texts.
#include <gtest/gtest.h>

#include <string>

#include "texts.h"
#include "words.h"

namespace {

// Every text of the tool has its words in each language, with the same
// values in it.
TEST(Language, EveryTextInEachLanguage) {
    for (int i = 0; i < static_cast<int>(snapshot::Say::End); ++i) {
        const auto w = static_cast<snapshot::Say>(i);
        const std::string pl = snapshot::say_in(true, w, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        const std::string en = snapshot::say_in(false, w, {"\x01", "\x02", "\x03", "\x04", "\x05"});
        EXPECT_FALSE(pl.empty() || en.empty()) << i;
        for (char v = 1; v <= 5; ++v)
            EXPECT_EQ(pl.find(v) == std::string::npos, en.find(v) == std::string::npos) << i << ": " << pl << " / " << en;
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
    }
}

}  // namespace
