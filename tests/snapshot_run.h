// snapshot_run.h - the snapshot tool run by a test, as a user runs it, and
// its PNGs decoded; for the tests of the tool (each target defines
// SNAPSHOT_BIN, the tool's path).
#ifndef TESTS_SNAPSHOT_RUN_H
#define TESTS_SNAPSHOT_RUN_H

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bgi/canvas.h"
#include "child.h"

// A file name of the test's own in TEST_OUTPUT_DIR (or /tmp).
inline std::string scratch(const std::string &name) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : "/tmp") + "/snapshot-" + std::to_string(getpid()) + "-" + name;
}

// The tool run with args, stdin from stdin_path, to its end or the deadline.
inline Result snapshot(std::vector<std::string> args, const std::string &stdin_path = "/dev/null",
                       milliseconds deadline = milliseconds(60000)) {
    args.insert(args.begin(), SNAPSHOT_BIN);
    return run(args, stdin_path, this_env(), deadline);
}

// A PNG's width and height, from its header; 0, 0 if it has none.
inline std::pair<int, int> png_size(const std::string &png) {
    auto u32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                                static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    return png.size() > 24 ? std::pair<int, int>{u32(16), u32(20)} : std::pair<int, int>{0, 0};
}

// Colour indices of a PNG, or empty if it is not one of w x h.
inline std::vector<std::uint8_t> decode(const std::string &bytes, int w = 640, int h = 480) {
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

#endif
