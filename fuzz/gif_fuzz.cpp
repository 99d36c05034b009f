// Fuzz target: arbitrary key-code streams through the headless viewer into
// an animated GIF, decoded back by giflib. Every distinct run of frames must
// come back as one GIF frame with the same picture, and the delays must add
// up to the whole animation's length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "writers/gif.h"
#include "gif_read.h"
#include "bgi/headless/headless.h"
#include "viewer/viewer.h"

namespace {

long g_delay = 40;
std::vector<std::size_t> g_runs;  // hash of each run of equal frames
std::size_t g_last = 0;

void require(bool ok) {
    if (!ok) std::abort();
}

std::size_t hash_of(const bgi::Canvas &c) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char *>(c.px), static_cast<std::size_t>(c.stride) * c.h));
}
std::size_t hash_of(const std::vector<std::uint8_t> &px) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char *>(px.data()), px.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the delay; at most 300 codes follow.
    g_delay = anim::kMinDelayMs + (data[0] | data[1] << 8) * 7;
    data += 2;
    size = size - 2 > 300 ? 300 : size - 2;

    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *out = open_memstream(&buf, &len);
    require(out != nullptr);
    long frames = 0;
    {
        anim::GifWriter gif(out, 640, 480);
        g_runs.clear();
        restart();  // a fresh start of the program
        bgi::headless::run(lissajous_main, bgi::headless::Keys{data, size, nullptr}, [&](const bgi::Canvas &c) {
            require(gif.frame(c, g_delay));
            const std::size_t h = hash_of(c);
            if (g_runs.empty() || h != g_last) g_runs.push_back(h);
            g_last = h;
            return true;
        });
        require(gif.finish());
        frames = gif.frames_written();
    }
    std::fclose(out);
    const std::string bytes(buf, len);
    std::free(buf);

    std::vector<std::size_t> shown;
    const GifPlayback p = play_gif(bytes, [&](const std::vector<std::uint8_t> &px) { shown.push_back(hash_of(px)); });
    require(p.ok && p.loops_forever && p.width == 640 && p.height == 480);
    require(static_cast<long>(shown.size()) == frames);
    // Runs longer than one GIF frame holds continue in frames that show the same.
    std::vector<std::size_t> runs;
    for (std::size_t h : shown)
        if (runs.empty() || runs.back() != h) runs.push_back(h);
    require(runs == g_runs);
    long long total = 0;
    for (int d : p.delays_cs) total += d;
    long long drawn = 0;  // frames drawn: codes up to Escape, plus the first
    for (std::size_t i = 0; i < size; ++i) {
        ++drawn;
        if (data[i] == 27) break;
    }
    require(total == ((drawn + 1) * g_delay + 5) / 10);
    return 0;
}
