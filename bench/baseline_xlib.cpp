// The least Xlib program that opens a 640x480 window and shows one picture:
// the lower limit for start-up and memory. A benchmark baseline.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

int main() {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int scr = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, 640, 480, 0, 0, 0);
    XStoreName(d, w, "baseline-xlib");
    XSelectInput(d, w, ExposureMask);
    XMapWindow(d, w);
    char *data = static_cast<char *>(std::malloc(640 * 480 * 4));
    XImage *img = XCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, 0, data, 640, 480, 32, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) XPutPixel(img, x, y, 0xFFFF00);
    GC gc = DefaultGC(d, scr);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == Expose) XPutImage(d, w, gc, img, 0, 0, 0, 0, 640, 480);
    }
}
