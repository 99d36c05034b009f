// key_rounds.h - key press to new frame in the viewer's real window, against
// its limit: the least Xlib program that answers the same key by sending the
// same rectangle, in rounds interleaved with the viewer's.
#ifndef BENCH_KEY_ROUNDS_H
#define BENCH_KEY_ROUNDS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bgi/canvas.h"
#include "child.h"
#include "xharness.h"

// A key measured: it and the key that undoes it, pressed in turn; the codes
// of the frames before and after it (which give the rectangle it changes);
// and how the limit sends that rectangle.
struct KeyCase {
    const char *press, *back;
    std::vector<unsigned char> before, after;
    bool shared;  // through MIT-SHM, as SDL sends; otherwise plain XPutImage
};

// a or z: the phase; its limit sends through shared memory.
KeyCase phase_keys();
// Right or Left: b, the panel and the curve's square; its limit sends with plain XPutImage.
KeyCase b_keys();

struct KeyRounds {
    double ours[3] = {1e9, 1e9, 1e9}, limit[3] = {1e9, 1e9, 1e9};  // best p99, by scale
    std::vector<double> all_ours[3];                                 // every latency, by scale
    int lost[3] = {0, 0, 0}, limit_lost[3] = {0, 0, 0};               // presses whose frame never came, by scale
    bgi::Rect sent{};                                                // in the picture's pixels
};

// 3 rounds, at 1x and 2x, of 500 presses in the viewer (started by
// start_viewer at that scale) and then in its limit.
KeyRounds key_rounds(XView &view, const std::string &display, const std::string &bin_dir, const KeyCase &k,
                     const std::function<std::unique_ptr<Child>(int)> &start_viewer);

#endif
