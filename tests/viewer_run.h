// viewer_run.h - runs the headless viewer in this process on a sequence of
// key codes, from its start state, and collects every frame it completes.
#ifndef TESTS_VIEWER_RUN_H
#define TESTS_VIEWER_RUN_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bgi/canvas.h"
#include "bgi/device.h"
#include "viewer/viewer.h"

constexpr int kW = 640, kH = 480;

using CallCounts = std::array<int, static_cast<std::size_t>(bgi::Op::Count)>;

struct Frame {
    // Waiting for a key that came; for one that did not (the codes ran out);
    // closing the window.
    enum Kind { Waiting, InputEnd, Closed } kind;
    int a, b, fi_st;
    CallCounts calls;  // graphics calls by bgi::Op since the frame before
    std::vector<std::uint8_t> px;
    int at(int x, int y) const { return px[static_cast<std::size_t>(y) * kW + x]; }
    int count(bgi::Op op) const { return calls[static_cast<int>(op)]; }
};

struct ViewerRun {
    std::vector<Frame> frames;  // every complete frame, the first one first
    bool input_end = false;     // the codes ran out while the viewer waited
    bool closed = false;        // closegraph was called
    bool returned = false;      // lissajous_main returned
    int main_result = -1;
    std::string output;         // what the viewer wrote to stdout and stderr
};

ViewerRun run_viewer(const std::vector<unsigned char> &codes);
// The last frame the viewer shows for these codes.
std::vector<std::uint8_t> headless_frame(const std::vector<unsigned char> &codes);

// Key codes for a press of a two-code key.
std::vector<unsigned char> press(unsigned char code, int times = 1);
std::vector<unsigned char> operator+(std::vector<unsigned char> x, const std::vector<unsigned char> &y);

// The picture (w x h) with every pixel an n x n block.
std::vector<std::uint8_t> blocks(const std::vector<std::uint8_t> &px, int w, int h, int n);

// Canvas helpers over a 640x480 buffer.
struct Picture {
    std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kW * kH, 0);
    bgi::Canvas canvas() { return bgi::Canvas{px.data(), kW, kH, kW}; }
};

#endif
