// language_test.cpp - the snapshot tool's language as a user gets it:
// --lang when given, else the first of LC_ALL, LC_MESSAGES and LANG that is
// set (Polish for pl..., English for C, POSIX, en... and any other), else
// Polish; and the texts written into an SVG follow it too.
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
        {{"LANG=de_DE.UTF-8"}, {}, false},
        {{"LANG=C.UTF-8"}, {}, false},
        {{"LC_ALL=C"}, {}, false},
        {{"LC_ALL=POSIX", "LANG=pl_PL.UTF-8"}, {}, false},
        {{"LC_ALL=C", "LANG=en_US.UTF-8"}, {}, false},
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

// --help and a refusal speak the same language as the readings, wherever
// --lang stands on the line, even after the option it refuses.
TEST(Language, TheHelpAndTheRefusals) {
    const struct {
        std::vector<std::string> env, args;
        bool polish;
    } cases[] = {
        {{}, {}, true},
        {{"LANG=en_US.UTF-8"}, {}, false},
        {{"LC_ALL=pl_PL.UTF-8", "LANG=en_US.UTF-8"}, {}, true},
        {{"LANG=pl_PL.UTF-8"}, {"--lang", "en"}, false},
        {{"LANG=en_US.UTF-8"}, {"--la=pl"}, true},
    };
    for (const auto &c : cases) {
        std::vector<std::string> env = this_env();
        env.insert(env.end(), c.env.begin(), c.env.end());
        const std::string shown = ::testing::PrintToString(c.env) + " " + ::testing::PrintToString(c.args);
        std::vector<std::string> help{SNAPSHOT_BIN, "--help"};
        help.insert(help.end(), c.args.begin(), c.args.end());
        const Result h = run(help, "/dev/null", env);
        EXPECT_EQ(h.status, 0) << shown;
        EXPECT_EQ(h.output.rfind(c.polish ? "użycie: lissajous-snapshot" : "usage: lissajous-snapshot", 0), 0u) << shown;
        EXPECT_NE(h.output.find(c.polish ? "pokazuje tę pomoc" : "show this help"), std::string::npos) << shown;
        std::vector<std::string> wrong{SNAPSHOT_BIN, "-a", "99"};
        wrong.insert(wrong.end(), c.args.begin(), c.args.end());
        const Result e = run(wrong, "/dev/null", env);
        EXPECT_EQ(e.status, 2) << shown;
        EXPECT_EQ(e.output, c.polish ? "lissajous-snapshot: opcja -a przyjmuje od 1 do 10, nie 99 (zob. --help)\n"
                                     : "lissajous-snapshot: option -a must be from 1 to 10, not 99 (see --help)\n")
            << shown;
    }
    // An option's value left out: the next option is no value, and --lang after it still holds.
    for (const auto &[args, says] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--bode", "t.wav", "--loopback", "--lang", "en"}, "option --loopback needs a value (see --help)"},
             {{"-o", "--lang", "en"}, "option -o needs a value (see --help)"},
             {{"--listen", "--la=pl"}, "opcja --listen wymaga warto\u015bci (zob. --help)"}}) {
        std::vector<std::string> argv{SNAPSHOT_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const Result r = run(argv);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.output, "lissajous-snapshot: " + says + "\n")
            << ::testing::PrintToString(args);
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
    // In English the help the window shows is quoted, marked as Polish, and
    // an icon, which shows none, describes none; the Bode plot's too has its language.
    const std::string en = read_file(dir.path + "/f-en.svg");
    const std::string desc = en.substr(en.find("<desc"), en.find("</desc>") - en.find("<desc"));
    const std::size_t quote = desc.find("<tspan xml:lang=\"pl\">Strza\u0142ki - zmiana a / b\n");
    ASSERT_NE(quote, std::string::npos) << desc;
    EXPECT_EQ(desc.substr(0, quote).find("Strza\u0142ki"), std::string::npos) << desc;
    const std::string icon = dir.path + "/icon.svg";
    ASSERT_EQ(snapshot({"-a", "3", "-b", "2", "--icon", "--lang", "en", "-o", icon}).status, 0);
    EXPECT_EQ(read_file(icon).find("Strza\u0142ki"), std::string::npos);
    EXPECT_EQ(read_file(icon).find("help"), std::string::npos);
    const std::string sweep = dir.path + "/sweep.wav", bode = dir.path + "/bode.svg";
    ASSERT_EQ(snapshot({"--sweep", "100:1000:3", "-o", sweep}).status, 0);
    for (const char *lang : {"pl", "en"}) {
        ASSERT_EQ(snapshot({"--bode", sweep, "--lang", lang, "-o", bode}).status, 0);
        EXPECT_NE(read_file(bode).find(std::string("<desc xml:lang=\"") + lang + "\">"), std::string::npos) << lang;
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
