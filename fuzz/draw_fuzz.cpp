// Fuzz target: arbitrary sequences of drawing calls with arbitrary int
// coordinates, colours and text bytes. Under AddressSanitizer any access
// outside the picture fails; the checks below fail on any broken contract.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bgi/device.h"
#include "bgi/graphics.h"

namespace {

// Past the end of the input every byte reads as 0, so a call whose arguments are cut short still
// runs, and the main loop then stops.
struct Reader {
    const std::uint8_t *p;
    std::size_t n;
    bool more() const { return n > 0; }
    std::uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    std::int32_t i32() {
        std::uint32_t v = 0;
        // Highest byte first: 00 00 01 02 gives 258. The shifts are done unsigned, so a set top
        // bit is no signed overflow.
        for (int k = 0; k < 4; ++k) v = v << 8 | byte();
        return static_cast<std::int32_t>(v);
    }
    // Mostly near the picture, sometimes anywhere in int.
    int coord() {
        // Three quarters of the modes give -879 to 719, since % keeps the sign: -1000 % 800 is
        // -200, less 80 is -280. The next eighth gives -8 to 71, for the small pictures; the rest
        // is any int.
        const std::uint8_t mode = byte();
        if (mode < 192) return static_cast<int>(static_cast<std::int16_t>(i32() & 0xFFFF) % 800) - 80;
        if (mode < 224) return static_cast<int>(byte() % 80) - 8;
        return i32();
    }
};

const bgi::Canvas &pic() { return bgi::dev.canvas; }
bool inside(long long x, long long y) { return x >= 0 && y >= 0 && x < pic().w && y < pic().h; }
// Checks no bounds itself, so inside() must hold first. Rows are stride apart, which may be more
// than w.
int at(int x, int y) { return pic().px[static_cast<long long>(y) * pic().stride + x]; }

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader r{data, size};
    // Mostly small pictures of odd sizes (rows padded to 4 bytes), sometimes the real one.
    static const int kSizes[][2] = {{640, 480}, {1, 1}, {7, 5}, {33, 17}, {2, 61}};
    const auto &size_of = kSizes[r.byte() % 5];
    initwindow(size_of[0], size_of[1]);
    while (r.more()) {
        // State before the call: what a call must leave alone is compared with these, and x0, y0
        // is also where a line starts.
        const int colour = bgi::dev.colour, x0 = bgi::dev.x, y0 = bgi::dev.y;
        switch (r.byte() % 7) {
            case 0: {
                const int c = r.i32();
                setcolor(c);
                // Only the low four bits count, also for negative values: -1 gives 15.
                require(bgi::dev.colour == (c & 15));
                break;
            }
            case 1: {
                const int x = r.coord(), y = r.coord();
                moveto(x, y);
                require(bgi::dev.x == x && bgi::dev.y == y && bgi::dev.colour == colour);
                break;
            }
            case 2: {
                const int x = r.coord(), y = r.coord();
                // Read before the call, as lineto could overwrite it.
                const int end_before = inside(x, y) ? at(x, y) : -1;
                lineto(x, y);
                require(bgi::dev.x == x && bgi::dev.y == y && bgi::dev.colour == colour);
                // With no movement the start and end pixel are the same one, and the two checks
                // below would contradict each other.
                const bool moved = x != x0 || y != y0;
                if (moved && inside(x, y)) require(at(x, y) == end_before);  // end pixel left out
                if (moved && inside(x0, y0)) require(at(x0, y0) == colour);  // start pixel painted
                break;
            }
            case 3: {
                const int x = r.coord(), y = r.coord(), c = r.i32();
                putpixel(x, y, c);
                require(bgi::dev.x == x0 && bgi::dev.y == y0 && bgi::dev.colour == colour);
                if (inside(x, y)) require(at(x, y) == (c & 15));
                break;
            }
            case 4: {
                const int l = r.coord(), t = r.coord(), rr = r.coord(), b = r.coord();
                rectangle(l, t, rr, b);
                require(bgi::dev.x == x0 && bgi::dev.y == y0 && bgi::dev.colour == colour);
                // Corners may come in either order or coincide; those off the picture are skipped.
                for (int cx : {l, rr})
                    for (int cy : {t, b})
                        if (inside(cx, cy)) require(at(cx, cy) == colour);
                break;
            }
            case 5: {
                const int x = r.coord(), y = r.coord();
                char text[24];
                const int len = r.byte() % 23;
                // Setting the low bit rules out a zero byte, so the text is exactly len long (0 to
                // 22), leaving room for the terminator.
                for (int k = 0; k < len; ++k) text[k] = static_cast<char>(r.byte() | 1);
                text[len] = '\0';
                outtextxy(x, y, text);
                require(bgi::dev.x == x0 && bgi::dev.y == y0 && bgi::dev.colour == colour);
                break;
            }
            case 6: {
                cleardevice();
                require(bgi::dev.x == 0 && bgi::dev.y == 0 && bgi::dev.colour == colour);
                // A sample of both edge columns, every seventh row, keeps frequent clears cheap.
                for (int y = 0; y < pic().h; y += 7) require(at(pic().w - 1, y) == 0 && at(0, y) == 0);
                break;
            }
        }
    }
    // Whatever the calls were, each pixel must still be an index into the 16 colours.
    for (int y = 0; y < pic().h; ++y)
        for (int x = 0; x < pic().w; ++x) require(at(x, y) < 16);
    return 0;
}
