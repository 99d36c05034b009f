// headless.h - the backend with no window: keys from a sequence, the picture
// readable in memory and as PNG.
//
// getch hands out the given codes one per wait. Each time it would wait the
// hook sees Event::Waiting (a frame is complete); when the codes run out it
// sees Event::InputEnd and the process ends with status 0, as if the window
// had been closed. closegraph gives Event::Closed.
#ifndef BGI_HEADLESS_H
#define BGI_HEADLESS_H

#include <cstddef>
#include <cstdio>
#include <vector>

#include "canvas.h"

namespace bgi::headless {

enum class Event { Waiting, InputEnd, Closed };
using Hook = void (*)(Event, void *user);

// The codes are copied.
void play(const unsigned char *codes, std::size_t n);
// The codes are read from the stream one at a time, as the viewer asks for
// them, so that memory does not grow with their number; a read error counts
// as their end and is told by read_error().
void play_from(std::FILE *codes);
bool read_error();
void on_event(Hook hook, void *user);

// The picture as it stands (empty before initwindow).
const Canvas &picture();

// PNG with an 8-bit palette of the 16 colours. False if libpng failed.
bool encode_png(const Canvas &c, std::vector<unsigned char> &out);

}  // namespace bgi::headless

#endif
