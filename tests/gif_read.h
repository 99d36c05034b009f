// gif_read.h - an animated GIF decoded by giflib and played back as a viewer
// would show it: each image drawn over the picture (transparent pixels keep
// what was there), one picture of colour indices per frame.
#ifndef TESTS_GIF_READ_H
#define TESTS_GIF_READ_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GifPlayback {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool loops_forever = false;  // NETSCAPE2.0 with a loop count of 0
    std::vector<int> delays_cs;
};

// Calls on_frame with the picture after each image; the palette must be the
// viewer's 16 colours, in order.
GifPlayback play_gif(const std::string &bytes,
                     const std::function<void(const std::vector<std::uint8_t> &)> &on_frame);

#endif
