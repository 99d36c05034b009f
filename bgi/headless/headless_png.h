// headless_png.h - a picture as PNG, with an 8-bit palette of the 16 colours.
#ifndef BGI_HEADLESS_PNG_H
#define BGI_HEADLESS_PNG_H

#include <vector>

#include "bgi/canvas.h"

namespace bgi::headless {

// With every pixel as a scale x scale block, each row widened as it is
// written. False if libpng failed.
bool encode_png(const Canvas &c, std::vector<unsigned char> &out, int scale = 1);

}  // namespace bgi::headless

#endif
