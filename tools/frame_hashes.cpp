// frame_hashes - one line per frame the viewer can show: a, b, the phase and
// a hash of its pixels, for all 10 x 10 x 361 parameter sets. Built natively,
// for the web and for Windows, so that the frames of every build can be
// compared: each takes sin from its own C library.
//
// The viewer runs headless through its own key loop, walking every state
// (the phase up, one step of b, the phase down, ...). With --time it times
// frames instead (for make bench).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bgi/headless/headless.h"
#include "viewer/viewer.h"

namespace {

constexpr int kStates = 10 * 10 * 361;

int index_of(int ia, int ib, int p) { return ((ia - 1) * 10 + (ib - 1)) * 361 + p; }

// FNV-1a over 8 pixels at a time (the rows are 640 wide).
std::uint64_t hash_of(const bgi::Canvas &c) {
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < c.h; ++y) {
        const std::uint8_t *row = c.px + static_cast<long long>(y) * c.stride;
        for (int x = 0; x + 8 <= c.w; x += 8) {
            std::uint64_t w;
            std::memcpy(&w, row + x, 8);
            h = (h ^ w) * 1099511628211ull;
        }
    }
    return h;
}

// Every state once, each next to the one before.
std::vector<unsigned char> walk() {
    std::vector<unsigned char> codes;
    State at = kStart;
    auto go = [&](State to) {
        const std::vector<unsigned char> k = keys_reaching(to, at);
        codes.insert(codes.end(), k.begin(), k.end());
        at = to;
    };
    bool up = true;
    for (int ia = 1; ia <= 10; ++ia)
        for (int ib = 1; ib <= 10; ++ib) {
            go(State{ia, ib, up ? 0 : 360});
            go(State{ia, ib, up ? 360 : 0});
            up = !up;
        }
    return codes;
}

// --time: microseconds per frame after a key (a = 5, b = 8, the phase
// going up and down), the median of 9 runs of 2,000 frames.
int time_frames() {
    std::vector<unsigned char> codes;
    for (int i = 0; i < 1000; ++i) codes.insert(codes.end(), {'a', 'z'});
    std::vector<double> runs;
    for (int r = 0; r < 9; ++r) {
        restart();
        const auto start = std::chrono::steady_clock::now();
        bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes));
        runs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(codes.size() + 1));
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%.2f\n", runs[runs.size() / 2]);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--time")) return time_frames();
    std::vector<std::uint64_t> hashes(kStates, 0);
    std::vector<bool> seen(kStates, false);
    const std::vector<unsigned char> codes = walk();
    bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes), [&](const bgi::Canvas &c) {
        const int i = index_of(a, b, fi_st);
        hashes[i] = hash_of(c);
        seen[i] = true;
        return true;
    });
    std::uint64_t all = 14695981039346656037ull;
    for (int ia = 1; ia <= 10; ++ia)
        for (int ib = 1; ib <= 10; ++ib)
            for (int p = 0; p <= 360; ++p) {
                const int i = index_of(ia, ib, p);
                if (!seen[i]) {
                    std::fprintf(stderr, "frame_hashes: state %d %d %d was never shown\n", ia, ib, p);
                    return 1;
                }
                all = (all ^ hashes[i]) * 1099511628211ull;
                std::printf("%d %d %d %016llx\n", ia, ib, p, static_cast<unsigned long long>(hashes[i]));
            }
    std::printf("all %016llx\n", static_cast<unsigned long long>(all));
    return 0;
}
