// language_test.cpp - the snapshot tool's language as a user gets it:
// --lang when given, else the first of LC_ALL, LC_MESSAGES and LANG that is
// set where it names Polish or English, else Polish; and the texts written
// into an SVG follow it too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "snapshot_run.h"

namespace {

const char kPolish[] = "Krzywa zamknięta: dotyka boków po 3 razy";
const char kEnglish[] = "A closed curve: it touches the sides 3 times each";

TEST(Language, FromTheOptionOrTheLocale) {
    const struct {
        std::vector<std::string> env, args;
        bool polish;
    } cases[] = {
        {{}, {}, true},
        {{"LANG=en_US.UTF-8"}, {}, false},
        {{"LANG=pl_PL.UTF-8"}, {}, true},
        {{"LANG=de_DE.UTF-8"}, {}, true},
        {{"LANG=C.UTF-8"}, {}, true},
        {{"LC_ALL=pl_PL.UTF-8", "LANG=en_US.UTF-8"}, {}, true},
        {{"LC_MESSAGES=en_GB.UTF-8", "LANG=pl_PL.UTF-8"}, {}, false},
        {{"LC_ALL=", "LC_MESSAGES=en_GB.UTF-8"}, {}, false},  // an empty one is not set
        {{"LANG=en_US.UTF-8"}, {"--lang", "pl"}, true},
        {{"LANG=pl_PL.UTF-8"}, {"--lang=en"}, false},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{SNAPSHOT_BIN, "--describe", "-a", "3", "-b", "2", "-p", "20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = this_env();
        env.insert(env.end(), c.env.begin(), c.env.end());
        const Result r = run(args, "/dev/null", env);
        const std::string shown = ::testing::PrintToString(c.env) + " " + ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 0) << shown << ": " << r.output;
        EXPECT_EQ(r.output.rfind(c.polish ? kPolish : kEnglish, 0), 0u) << shown << ": " << r.output;
    }
}

// --lang goes with every output; a vector's description is in it.
TEST(Language, TheTextsInAnSvg) {
    Folder dir;
    for (const auto &[lang, want] : {std::pair{"pl", kPolish}, std::pair{"en", kEnglish}}) {
        const std::string out = dir.path + "/f-" + lang + ".svg";
        const Result r = snapshot({"-a", "3", "-b", "2", "-p", "20", "--lang", lang, "-o", out});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(read_file(out).find(want), std::string::npos) << lang;
        EXPECT_NE(read_file(out).find(std::string("<desc xml:lang=\"") + lang + "\">"), std::string::npos) << lang;
    }
    const std::string plate = dir.path + "/plate.svg";
    ASSERT_EQ(snapshot({"--plate", "--lang", "en", "-o", plate}).status, 0);
    EXPECT_NE(read_file(plate).find("Lissajous figures: a row for each a:b, a column for each phase fi_st."), std::string::npos);
    ASSERT_EQ(run({SNAPSHOT_BIN, "--plate", "-o", plate}, "/dev/null", [] {
                  std::vector<std::string> e = this_env();
                  e.push_back("LANG=en_US.UTF-8");
                  return e;
              }()).status, 0);
    EXPECT_NE(read_file(plate).find("Lissajous figures"), std::string::npos);
}

}  // namespace
