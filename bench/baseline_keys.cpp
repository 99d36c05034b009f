// The least Xlib program that answers a key by sending a rectangle of a
// picture made before it (two pictures, swapped at each key), through shared memory (MIT-SHM) as the
// viewer's window does where the server offers it, or with plain XPutImage:
// the lower limit for key press to new frame, given the rectangle the
// viewer sends for the same key. A benchmark baseline.
// usage: baseline_keys N X Y W H [plain]  (every pixel an N x N block, as
// the viewer at N; the rectangle in the picture's pixels)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "plain")) return 2;
    const bool plain = argc == 7;
    const int n = std::atoi(argv[1]);
    const int rx = std::atoi(argv[2]) * n, ry = std::atoi(argv[3]) * n;
    const int rw = std::atoi(argv[4]) * n, rh = std::atoi(argv[5]) * n;
    Display *d = XOpenDisplay(nullptr);
    if (!d || n < 1 || rw < 1 || rh < 1) return 1;
    const int scr = DefaultScreen(d);
    const int w = 640 * n, h = 480 * n;
    Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, w, h, 0, 0, 0);
    XStoreName(d, win, "baseline-keys");
    XSelectInput(d, win, ExposureMask | KeyPressMask);
    XMapWindow(d, win);
    // Two pictures made before the first key, the rectangle differing
    // between them (the panel's corner with it): a key only swaps which one
    // is sent, so the limit does the least a program can do per key.
    XShmSegmentInfo shm[2]{};
    std::vector<char> own[2];  // plain: the pictures in the client's memory
    XImage *img[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        if (plain) {
            own[k].resize(static_cast<std::size_t>(w) * h * 4);
            img[k] = XCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, 0, own[k].data(), w, h, 32, 0);
            if (!img[k]) return 1;
        } else {
            img[k] = XShmCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, nullptr, &shm[k], w, h);
            if (!img[k]) return 1;
            shm[k].shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img[k]->bytes_per_line) * h, IPC_CREAT | 0600);
            shm[k].shmaddr = img[k]->data = static_cast<char *>(shmat(shm[k].shmid, nullptr, 0));
            shm[k].readOnly = False;
            if (shm[k].shmid < 0 || !XShmAttach(d, &shm[k])) return 1;
            XSync(d, False);
            shmctl(shm[k].shmid, IPC_RMID, nullptr);  // gone once both sides have let go
        }
        const std::uint32_t colour = k ? 0xFF00C0 : 0xC0FFFF;
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(img[k]->data + static_cast<long>(y) * img[k]->bytes_per_line);
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
                row[x] = inside && (x / n + y / n) % 3 ? colour : 0;
            }
        }
    }
    GC gc = DefaultGC(d, scr);
    int shown = 0;
    const auto put = [&](int x, int y, int pw, int ph) {
        if (plain) XPutImage(d, win, gc, img[shown], x, y, x, y, pw, ph);
        else XShmPutImage(d, win, gc, img[shown], x, y, x, y, pw, ph, False);
    };
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == Expose) put(0, 0, w, h);
        if (e.type != KeyPress) continue;
        shown ^= 1;
        put(rx, ry, rw, rh);
        XSync(d, False);
    }
}
