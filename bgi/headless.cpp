// headless.cpp - backend hooks with no window, and PNG output.
#include "headless.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>

#include "device.h"

namespace bgi {
namespace {
// Feeds getch from a copied array or an open stream, one code per wait, and turns the canvas into
// PNG bytes in memory. play and play_from choose the source, backend_wait moves the next code into
// the device queue, and the hook hears of waits, the end of input and closing. When the source
// runs dry the process exits from inside the wait, so a caller must do its last work in the hook.
std::vector<unsigned char> g_codes;
std::size_t g_next = 0;
std::FILE *g_stream = nullptr;
bool g_read_error = false;
headless::Hook g_hook = nullptr;
void *g_user = nullptr;

void notify(headless::Event e) {
    if (g_hook) g_hook(e, g_user);
}
}  // namespace

void backend_open(int, int) {}
void backend_title(const char *) {}
void backend_drawn() {}

void backend_wait() {
    // Sent before a code is taken, so the hook sees the picture as the earlier codes left it.
    notify(headless::Event::Waiting);
    // A stream takes precedence over the array, which is why play resets g_stream.
    if (g_stream) {
        const int c = std::getc(g_stream);
        if (c != EOF) {
            queue_push(dev.keys, static_cast<unsigned char>(c));
            return;
        }
        // getc returns EOF for both the end and a failure; ferror tells them apart. Set before
        // InputEnd so that the hook can already ask read_error().
        g_read_error = std::ferror(g_stream) != 0;
    } else if (g_next < g_codes.size()) {
        queue_push(dev.keys, g_codes[g_next++]);
        return;
    }
    notify(headless::Event::InputEnd);
    std::exit(0);
}

void backend_close() { notify(headless::Event::Closed); }

namespace headless {

void play(const unsigned char *codes, std::size_t n) {
    g_codes.assign(codes, codes + n);
    g_next = 0;
    g_stream = nullptr;
}

void play_from(std::FILE *codes) {
    g_codes.clear();
    // The stream is only borrowed: nothing here closes it, and it must stay open while codes are
    // read.
    g_stream = codes;
    g_read_error = false;
}

bool read_error() { return g_read_error; }

void on_event(Hook hook, void *user) {
    g_hook = hook;
    g_user = user;
}

const Canvas &picture() { return dev.canvas; }

bool encode_png(const Canvas &c, std::vector<unsigned char> &out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so the one cleanup below serves every later
    // call, and a partial file is dropped from out.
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
    png_set_IHDR(png, info, c.w, c.h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[16];
    for (int i = 0; i < 16; ++i) {
        // Each cast keeps the low eight bits: 0xAA5500 gives 0xAA, then 0x55 from 0xAA55, then
        // 0x00.
        pal[i].red = static_cast<png_byte>(kPalette[i] >> 16);
        pal[i].green = static_cast<png_byte>(kPalette[i] >> 8);
        pal[i].blue = static_cast<png_byte>(kPalette[i]);
    }
    png_set_PLTE(png, info, pal, 16);
    // Run-length matching: these pictures are long runs of one colour, and
    // it takes half the time of the default search for a slightly larger file.
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // libpng reads w bytes from each row, so the padding up to stride stays out of the picture.
    for (int y = 0; y < c.h; ++y) png_write_row(png, c.px + static_cast<long long>(y) * c.stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace headless
}  // namespace bgi
