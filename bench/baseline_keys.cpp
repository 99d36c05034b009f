// The least Xlib program that answers a key by changing a rectangle and
// sending only that rectangle, through shared memory (MIT-SHM) as the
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
    XShmSegmentInfo shm{};
    std::vector<char> own;  // plain: the picture in the client's memory
    XImage *img = nullptr;
    if (plain) {
        own.resize(static_cast<std::size_t>(w) * h * 4);
        img = XCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, 0, own.data(), w, h, 32, 0);
        if (!img) return 1;
    } else {
        img = XShmCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, nullptr, &shm, w, h);
        if (!img) return 1;
        shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
        shm.shmaddr = img->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        if (shm.shmid < 0 || !XShmAttach(d, &shm)) return 1;
        XSync(d, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
    }
    GC gc = DefaultGC(d, scr);
    const auto put = [&](int x, int y, int pw, int ph) {
        if (plain) XPutImage(d, win, gc, img, x, y, x, y, pw, ph);
        else XShmPutImage(d, win, gc, img, x, y, x, y, pw, ph, False);
    };
    unsigned long colour = 0xC0FFFF;
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == Expose) put(0, 0, w, h);
        if (e.type != KeyPress) continue;
        colour ^= 0x3F00FF;  // the rectangle changes, the panel's corner with it
        for (int y = ry; y < ry + rh; ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(img->data + static_cast<long>(y) * img->bytes_per_line);
            for (int x = rx; x < rx + rw; ++x) row[x] = (x / n + y / n) % 3 ? static_cast<std::uint32_t>(colour) : 0;
        }
        put(rx, ry, rw, rh);
        XSync(d, False);
    }
}
