// headless_png.h - a picture as PNG, with an 8-bit palette of the 16 colours.
#ifndef BGI_HEADLESS_PNG_H
#define BGI_HEADLESS_PNG_H

#include <vector>

#include "canvas.h"

namespace bgi::headless {

// False if libpng failed.
bool encode_png(const Canvas &c, std::vector<unsigned char> &out);

}  // namespace bgi::headless

#endif
