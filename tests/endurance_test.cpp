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
#include "writers/gif.h"
#include "bgi/headless/headless.h"
#include "viewer_run.h"

namespace {

struct Watch {
    long frames = 0, rss_early = -1, rss_end = -1, peak_early = -1, peak_end = -1;
    int fd = -1;
};

// Runs the headless viewer in a child process, so that its memory is its
// own, until its codes run out: start() gives it the codes, each_frame()
// runs at every complete frame and at_end() when they are used up, before
// memory is read for the last time.
struct Watched {
    Watch w;
    bool read_all = false;
    int status = -1;
};
Watched watch_memory(bgi::headless::Keys (*start)(), void (*each_frame)(), void (*at_end)()) {
    Watched got;
    int p[2];
    if (pipe(p) != 0) return got;
    const pid_t pid = fork();
    if (pid < 0) return got;
    if (pid == 0) {
        close(p[0]);
        Watch w;
        alarm(900);
        // A run ends by unwinding the viewer, which maps the unwinder's
        // tables the first time: one short run first, so that both readings
        // include them.
        bgi::headless::run(lissajous_main, bgi::headless::Keys{});
        restart();
        const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, start(), [&](const bgi::Canvas &) {
            if (each_frame) each_frame();
            if (++w.frames == 1000) {
                w.rss_early = status_kb(getpid(), "RssAnon:");
                w.peak_early = status_kb(getpid(), "VmHWM:");
            }
            return true;
        });
        if (end.end != bgi::headless::End::InputEnd) _exit(4);
        if (at_end) at_end();
        w.rss_end = status_kb(getpid(), "RssAnon:");
        w.peak_end = status_kb(getpid(), "VmHWM:");
        if (write(p[1], &w, sizeof w) != sizeof w) _exit(3);
        _exit(0);
    }
    close(p[1]);
    got.read_all = read(p[0], &got.w, sizeof got.w) == sizeof got.w;
    close(p[0]);
    waitpid(pid, &got.status, 0);
    return got;
}

void expect_flat(const Watched &got, long frames, long slack_kb) {
    ASSERT_TRUE(got.read_all);
    EXPECT_TRUE(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 0) << got.status;
    EXPECT_EQ(got.w.frames, frames);
    // The peak is that of frame 1000, give or take a few pages.
    EXPECT_LE(got.w.peak_end - got.w.peak_early, slack_kb) << got.w.peak_early << " kB -> " << got.w.peak_end << " kB";
    EXPECT_LE(got.w.rss_end - got.w.rss_early, slack_kb) << got.w.rss_early << " kB -> " << got.w.rss_end << " kB";
    std::printf("%ld frames: anonymous %ld kB at frame 1000, %ld kB at the end; peak %ld -> %ld kB\n", got.w.frames,
                got.w.rss_early, got.w.rss_end, got.w.peak_early, got.w.peak_end);
}

constexpr long kMillion = LONG_RUN_FRAMES;

TEST(Endurance, AMillionFramesKeepMemoryFlat) {
    const Watched got = watch_memory(
        [] {
            static std::vector<unsigned char> codes(static_cast<std::size_t>(kMillion - 1));
            std::mt19937 rng(1);
            for (auto &c : codes) {
                c = static_cast<unsigned char>(rng() % 256);
                if (c == 27) c = 'a';
            }
            return bgi::headless::Keys::of(codes);
        },
        nullptr, nullptr);
#ifdef SANITIZED
    expect_flat(got, kMillion, 256);  // the readings' own buffers wait in the sanitizer's quarantine
#else
    expect_flat(got, kMillion, 64);
#endif
}

std::string scratch(const std::string &name) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : "/tmp") + "/endurance-" + std::to_string(getpid()) + "-" + name;
}

// An animation of 100,000 frames keeps its memory flat, measured as above:
// the animation writer encodes each frame as it is drawn, and the codes are
// read from a file as they are played.
constexpr long kAnimationFrames = 100000;
std::string g_keys, g_gif;
anim::GifWriter *g_writer;

TEST(Endurance, AnimationMemoryDoesNotGrowWithItsFrames) {
    g_keys = scratch("anim.keys");
    g_gif = scratch("anim.gif");
    {
        std::ofstream f(g_keys, std::ios::binary);
        std::mt19937 rng(5);
        for (long i = 0; i + 1 < kAnimationFrames; ++i) {
            const char c = static_cast<char>(rng() % 256);
            f.put(c == 27 ? 'a' : c);
        }
    }
    const Watched got = watch_memory(
        [] {
            std::FILE *in = std::fopen(g_keys.c_str(), "rb");
            std::FILE *out = std::fopen(g_gif.c_str(), "wb");
            if (!in || !out) _exit(5);
            g_writer = new anim::GifWriter(out, kW, kH);
            return bgi::headless::Keys{nullptr, 0, in};
        },
        [] {
            if (!g_writer->frame(bgi::headless::picture(), 40)) _exit(6);
        },
        [] {
            if (!g_writer->finish()) _exit(7);
        });
    std::ifstream g(g_gif, std::ios::binary | std::ios::ate);
    std::printf("animation: %ld bytes\n", static_cast<long>(g.tellg()));
    std::remove(g_keys.c_str());
    std::remove(g_gif.c_str());
#ifdef SANITIZED
    expect_flat(got, kAnimationFrames, 1024);  // the sanitizer's quarantine keeps freed blocks a while
#else
    expect_flat(got, kAnimationFrames, 64);
#endif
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
