// headless_png.cpp - pictures as PNG through libpng.
#include "bgi/headless/headless_png.h"

#include <png.h>
#include <zlib.h>

#include "bgi/scale.h"

namespace bgi::headless {

// Writes the canvas row by row through libpng into out, replacing what it held; on any failure out
// is left empty or the call returns before libpng starts. A callback appends each chunk libpng
// produces, so no file is involved. Canvas bytes go out unchanged as palette indices, and at a
// scale above 1 each row is widened once and written scale times.
bool encode_png(const Canvas &c, std::vector<unsigned char> &out, int scale) {
    if (scale < 1) return false;
    // Declared ahead of setjmp, so an error jump does not skip its construction or destructor.
    std::vector<png_byte> wide(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(scale));
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here with a nonzero result, from any later png call.
    // The partial output is dropped so that a cut-off picture is not handed on.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t len) {
            auto *v = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + len);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(c.w) * scale, static_cast<png_uint_32>(c.h) * scale, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[16];
    for (int i = 0; i < 16; ++i) {
        pal[i].red = static_cast<png_byte>(kPalette[i] >> 16);
        pal[i].green = static_cast<png_byte>(kPalette[i] >> 8);
        pal[i].blue = static_cast<png_byte>(kPalette[i]);
    }
    png_set_PLTE(png, info, pal, 16);
    // Run-length matching: these pictures are long runs of one colour, and
    // it takes half the time of the default search for a slightly larger file.
    png_set_compression_strategy(png, Z_RLE);
    // Writes the header and palette set above, so those have to be in place before this call.
    png_write_info(png, info);
    for (int y = 0; y < c.h; ++y) {
        // Steps by stride, not width, because rows may carry padding that must not reach the
        // picture.
        const png_byte *row = c.px + static_cast<long long>(y) * c.stride;
        if (scale == 1) {
            png_write_row(png, row);
            continue;
        }
        widen_row(row, c.w, 1, scale, wide.data());
        for (int i = 0; i < scale; ++i) png_write_row(png, wide.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace bgi::headless
