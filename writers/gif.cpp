// gif.cpp - the animation writer over giflib.
#include "writers/gif.h"

#include <gif_lib.h>

#include <cstring>

#include "bgi/scale.h"

namespace anim {
namespace {

// Called by giflib for each piece of encoded output. A return value other than len makes the
// giflib call that was writing report GIF_ERROR, and that is how a full disk reaches failed_.
int write_out(GifFileType *gif, const GifByteType *data, int len) {
    auto *f = static_cast<std::FILE *>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(len), f));
}

// The delay field of a GIF frame has 16 bits; flush splits anything longer.
constexpr long kMaxCs = 65535;

}  // namespace

// Writes the header, palette and loop block at once, so out must already be open for writing. When
// giflib cannot start, gif_ stays null and ok() is false from the beginning.
GifWriter::GifWriter(std::FILE *out, int width, int height, int scale) : w_(width), h_(height), scale_(scale) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    shown_.assign(n, 0);
    pending_.assign(n, 0);
    row_.resize(static_cast<std::size_t>(width));
    wide_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(scale));
    int err = 0;
    gif_ = EGifOpen(out, write_out, &err);
    if (!gif_) return;
    // Graphics control and application blocks exist only in GIF89a. The version goes out with the
    // screen descriptor, so it has to be chosen before that call.
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(bgi::kPalette[i] >> 16),
                                  static_cast<GifByteType>(bgi::kPalette[i] >> 8),
                                  static_cast<GifByteType>(bgi::kPalette[i])};
    // giflib takes its own copies of the colours and of the map, so both the local array and this
    // map can go once the descriptor is written.
    ColorMapObject *map = GifMakeMapObject(16, colours);
    if (!map || EGifPutScreenDesc(gif_, width * scale, height * scale, 4, 0, map) == GIF_ERROR) failed_ = true;
    GifFreeMapObject(map);
    // Loop for ever.
    static const GifByteType app[] = "NETSCAPE2.0";
    // Sub-block number 1, then the repeat count as two bytes, low byte first; a count of 0 means
    // without end.
    static const GifByteType loop[] = {1, 0, 0};
    if (!failed_ &&
        (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
         EGifPutExtensionBlock(gif_, 11, app) == GIF_ERROR || EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
         EGifPutExtensionTrailer(gif_) == GIF_ERROR))
        failed_ = true;
}

// Reached with gif_ still set only when finish did not close it. A waiting frame is not written
// here.
GifWriter::~GifWriter() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

// A frame is held back until a different one arrives, because its total delay is unknown until
// then. Frames A, A, B of 40 ms each: A waits with 80 ms and is written when B comes; B is written
// by finish.
bool GifWriter::frame(const bgi::Canvas &c, long delay_ms) {
    if (!ok()) return false;
    bool same = have_pending_;
    for (int y = 0; y < h_ && same; ++y)
        same = std::memcmp(&pending_[static_cast<std::size_t>(y) * w_], c.px + static_cast<long long>(y) * c.stride,
                           static_cast<std::size_t>(w_)) == 0;
    if (same) {
        pending_ms_ += delay_ms;
        return true;
    }
    // Must come before the copy below: flush encodes pending_, which the new picture is about to
    // overwrite.
    if (have_pending_ && !flush()) return false;
    for (int y = 0; y < h_; ++y)
        std::memcpy(&pending_[static_cast<std::size_t>(y) * w_], c.px + static_cast<long long>(y) * c.stride,
                    static_cast<std::size_t>(w_));
    have_pending_ = true;
    pending_ms_ = delay_ms;
    return true;
}

// Writes the pending frame as the rectangle that differs from what is shown.
bool GifWriter::flush() {
    int left = 0, right = w_ - 1, top = 0, bottom = h_ - 1;
    int transparent = NO_TRANSPARENT_COLOR;
    // The first frame goes out whole and opaque, since the decoder has no picture yet for shown_
    // to describe.
    if (!first_) {
        const bgi::Rect r = bgi::changed_rect(bgi::Canvas{pending_.data(), w_, h_, w_}, shown_.data(), w_);
        // Nothing changed: one pixel, as it is.
        left = r.x, top = r.y, right = r.empty() ? 0 : r.x + r.w - 1, bottom = r.empty() ? 0 : r.y + r.h - 1;
        // Transparency pays off where it makes for fewer runs than the plain
        // picture: unchanged detail around few changes. A run of changed
        // pixels marked that way costs two runs (itself and the mark after it).
        long plain_runs = 0, changed_runs = 0;
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t *p = &pending_[static_cast<std::size_t>(y) * w_];
            const std::uint8_t *s = &shown_[static_cast<std::size_t>(y) * w_];
            // cr counts the starts of changed runs, including one at the left edge; pr counts
            // colour steps between neighbours. Shown 0 0 7 0 7 0 and pending 1 0 7 0 7 0 give pr 5
            // and cr 1, and 2 < 5 chooses transparency.
            int pr = 0, cr = p[left] != s[left];
            for (int x = left + 1; x <= right; ++x) {
                pr += p[x] != p[x - 1];
                cr += (p[x] != s[x]) & (p[x - 1] == s[x - 1]);
            }
            plain_runs += pr;
            changed_runs += cr;
        }
        if (2 * changed_runs < plain_runs) {
            // An index that no changed pixel has marks the unchanged ones.
            unsigned used = 0;
            // Unchanged pixels need not be counted: one that has the marking index itself looks
            // the same whether drawn or left. If all 16 indices are taken, the rectangle stays
            // opaque.
            for (int y = top; y <= bottom; ++y) {
                const std::uint8_t *p = &pending_[static_cast<std::size_t>(y) * w_];
                const std::uint8_t *s = &shown_[static_cast<std::size_t>(y) * w_];
                for (int x = left; x <= right; ++x) used |= p[x] != s[x] ? 1u << (p[x] & 15) : 0u;
            }
            for (int i = 0; i < 16; ++i)
                if (!(used & 1u << i)) {
                    transparent = i;
                    break;
                }
        }
    }
    total_ms_ += pending_ms_;
    // Rounds the running total, not this delay. Three frames of 33 ms end at 3, 7 and 10 cs, so
    // they last 3, 4 and 3. put advances total_cs_ by what it wrote.
    long cs = static_cast<long>((total_ms_ + 5) / 10 - total_cs_);
    bool good = put(left, top, right - left + 1, bottom - top + 1, transparent, cs < kMaxCs ? cs : kMaxCs);
    // What does not fit one frame's delay goes on in empty ones.
    for (cs -= kMaxCs; good && cs > 0; cs -= kMaxCs) good = put(0, 0, 1, 1, -2, cs < kMaxCs ? cs : kMaxCs);
    first_ = false;
    return good;
}

// transparent: an index, NO_TRANSPARENT_COLOR, or -2 for an empty frame
// that shows nothing new.
bool GifWriter::put(int left, int top, int w, int h, int transparent, long cs) {
    const bool empty = transparent == -2;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = static_cast<int>(cs);
    gcb.TransparentColor = empty ? shown_[0] ^ 1 : transparent;
    GifByteType ext[4];
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor.
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
        EGifPutImageDesc(gif_, left * scale_, top * scale_, w * scale_, h * scale_, false, nullptr) == GIF_ERROR) {
        failed_ = true;
        return false;
    }
    const std::uint8_t t = static_cast<std::uint8_t>(transparent);
    for (int y = top; y < top + h; ++y) {
        std::uint8_t *s = &shown_[static_cast<std::size_t>(y) * w_ + left];
        const std::uint8_t *p = &pending_[static_cast<std::size_t>(y) * w_ + left];
        if (empty) {
            row_[0] = static_cast<std::uint8_t>(s[0] ^ 1);  // the transparent index
        } else if (transparent < 0) {
            std::memcpy(row_.data(), p, static_cast<std::size_t>(w));
        } else {
            // An unchanged pixel may show either its colour or the transparent
            // index: whichever continues the run before it.
            std::uint8_t last = 0xFF;
            // With t = 0, shown 4 7 4 and pending 7 7 4 become 7 7 0: the middle pixel is
            // unchanged but prolongs the run of 7. The starting 0xFF equals no colour index, so an
            // unchanged first pixel takes t.
            for (int x = 0; x < w; ++x) {
                const std::uint8_t out = p[x] != s[x] || p[x] == last ? p[x] : t;
                row_[x] = out;
                last = out;
            }
        }
        // Keeps shown_ in step with the decoder, so the next flush compares against the right
        // picture.
        if (!empty) std::memcpy(s, p, static_cast<std::size_t>(w));
        const std::uint8_t *line = row_.data();
        if (scale_ > 1) {
            bgi::widen_row(row_.data(), w, 1, scale_, wide_.data());
            line = wide_.data();
        }
        for (int i = 0; i < scale_; ++i)
            if (EGifPutLine(gif_, const_cast<std::uint8_t *>(line), w * scale_) == GIF_ERROR) {
                failed_ = true;
                return false;
            }
    }
    ++written_;
    total_cs_ += cs;
    return true;
}

// Closing writes the trailer and frees gif_ whether or not it succeeds, so the pointer is cleared
// to keep the destructor from closing it again. Afterwards ok() is false and no more frames are
// taken.
bool GifWriter::finish() {
    if (!ok()) return false;
    if (have_pending_ && !flush()) return false;
    have_pending_ = false;
    int err = 0;
    const int rc = EGifCloseFile(gif_, &err);
    gif_ = nullptr;
    return rc != GIF_ERROR;
}

}  // namespace anim
