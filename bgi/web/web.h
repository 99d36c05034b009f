// web.h - what the page's own code asks of the web backend.
#ifndef BGI_WEB_H
#define BGI_WEB_H

#include <vector>

namespace bgi::web {

// Codes that getch takes before any key of the page's, one per wait, with no
// frame shown until they are used up: a start from a state.
void preload(const std::vector<unsigned char> &codes);

}  // namespace bgi::web

#endif
