// The least Xlib program that answers a key by changing the panel's cells
// and sending only that rectangle (XPutImage): the lower limit for key
// press to new frame. A benchmark baseline.
// usage: baseline_keys [N]  (every pixel an N x N block, as the viewer at N)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

int main(int argc, char **argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1;
    Display *d = XOpenDisplay(nullptr);
    if (!d || n < 1) return 1;
    const int scr = DefaultScreen(d);
    const int w = 640 * n, h = 480 * n, cell_w = 100 * n, cell_h = 60 * n;
    Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, w, h, 0, 0, 0);
    XStoreName(d, win, "baseline-keys");
    XSelectInput(d, win, ExposureMask | KeyPressMask);
    XMapWindow(d, win);
    char *data = static_cast<char *>(std::calloc(static_cast<std::size_t>(w) * h, 4));
    XImage *img = XCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, 0, data, w, h, 32, 0);
    GC gc = DefaultGC(d, scr);
    unsigned long colour = 0xC0FFFF;
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == Expose) XPutImage(d, win, gc, img, 0, 0, 0, 0, w, h);
        if (e.type != KeyPress) continue;
        colour ^= 0x3F00FF;  // the digits' cells change
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x) XPutPixel(img, x, y, (x / n + y / n) % 3 ? colour : 0);
        XPutImage(d, win, gc, img, 0, 0, 0, 0, cell_w, cell_h);
        XFlush(d);
    }
}
