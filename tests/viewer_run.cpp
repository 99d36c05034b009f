// viewer_run.cpp - in-process runs of the headless viewer.
#include "viewer_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bgi/headless/headless.h"

namespace {

// Tally of graphics calls since the last completed frame: count_call adds to it during a run, and
// run_viewer copies it into each Frame and then zeroes it.
CallCounts g_calls{};

void count_call(const bgi::Call &call) { ++g_calls[static_cast<int>(call.op)]; }

// The picture's pixels, row after row without the stride's padding.
std::vector<std::uint8_t> pixels_of(const bgi::Canvas &c) {
    std::vector<std::uint8_t> px;
    // Rows start stride bytes apart but only w of them are picture, so the result holds exactly w
    // * h bytes.
    for (int y = 0; y < c.h; ++y) px.insert(px.end(), c.px + y * c.stride, c.px + y * c.stride + c.w);
    return px;
}

// Sends what the process writes to stdout and stderr into a scratch file
// while it lives, and gives it back.
class Capture {
public:
    Capture() {
        // Text still buffered from before must reach the real stdout, not the scratch file.
        std::fflush(nullptr);
        file_ = std::tmpfile();
        if (!file_) std::abort();
        out_ = dup(1);
        err_ = dup(2);
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    std::string take() {
        // Flushed while 1 and 2 still point at the scratch file; after the restore, buffered
        // viewer text would go to the real stdout.
        std::fflush(nullptr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
        std::string text;
        std::rewind(file_);
        char buf[4096];
        std::size_t k;
        while ((k = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, k);
        std::fclose(file_);
        return text;
    }

private:
    std::FILE *file_;
    int out_, err_;
};

}  // namespace

ViewerRun run_viewer(const std::vector<unsigned char> &codes) {
    ViewerRun run;
    restart();
    g_calls = {};
    bgi::headless::set_trace(count_call);
    Capture capture;
    const bgi::headless::Outcome end =
        bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes), [&](const bgi::Canvas &c) {
            // The counts cover only the calls since the previous frame, so a Close among them
            // marks this frame as the closing one.
            const bool closing = g_calls[static_cast<int>(bgi::Op::Close)] > 0;
            Frame f{closing ? Frame::Closed : Frame::Waiting, a, b, fi_st, g_calls, pixels_of(c)};
            g_calls = {};
            run.closed = run.closed || closing;
            run.frames.push_back(std::move(f));
            return true;
        });
    run.output = capture.take();
    bgi::headless::set_trace(nullptr);
    run.returned = end.end == bgi::headless::End::Returned;
    run.main_result = run.returned ? end.status : -1;
    run.input_end = end.end == bgi::headless::End::InputEnd;
    // That the codes ran out is known only once the run has ended, so the last frame, stored as
    // Waiting or Closed, is relabelled here.
    if (run.input_end && !run.frames.empty()) run.frames.back().kind = Frame::InputEnd;
    return run;
}

std::vector<std::uint8_t> headless_frame(const std::vector<unsigned char> &codes) {
    restart();
    // The final picture is read after the run ends, with no per-frame callback.
    bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes));
    return pixels_of(bgi::headless::picture());
}

std::vector<std::uint8_t> blocks(const std::vector<std::uint8_t> &px, int w, int h, int n) {
    std::vector<std::uint8_t> out(px.size() * static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // Integer division maps each n x n block to one source pixel: with w = 2 and n = 2, x = 3, y =
    // 2 fills out[11] from px[3].
    for (int y = 0; y < h * n; ++y)
        for (int x = 0; x < w * n; ++x)
            out[static_cast<std::size_t>(y) * w * n + x] = px[static_cast<std::size_t>(y / n) * w + x / n];
    return out;
}

std::vector<unsigned char> press(unsigned char code, int times) {
    std::vector<unsigned char> v;
    for (int i = 0; i < times; ++i) {
        // A two-code key sends 0 first, so press(72, 2) yields 0, 72, 0, 72.
        v.push_back(0);
        v.push_back(code);
    }
    return v;
}

// The left operand is taken by value, so appending leaves the caller's sequence unchanged.
std::vector<unsigned char> operator+(std::vector<unsigned char> x, const std::vector<unsigned char> &y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
}
