// frame_hashes - one line per frame the viewer can show: a, b, the phase and
// a hash of its pixels, for all 10 x 10 x 361 parameter sets. Built natively,
// for the web and for Windows, so that the frames of every build can be
// compared: each takes sin from its own C library.
//
// The frame is drawn straight from the parameters, as the key loop draws it.
// With --time it times frames instead (for make bench).
// The viewer's own main is renamed for this target; this one is the program's.
#undef main

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device.h"
#include "graphics.h"
#include "trevin.h"

extern int a, b, fi_st;
void rysuj_wykres();
void opis();

// No window: nothing to show, and no key is ever asked for.
namespace bgi {
void backend_open(int, int) {}
void backend_title(const char *) {}
void backend_drawn() {}
void backend_wait() {}
void backend_close() {}
}  // namespace bgi

// --time: microseconds per frame after a key (a = 5, b = 8, the phase
// going up and down), the median of 9 runs of 2,000 frames.
int time_frames() {
    std::vector<double> runs;
    for (int r = 0; r < 9; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i) {
            fi_st = i & 1;
            cleardevice();
            uklad(8);
            rysuj_wykres();
            opis();
        }
        runs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 2000);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%.2f\n", runs[runs.size() / 2]);
    return 0;
}

int main(int argc, char **argv) {
    initwindow(640, 480);
    if (argc > 1 && !std::strcmp(argv[1], "--time")) return time_frames();
    std::uint64_t all = 14695981039346656037ull;
    for (int ia = 1; ia <= 10; ++ia)
        for (int ib = 1; ib <= 10; ++ib)
            for (int p = 0; p <= 360; ++p) {
                a = ia, b = ib, fi_st = p;
                cleardevice();
                uklad(8);
                rysuj_wykres();
                opis();
                // FNV-1a over 8 pixels at a time (the rows are 640 wide).
                std::uint64_t h = 14695981039346656037ull;
                const std::vector<std::uint8_t> &px = bgi::dev.pixels;
                for (std::size_t i = 0; i + 8 <= px.size(); i += 8) {
                    std::uint64_t w;
                    std::memcpy(&w, &px[i], 8);
                    h = (h ^ w) * 1099511628211ull;
                }
                all = (all ^ h) * 1099511628211ull;
                std::printf("%d %d %d %016llx\n", ia, ib, p, static_cast<unsigned long long>(h));
            }
    std::printf("all %016llx\n", static_cast<unsigned long long>(all));
    return 0;
}
