// gif.h - frames of colour indices as one looping, lossless GIF, encoded by
// giflib as they arrive.
//
// Each frame is shown for its delay in milliseconds. A frame equal to the one
// before it adds its delay to that one's instead of becoming a frame of its
// own. A frame is stored as the rectangle that changed since the picture the
// decoder shows, drawn over what stays. The unchanged pixels inside it are
// made transparent when that makes fewer runs of one index than the plain
// rectangle (a run of changed pixels costs two: itself and the mark after
// it) and an index is free for it (one no changed pixel has): no frame is kept but the
// one shown and the one waiting for its delay to be known.
//
// Delays are kept exact over the whole animation: frame i ends at the
// centisecond nearest to the sum of the delays so far, so rounding never
// drifts (25 frames of 40 ms make exactly 100 cs). A delay longer than one
// GIF frame can hold (65535 cs) continues in empty frames. Frames are
// compared at their own size; only the output is scaled.
#ifndef WRITERS_GIF_H
#define WRITERS_GIF_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bgi/canvas.h"

struct GifFileType;

namespace anim {

// The delays the snapshot tool accepts: from two centiseconds, the least
// that browsers show as given, to the longest a GIF frame holds.
constexpr long kMinDelayMs = 20;
constexpr long kMaxDelayMs = 655350;

class GifWriter {
public:
    // Writes to out (not closed here); width x height of every frame, each
    // pixel stored as a scale x scale block (rows widened as they are written).
    GifWriter(std::FILE *out, int width, int height, int scale = 1);
    ~GifWriter();
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    // False once anything failed (giflib or a write); later calls do nothing.
    bool ok() const { return gif_ != nullptr && !failed_; }
    bool frame(const bgi::Canvas &c, long delay_ms);
    // Writes the last frame and the trailer.
    bool finish();

    long frames_written() const { return written_; }

private:
    bool flush();
    bool put(int left, int top, int w, int h, int transparent, long cs);

    GifFileType *gif_ = nullptr;
    bool failed_ = false;
    int w_, h_;
    std::vector<std::uint8_t> shown_;    // what a decoder shows after the frames written
    std::vector<std::uint8_t> pending_;  // the frame waiting for its total delay
    std::vector<std::uint8_t> row_, wide_;
    int scale_;
    bool have_pending_ = false, first_ = true;
    long pending_ms_ = 0;
    long long total_ms_ = 0, total_cs_ = 0;
    long written_ = 0;
};

}  // namespace anim

#endif
