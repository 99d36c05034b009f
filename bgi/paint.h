// paint.h - a rectangle of the canvas's palette indices painted straight
// into a window's 32-bit pixels, every pixel an n x n block: the conversion
// and the scaling in one pass, with no picture in between.
#ifndef BGI_PAINT_H
#define BGI_PAINT_H

#include <cstdint>

namespace bgi {

// The rectangle x, y, w, h of src (rows src_pitch bytes apart, one index a
// pixel) as colours[index], in n x n blocks at n x, n y of dst (rows
// dst_pitch bytes apart, 4 bytes a pixel).
void paint_rect(const std::uint8_t *src, long src_pitch, int x, int y, int w, int h, const std::uint32_t colours[256], int n,
                unsigned char *dst, long dst_pitch);

}  // namespace bgi

#endif
