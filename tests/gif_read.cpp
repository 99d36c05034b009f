// gif_read.cpp - GIF playback over giflib's decoder.
#include "gif_read.h"

#include <gif_lib.h>

#include <cstring>

#include "bgi/canvas.h"

namespace {
// Plays a GIF held in memory and hands the caller the composed picture after each image. giflib
// pulls the bytes through read_in(), which advances the position kept in Source, and DGifSlurp
// decodes the whole file before its contents are checked. play_gif() then compares the palette,
// looks for the loop block and draws the images in order onto one buffer of colour indices, so
// each frame builds on the ones before. A rejection can come after on_frame has already seen
// earlier frames, so callers need to look at ok as well.
struct Source {
    const std::string *bytes;
    std::size_t at = 0;
};
int read_in(GifFileType *gif, GifByteType *buf, int len) {
    auto *s = static_cast<Source *>(gif->UserData);
    // at never passes size(), so the subtraction cannot wrap; at the end of the data n is 0, which
    // giflib takes as a failed read.
    const std::size_t n = std::min(static_cast<std::size_t>(len), s->bytes->size() - s->at);
    std::memcpy(buf, s->bytes->data() + s->at, n);
    s->at += n;
    return static_cast<int>(n);
}
}  // namespace

GifPlayback play_gif(const std::string &bytes,
                     const std::function<void(const std::vector<std::uint8_t> &)> &on_frame) {
    GifPlayback out;
    Source src{&bytes};
    int err = 0;
    GifFileType *gif = DGifOpen(&src, read_in, &err);
    if (!gif) {
        out.error = GifErrorString(err);
        return out;
    }
    auto fail = [&](const std::string &why) {
        out.error = why;
        DGifCloseFile(gif, &err);
        return out;
    };
    if (DGifSlurp(gif) != GIF_OK) return fail(std::string("decoding: ") + GifErrorString(gif->Error));
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    const ColorMapObject *map = gif->SColorMap;
    if (!map || map->ColorCount != 16) return fail("no global palette of 16 colours");
    for (int i = 0; i < 16; ++i) {
        const GifColorType c = map->Colors[i];
        // Packs the entry as 0xRRGGBB: red 255, green 128, blue 0 becomes 0xFF8000.
        if ((static_cast<std::uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue) != bgi::kPalette[i])
            return fail("palette entry " + std::to_string(i) + " is not the viewer's colour");
    }
    // The loop block comes before the first image, so giflib files it there.
    auto find_loop = [&](const ExtensionBlock *blocks, int count) {
        // The loop count sits in the block after the identifier, so blocks are examined in pairs
        // and the last one is never taken as a first.
        for (int i = 0; i + 1 < count; ++i) {
            const ExtensionBlock &e = blocks[i], &d = blocks[i + 1];
            if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
                !std::memcmp(e.Bytes, "NETSCAPE2.0", 11) && d.ByteCount == 3 && d.Bytes[0] == 1)
                out.loops_forever = d.Bytes[1] == 0 && d.Bytes[2] == 0;
        }
    };
    find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    if (gif->ImageCount > 0) find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(out.width) * out.height,
                                      static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &im = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) != GIF_OK) return fail("no control block");
        // Only the modes that leave the image in place are accepted, because the next image is
        // drawn over the same buffer.
        if (gcb.DisposalMode != DISPOSE_DO_NOT && gcb.DisposalMode != DISPOSAL_UNSPECIFIED)
            return fail("frame " + std::to_string(i) + " is disposed of");
        const GifImageDesc &d = im.ImageDesc;
        if (d.Interlace || d.ColorMap) return fail("interlaced frame or a palette of its own");
        // This keeps the writes into picture below within bounds, as Left + x and Top + y stay
        // inside the screen.
        if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Left + d.Width > out.width ||
            d.Top + d.Height > out.height)
            return fail("frame " + std::to_string(i) + " outside the screen");
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType v = im.RasterBits[y * d.Width + x];
                if (v >= 16) return fail("an index outside the palette");
                // With no transparent colour the field is -1, which no raster byte equals, so
                // every pixel of the image is written.
                if (v != gcb.TransparentColor)
                    picture[static_cast<std::size_t>(d.Top + y) * out.width + d.Left + x] = v;
            }
        out.delays_cs.push_back(gcb.DelayTime);
        on_frame(picture);
    }
    DGifCloseFile(gif, &err);
    out.ok = true;
    return out;
}
