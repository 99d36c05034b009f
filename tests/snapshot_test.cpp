// lissajous-snapshot as a user runs it: its PNGs are the viewer's frames,
// and bad input gets one line, status 2 and no output.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "canvas.h"
#include "child.h"
#include "viewer_run.h"

namespace {

using Codes = std::vector<unsigned char>;

struct Result {
    int status;
    std::string output;  // stdout and stderr
};

std::string scratch(const std::string &name) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : "/tmp") + "/snapshot-" + std::to_string(getpid()) + "-" + name;
}

Result snapshot(std::vector<std::string> args, const std::string &stdin_path = "/dev/null") {
    args.insert(args.begin(), SNAPSHOT_BIN);
    Child c(args, this_env(), stdin_path);
    const int status = c.wait(milliseconds(20000));
    return {status, c.output()};
}

// Colour indices of a PNG, or empty if it is not one of 640x480.
std::vector<std::uint8_t> decode(const std::string &bytes, int w = 640, int h = 480) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    if (static_cast<int>(img.width) != w || static_cast<int>(img.height) != h) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, 255);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t v = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        for (int k = 0; k < 16; ++k)
            if (bgi::kPalette[k] == v) px[i] = static_cast<std::uint8_t>(k);
    }
    return px;
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(Snapshot, ParametersGiveTheViewersFrame) {
    const struct {
        std::vector<std::string> args;
        Codes keys;
    } cases[] = {
        {{}, {}},
        {{"-a", "1", "-b", "1", "-p", "90"}, press(72, 4) + press(75, 7) + Codes(90, 'a')},
        {{"-p", "360", "-a", "10", "-b", "10"}, press(80, 5) + press(77, 2) + Codes(360, 'a')},
        {{"-a", "3", "-b", "2"}, press(72, 2) + press(75, 6)},
    };
    for (const auto &c : cases) {
        const Result r = snapshot(c.args);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 200);
        EXPECT_EQ(decode(r.output), headless_frame(c.keys)) << ::testing::PrintToString(c.args);
    }
}

TEST(Snapshot, KeysFromStdinUpToEscape) {
    const std::string in = scratch("keys"), out = scratch("keys.png");
    const Codes codes = press(80) + Codes{'a', 'a', 'K', 27, 'a', 'a'};
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(codes.data()), codes.size());
    const Result r = snapshot({"--keys", "-o", out}, in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const ViewerRun run = run_viewer(codes);
    EXPECT_EQ(run.frames.back().fi_st, 2);
    EXPECT_EQ(decode(read_file(out)), run.frames.back().px);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(Snapshot, IconIsTheSquareAroundTheCurve) {
    const Result r = snapshot({"--icon", "-a", "3", "-b", "2", "-p", "90"});
    ASSERT_EQ(r.status, 0);
    const std::vector<std::uint8_t> icon = decode(r.output, 320, 320);
    ASSERT_FALSE(icon.empty());
    const std::vector<std::uint8_t> frame = headless_frame(press(72, 2) + press(75, 6) + Codes(90, 'a'));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(icon[y * 320 + x], frame[(y + 80) * 640 + x + 160]) << x << "," << y;
}

TEST(Snapshot, BadInputGetsOneLineStatusTwoAndNoOutput) {
    const std::vector<std::vector<std::string>> cases = {
        {"-a", "0"},  {"-a", "11"}, {"-b", "0"},      {"-b", "11"},   {"-p", "-1"},   {"-p", "361"},
        {"-a", "x"},  {"-a", "5x"}, {"-a", ""},       {"-a", " 5"},   {"-p", "1e2"},  {"-a"},
        {"-p"},       {"-o"},       {"--bogus"},      {"extra"},      {"-a", "99999999999999999999"},
        {"--keys", "-a", "3"},
    };
    for (std::vector<std::string> args : cases) {
        const std::string out = scratch("bad.png");
        args.insert(args.begin(), {"-o", out});
        const Result r = snapshot(args);
        const std::string shown = ::testing::PrintToString(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << ": " << r.output;
        EXPECT_EQ(r.output.rfind("lissajous-snapshot: ", 0), 0u) << shown << ": " << r.output;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << shown << ": left a file";
    }
}

TEST(Snapshot, UnwritableFileFailsClearly) {
    const Result r = snapshot({"-o", "/nonexistent-dir/x.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot write /nonexistent-dir/x.png"), std::string::npos) << r.output;
}

TEST(Snapshot, HelpShowsUsage) {
    const Result r = snapshot({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("usage: lissajous-snapshot", 0), 0u);
}

}  // namespace
