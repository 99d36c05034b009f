// key_parts.h - where the viewer's time goes between a key and the screen:
// each step of its answer to one press, measured alone on the same data.
#ifndef BENCH_KEY_PARTS_H
#define BENCH_KEY_PARTS_H

#include <string>

#include "key_rounds.h"

// Medians, in µs, of each step for the key's rectangle at scale n.
struct KeyParts {
    double frame = 0;    // the full redraw: cleardevice, the axes, the curve, the texts
    double change = 0;   // finding the rectangle that changed, and keeping the picture shown
    double paint = 0;    // the rectangle from the palette into the window's 32-bit pixels, in n x n blocks
    double convert = 0;  // the same as before, in two steps: SDL's blit into 32 bits at 1:1,
    double scale = 0;    // then at 2x each row widened into blocks
    double send = 0;     // MIT-SHM PutImage of the rectangle, as SDL sends it
    double wait = 0;     // XSync: until the server has drawn it
};

KeyParts key_parts(const std::string &display, const KeyCase &k, int n);

// The words under the table on where a key's time goes, with this run's
// figures: parts[1] and parts[2] at 1x and 2x, b the rounds of Right.
std::string key_path_notes(const KeyParts parts[3], const KeyRounds &b);

#endif
