// scale.h - the integer scale a window backend shows the picture at.
//
// The picture stays its own size; on a screen at the desktop's scale s the
// window shows every pixel as an n x n block, n = floor(s + 0.5) (1.25 -> 1,
// 1.5 -> 2), a scale the user asks for (1 to 8) overriding the desktop's, then the
// largest n' <= n whose window fits the screen, and never below 1. Pure, so
// that the rules are tested on their own.
#ifndef BGI_SCALE_H
#define BGI_SCALE_H

namespace bgi {

constexpr int kMaxOverride = 8;

// The scale a text asks for (a program's setting, say), or 0 when it is
// null or not a whole number from 1 to kMaxOverride (then the desktop's
// scale is used).
int scale_override(const char *text);

// A desktop scale given as a whole number (GDK_SCALE), or 0 when it is not one.
int whole_scale(const char *text);

// The scale for a desktop scale s (1.0 when unknown), the override (0: none)
// and the room there is for a width x height picture.
int pick_scale(double desktop, int override_n, int width, int height, int room_w, int room_h);

// Fills one row of n x n blocks: n copies of each of the row's pixels, each
// of bytes bytes. Then the block row's other n - 1 rows are copies of it.
void widen_row(const unsigned char *src, int pixels, int bytes, int n, unsigned char *dst);

// The rectangle x, y, w, h of a picture (rows src_pitch bytes apart) as
// n x n blocks at n x, n y of another (rows dst_pitch bytes apart).
void widen_rect(const unsigned char *src, long src_pitch, int x, int y, int w, int h, int bytes, int n,
                unsigned char *dst, long dst_pitch);

}  // namespace bgi

#endif
