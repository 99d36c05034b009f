// Long runs: memcheck over thousands of key codes, and a million frames
// with flat memory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "child.h"
#include "gif.h"
#include "headless.h"
#include "viewer_run.h"

namespace {

long status_kb(const char *field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

struct Watch {
    long frames = 0, rss_early = -1, rss_end = -1, peak_early = -1, peak_end = -1;
    int fd = -1;
};

TEST(Endurance, AMillionFramesKeepMemoryFlat) {
    constexpr long kFrames = LONG_RUN_FRAMES;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(p[0]);
        static Watch w;
        w.fd = p[1];
        std::vector<unsigned char> codes(static_cast<std::size_t>(kFrames - 1));
        std::mt19937 rng(1);
        for (auto &c : codes) {
            c = static_cast<unsigned char>(rng() % 256);
            if (c == 27) c = 'a';
        }
        bgi::headless::play(codes.data(), codes.size());
        std::vector<unsigned char>().swap(codes);
        bgi::headless::on_event(
            [](bgi::headless::Event e, void *) {
                if (e == bgi::headless::Event::Waiting && ++w.frames == 1000) {
                    w.rss_early = status_kb("RssAnon:");
                    w.peak_early = status_kb("VmHWM:");
                }
                if (e == bgi::headless::Event::InputEnd) {
                    w.rss_end = status_kb("RssAnon:");
                    w.peak_end = status_kb("VmHWM:");
                    if (write(w.fd, &w, sizeof w) != sizeof w) _exit(3);
                }
            },
            nullptr);
        alarm(900);
        lissajous_main();
        _exit(4);  // the viewer ends in getch when the codes run out
    }
    close(p[1]);
    Watch got;
    const bool read_all = read(p[0], &got, sizeof got) == sizeof got;
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(read_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got.frames, kFrames);
    // The peak is that of frame 1000, give or take a few pages.
    EXPECT_LE(got.peak_end - got.peak_early, 64) << got.peak_early << " kB -> " << got.peak_end << " kB";
    EXPECT_LE(got.rss_end - got.rss_early, 64) << got.rss_early << " kB -> " << got.rss_end << " kB";
    std::printf("%ld frames: anonymous %ld kB at frame 1000, %ld kB at the end; peak %ld -> %ld kB\n", got.frames,
                got.rss_early, got.rss_end, got.peak_early, got.peak_end);
}

std::string scratch(const std::string &name) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : "/tmp") + "/endurance-" + std::to_string(getpid()) + "-" + name;
}

// An animation of 100,000 frames keeps its memory flat, measured as above:
// the animation writer encodes each frame as it is drawn, and the codes are
// read from a file as they are played.
TEST(Endurance, AnimationMemoryDoesNotGrowWithItsFrames) {
    constexpr long kFrames = 100000;
    const std::string keys = scratch("anim.keys"), gif = scratch("anim.gif");
    {
        std::ofstream f(keys, std::ios::binary);
        std::mt19937 rng(5);
        for (long i = 0; i + 1 < kFrames; ++i) {
            const char c = static_cast<char>(rng() % 256);
            f.put(c == 27 ? 'a' : c);
        }
    }
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(p[0]);
        static Watch w;
        static anim::GifWriter *writer;
        w.fd = p[1];
        std::FILE *in = std::fopen(keys.c_str(), "rb");
        std::FILE *out = std::fopen(gif.c_str(), "wb");
        if (!in || !out) _exit(5);
        writer = new anim::GifWriter(out, kW, kH);
        bgi::headless::play_from(in);
        bgi::headless::on_event(
            [](bgi::headless::Event e, void *) {
                if (e == bgi::headless::Event::Waiting) {
                    if (!writer->frame(bgi::headless::picture(), 40)) _exit(6);
                    if (++w.frames == 1000) {
                        w.rss_early = status_kb("RssAnon:");
                        w.peak_early = status_kb("VmHWM:");
                    }
                }
                if (e == bgi::headless::Event::InputEnd) {
                    if (!writer->finish()) _exit(7);
                    w.rss_end = status_kb("RssAnon:");
                    w.peak_end = status_kb("VmHWM:");
                    if (write(w.fd, &w, sizeof w) != sizeof w) _exit(3);
                }
            },
            nullptr);
        alarm(900);
        lissajous_main();
        _exit(4);
    }
    close(p[1]);
    Watch got;
    const bool read_all = read(p[0], &got, sizeof got) == sizeof got;
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream g(gif, std::ios::binary | std::ios::ate);
    const long bytes = static_cast<long>(g.tellg());
    std::remove(keys.c_str());
    std::remove(gif.c_str());
    ASSERT_TRUE(read_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got.frames, kFrames);
#ifdef SANITIZED
    constexpr long kSlackKb = 1024;  // the sanitizer's quarantine keeps freed blocks a while
#else
    constexpr long kSlackKb = 64;
#endif
    EXPECT_LE(got.peak_end - got.peak_early, kSlackKb) << got.peak_early << " kB -> " << got.peak_end << " kB";
    EXPECT_LE(got.rss_end - got.rss_early, kSlackKb) << got.rss_early << " kB -> " << got.rss_end << " kB";
    std::printf("animation of %ld frames (%ld bytes): anonymous %ld kB at frame 1000, %ld kB at the end; "
                "peak %ld -> %ld kB\n",
                got.frames, bytes, got.rss_early, got.rss_end, got.peak_early, got.peak_end);
}

#ifdef VALGRIND
TEST(Endurance, MemcheckFindsNothingOverThousandsOfKeys) {
    const std::string codes = std::string(std::getenv("TEST_OUTPUT_DIR") ? std::getenv("TEST_OUTPUT_DIR") : "/tmp") +
                              "/memcheck-" + std::to_string(getpid()) + ".keys";
    {
        std::ofstream f(codes, std::ios::binary);
        std::mt19937 rng(3);
        for (int i = 0; i < 3000; ++i) {
            char c = static_cast<char>(rng() % 256);
            f.put(c == 27 ? 'z' : c);
        }
        f.put(27);
    }
    Child vg({VALGRIND, "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
              "--show-leak-kinds=definite", SNAPSHOT_BIN, "--keys", "-o", codes + ".png"},
             this_env(), codes);
    const int status = vg.wait(milliseconds(600000));
    const std::string out = vg.output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ERROR SUMMARY: 0 errors"), std::string::npos) << out;
    std::remove(codes.c_str());
    std::remove((codes + ".png").c_str());
}
#endif

}  // namespace
