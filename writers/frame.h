// frame.h - the viewer's frame as the snapshot tool writes it: whole or its
// icon square, on the program's black or on paper, as pixels or as vectors.
#ifndef WRITERS_FRAME_H
#define WRITERS_FRAME_H

#include <cstdint>
#include <vector>

#include "bgi/canvas.h"
#include "writers/vector.h"

namespace frame {

// The frame as written: whole, or the square around the curve.
bgi::Canvas shown(const bgi::Canvas &c, bool icon);

// The frame just drawn, as vectors: the curve through the points that
// rysuj_wykres draws, before they are truncated to pixels, and the axes and
// texts of the same frame drawn again without the curve.
vector::Figure figure_of_frame(bool icon, bool paper, bool polish);

// The frame for print, every pixel in its colour on paper (kept in keep).
bgi::Canvas on_paper(const bgi::Canvas &c, std::vector<std::uint8_t> &keep);

}  // namespace frame

#endif
