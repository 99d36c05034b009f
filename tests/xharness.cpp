// xharness.cpp - X server, child processes and the window as a user sees it.
#include "xharness.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <thread>

#include "bgi/canvas.h"
#include "bgi/headless/headless_png.h"
#include "viewer_run.h"
#include "bgi/sdl/x11_connect.h"

// Runs the display servers a test needs and acts on a window as a user would, with real pointer
// and key events and by reading its pixels back. The server objects own child processes and must
// outlive the clients that use their display; their destructors stop the processes and remove the
// files. An XView connects to a display by name, finds a window by caption or size, and its id
// then goes into the other calls. Pictures are compared as palette indices, polled until they
// match or a deadline passes, since the client draws in its own time.
Xvfb::Xvfb(int width, int height) {
    int p[2];
    if (pipe(p)) return;
    // -displayfd: the server picks a free display and writes its number when ready.
    server_ = new Child({"/usr/bin/Xvfb", "-displayfd", std::to_string(p[1]), "-screen", "0",
                         std::to_string(width) + "x" + std::to_string(height) + "x24",
                         "-nolisten", "tcp", "-noreset"},
                        {"PATH=/usr/bin:/bin"});
    // With this copy of the write end closed, the read below meets end of file if the server dies
    // before it writes a number, and does not wait for bytes from ourselves.
    close(p[1]);
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(60);
    // Poll wakes every 100 ms so that a server that has exited is noticed long before the 60 s are
    // up. The number is complete only at its newline: the bytes "1", "2", newline give ":12", and
    // any other ending leaves display_ unset.
    while (Clock::now() < end) {
        pollfd fd{p[0], POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char c;
            const ssize_t k = read(p[0], &c, 1);
            if (k <= 0) break;
            if (c == '\n') {
                display_ = ":" + number;
                break;
            }
            number += c;
        }
        if (!server_->running()) break;
    }
    close(p[0]);
}

// Deleting null does nothing, so this also holds after stop().
Xvfb::~Xvfb() { delete server_; }

// The compositor gets a runtime directory of its own, so its socket cannot meet that of another
// session. ok_ is set only once the socket's file is there; a failed mkdtemp, a server that exits
// or 60 s without the file leave it unset.
Weston::Weston(const std::string &x_display, int scale, int width, int height, const char *shell) {
    // An array and not a pointer to a literal: mkdtemp writes the chosen name over the six X's.
    char dir[] = "/tmp/lissajous-xdg-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    server_ = new Child({"/usr/bin/weston", "--backend=x11-backend.so", std::string("--shell=") + shell, "--no-config",
                         "--idle-time=0", "--socket=" + socket_, "--scale=" + std::to_string(scale),
                         "--width=" + std::to_string(width), "--height=" + std::to_string(height)},
                        {"PATH=/usr/bin:/bin", "DISPLAY=" + x_display, "XDG_RUNTIME_DIR=" + dir_});
    const std::string sock = dir_ + "/" + socket_;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && server_->running()) {
        if (access(sock.c_str(), F_OK) == 0) {
            ok_ = true;
            break;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

// The server goes first, as it still uses the directory. An empty dir_ means none was made, and
// then there is nothing to remove.
Weston::~Weston() {
    delete server_;
    if (!dir_.empty()) Child({"/bin/rm", "-rf", dir_}, {}).wait(milliseconds(10000));
}

namespace {

// A cursor theme whose arrow is one transparent pixel, so that the cursor
// weston draws for the window never covers the picture the test compares.
// (An Xcursor file: its header, one table entry, one 1x1 image.)
void write_clear_cursor_theme(const std::string &dir) {
    // The results are ignored because client_env() may be called more than once, and from the
    // second call on the directories are there already.
    mkdir((dir + "/clear").c_str(), 0755);
    mkdir((dir + "/clear/cursors").c_str(), 0755);
    // Sizes and offsets are in bytes, at four to a word: the header's 4 words make 16, the table
    // entry's 3 make 12, so the image starts at 28. Its own header is 9 words, hence 36. Adding a
    // table entry would move that offset.
    const std::uint32_t words[] = {
        0x72756358u, 16, 0x10000, 1,                    // "Xcur", header size, version, entries
        0xfffd0002u, 24, 28,                            // an image of nominal size 24, at byte 28
        36, 0xfffd0002u, 24, 1, 1, 1, 0, 0, 0,          // its header: 1x1, hot spot 0,0, no delay
        0,                                              // one pixel, ARGB, fully transparent
    };
    if (std::FILE *f = std::fopen((dir + "/clear/cursors/left_ptr").c_str(), "wb")) {
        std::fwrite(words, sizeof words, 1, f);  // little-endian, as Xcursor files are
        std::fclose(f);
    }
}

}  // namespace

// Builds on env_for(""), which leaves out any X display, so that the client has only the Wayland
// socket to go to. The variables set here are first taken out of the inherited ones, so none
// appears twice. Leak detection is switched off at the end of ASAN_OPTIONS, where a later setting
// overrides an earlier one.
std::vector<std::string> Weston::client_env() const {
    write_clear_cursor_theme(dir_);
    std::vector<std::string> env = env_for("");
    std::vector<std::string> out;
    for (const std::string &s : env)
        if (s.rfind("XDG_RUNTIME_DIR=", 0) != 0 && s.rfind("XCURSOR_", 0) != 0 && s.rfind("ASAN_OPTIONS=", 0) != 0)
            out.push_back(s);
    // Mesa's GL driver, which SDL loads for a window on Wayland, leaves
    // allocations in modules it unloads, which LeakSanitizer cannot name or
    // suppress: in a sanitized build the client is checked for everything
    // else.
    if (const char *asan = std::getenv("ASAN_OPTIONS")) out.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
    out.push_back("WAYLAND_DISPLAY=" + socket_);
    out.push_back("XDG_RUNTIME_DIR=" + dir_);
    out.push_back("XCURSOR_PATH=" + dir_);
    out.push_back("XCURSOR_THEME=clear");
    // The same nominal size as the one image in the theme's file.
    out.push_back("XCURSOR_SIZE=24");
    return out;
}

std::string Weston::log() { return server_ ? server_->output() : ""; }

// Forks processes that open and close the display without pause, as load on the server. Each has
// its own slot in memory that stays shared across fork; in ordinary memory a child would count in
// its private copy and the test would see zeros. A slot goes up on every turn of the loop, whether
// the display opened or not.
ConnectingClients::ConnectingClients(const std::string &display, int count) {
    const std::size_t bytes = sizeof(long) * static_cast<std::size_t>(count);
    void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    counts_ = static_cast<long *>(shared);
    mapped_ = bytes;
    for (int i = 0; i < count; ++i) {
        counts_[i] = 0;
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
            for (;;) {
                if (Display *d = XOpenDisplay(display.c_str())) XCloseDisplay(d);
                __atomic_add_fetch(&counts_[i], 1, __ATOMIC_RELAXED);
            }
        }
        if (pid > 0) pids_.push_back(pid);
    }
}

// All are killed before the first is waited for, so they end side by side, and the waits leave no
// zombies.
ConnectingClients::~ConnectingClients() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    if (counts_) munmap(counts_, mapped_);
}

namespace {

// Copies bytes both ways until either side closes.
[[noreturn]] void relay(int a, int b) {
    char buf[65536];
    for (;;) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        // A relay leaves by _exit, so that the exit handlers and unwritten stdio buffers it got
        // from the test by fork do not run or print a second time.
        if (poll(p, 2, -1) < 0) _exit(0);
        for (int i = 0; i < 2; ++i) {
            // A hang-up or an error is read too: the read then returns 0 or less, which ends the
            // relay and with it both connections.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t k = read(p[i].fd, buf, sizeof buf);
            if (k <= 0) _exit(0);
            // A write may take only a part. Of 100 bytes with 60 taken, the next turn offers the
            // last 40 from buf + 60.
            for (ssize_t done = 0; done < k;) {
                const ssize_t w = write(p[1 - i].fd, buf + done, static_cast<std::size_t>(k - done));
                if (w <= 0) _exit(0);
                done += w;
            }
        }
    }
}

// The path is cut to what sun_path holds, its ending zero included.
sockaddr_un unix_address(const std::string &path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
}

}  // namespace

// Puts a socket of its own before a real display: some connections are dropped, the others passed
// on by a relay process each. A real display ":5" is reached at /tmp/.X11-unix/X5. If no number is
// free or listening fails, display_ is empty and no process is started.
FlakyDisplay::FlakyDisplay(const std::string &real, int drops) {
    const std::string real_path = "/tmp/.X11-unix/X" + real.substr(real.rfind(':') + 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // Numbers 600 to 699 stay clear of the 700 to 799 that x11_connect_test.cpp uses for its
    // sockets.
    for (int n = 600; n < 700 && display_.empty(); ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(path.c_str(), F_OK) == 0) continue;
        const sockaddr_un a = unix_address(path);
        if (bind(listener, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
            display_ = ":" + std::to_string(n);
            path_ = path;
        }
    }
    // path_ is kept here, so the destructor still removes the file if bind had made one.
    if (display_.empty() || listen(listener, 16) != 0) {
        close(listener);
        display_.clear();
        return;
    }
    // Listening began before the fork, so a client may connect as soon as the constructor returns;
    // it waits in the queue until the child accepts.
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        signal(SIGCHLD, SIG_IGN);  // the relays reap themselves
        for (int i = 0;; ++i) {
            const int c = accept(listener, nullptr, nullptr);
            if (c < 0) continue;
            // Drops and passes alternate until the drops are used up. With drops = 2, connections
            // 0 and 2 are dropped, 1 and 3 pass, and from 4 on all pass.
            if (i % 2 == 0 && i < 2 * drops) {
                const linger reset{1, 0};  // the client sees ECONNRESET
                setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                close(c);
                continue;
            }
            if (fork() == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                close(listener);
                const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un a = unix_address(real_path);
                if (connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) _exit(1);
                relay(c, s);
            }
            // The relay holds its own copy. If this one stayed open, the client would not see its
            // connection end when the relay exits.
            close(c);
        }
    }
    // Only the accepting child needs the listener from here on.
    close(listener);
}

// The relays are children of the killed process and die with it by their death signal. The
// socket's file outlives its socket, so it is unlinked, or its number would look taken to the next
// FlakyDisplay.
FlakyDisplay::~FlakyDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!path_.empty()) unlink(path_.c_str());
}

// The children go on counting during the sum, so this is a running total; the atomic load keeps
// each slot's value whole.
long ConnectingClients::connections() {
    long n = 0;
    for (std::size_t i = 0; i < pids_.size(); ++i) n += __atomic_load_n(&counts_[i], __ATOMIC_RELAXED);
    return n;
}

// Ends the server before the object does, for a test of a lost display. The null pointer keeps the
// destructor from deleting it again.
void Xvfb::stop() {
    delete server_;
    server_ = nullptr;
}

// The test's environment without what would steer the program: another display, SDL's settings and
// the program's own. An empty display adds no DISPLAY at all.
std::vector<std::string> env_for(const std::string &display) {
    std::vector<std::string> env;
    for (const std::string &s : this_env()) {
        if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("SDL_", 0) == 0 ||
            s.rfind("LISSAJOUS_", 0) == 0)
            continue;
        env.push_back(s);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// The display may be busy with other clients connecting (the tests' own
// load among them): retried as the program retries.
XView::XView(const std::string &display) { dpy_ = bgi::x11_open(display, Clock::now() + std::chrono::seconds(30)); }

XView::~XView() {
    if (dpy_) XCloseDisplay(dpy_);
}

// Returns once the server has handled all requests sent so far; the client under test may still be
// busy with the events they caused.
void XView::sync() { XSync(dpy_, False); }

namespace {
// Prefers the UTF-8 name and falls back to the older WM_NAME. A window without the first property
// still gives Success but null data, hence both tests. The length 1024 counts 32-bit units, so up
// to 4096 bytes are read.
bool caption_of(Display *d, Window w, std::string &out) {
    Atom net = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, rest;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, net, 0, 1024, False, utf8, &type, &format, &n, &rest, &data) == Success && data) {
        out.assign(reinterpret_cast<char *>(data), n);
        XFree(data);
        return true;
    }
    char *name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        out = name;
        XFree(name);
        return true;
    }
    return false;
}

// Xlib's default handler ends the process on an error such as BadWindow. The handler is one for
// the whole process and stays in place after find().
int ignore_errors(Display *, XErrorEvent *) { return 0; }
}  // namespace

// Looks only at the root's direct children, so a window that a window manager has put in a frame
// is not found. The caption must match exactly and the window be viewable. It looks at least once,
// even with a deadline of 0, and returns 0 when time is up.
XWindow XView::find(const std::string &caption, milliseconds deadline) {
    XSetErrorHandler(ignore_errors);  // windows may vanish while we look
    const auto end = Clock::now() + deadline;
    do {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                std::string c;
                XWindowAttributes wa;
                if (caption_of(dpy_, kids[i], c) && c == caption && XGetWindowAttributes(dpy_, kids[i], &wa) &&
                    wa.map_state == IsViewable) {
                    const Window w = kids[i];
                    XFree(kids);
                    return w;
                }
            }
            if (kids) XFree(kids);
        }
        std::this_thread::sleep_for(milliseconds(5));
    } while (Clock::now() < end);
    return 0;
}

// The window's origin is translated to the root's coordinates, because the attributes give a
// position relative to the parent only. The starting values remain if the window is gone and
// errors are ignored: -1, -1 and a size of 0 x 0.
XView::Geometry XView::geometry(XWindow w) {
    XWindowAttributes wa{};
    XGetWindowAttributes(dpy_, w, &wa);
    int x = -1, y = -1;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y, wa.width, wa.height};
}

// For a window whose caption is not known. Children come in stacking order from the bottom, so of
// two with this size the lower one is returned.
XWindow XView::find_sized(int width, int height, milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    do {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XWindow found = 0;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n && !found; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable && a.width == width &&
                    a.height == height)
                    found = kids[i];
            }
            if (kids) XFree(kids);
        }
        if (found) return found;
        std::this_thread::sleep_for(milliseconds(10));
    } while (Clock::now() < end);
    return 0;
}

// The pointer moves in root coordinates: with the window at 100,50 a click at 10,20 goes to
// 110,70. The server hands the press to whatever window is on top there, so w must not be covered.
void XView::click(XWindow w, int x, int y) {
    const Geometry g = geometry(w);
    XTestFakeMotionEvent(dpy_, -1, g.x + x, g.y + y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    sync();
}

// Key events from key() name no window and go to the one with the focus. The window must be
// viewable, or the server refuses.
void XView::focus(XWindow w) {
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    sync();
}

void XView::resize(XWindow w, int width, int height) {
    XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
}

// Blocks for how_long. Override-redirect keeps a window manager from placing or framing the cover;
// when it is destroyed, the server exposes what lay beneath, and the client has to restore its
// picture.
void XView::cover(int x, int y, int width, int height, milliseconds how_long) {
    XSetWindowAttributes at{};
    at.override_redirect = True;
    at.background_pixel = WhitePixel(dpy_, DefaultScreen(dpy_));
    const Window c = XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &at);
    XMapRaised(dpy_, c);
    sync();
    std::this_thread::sleep_for(how_long);
    XDestroyWindow(dpy_, c);
    sync();
}

// Turns each pixel into its palette index, row by row; a colour outside the palette stays 255.
// Where two entries have the same colour the lower index wins. The result is empty if the server
// gives no image, as for a window that is unmapped or smaller than asked.
std::vector<std::uint8_t> XView::grab(XWindow w, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, 255);
    XImage *img = XGetImage(dpy_, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!img) return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(img, x, y) & 0xFFFFFF;
            for (int i = 0; i < 16; ++i)
                if (bgi::kPalette[i] == p) {
                    out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(i);
                    break;
                }
        }
    XDestroyImage(img);
    return out;
}

bool XView::wait_for(XWindow w, const std::vector<std::uint8_t> &want, milliseconds deadline, const char *name,
                     int scale) {
    // The wanted picture is always 640 x 480; at scale 2 the window is compared over 1280 x 960
    // pixels.
    const std::vector<std::uint8_t> big = scale == 1 ? want : blocks(want, 640, 480, scale);
    const auto end = Clock::now() + deadline;
    std::vector<std::uint8_t> got;
    do {
        got = grab(w, 640 * scale, 480 * scale);
        if (got == big) return true;
        std::this_thread::sleep_for(milliseconds(3));
    } while (Clock::now() < end);
    // After a failed last grab got is empty, and save_mismatch() reads both pictures up to the
    // same length.
    if (got.size() == big.size()) save_mismatch(name, big, got, 640 * scale, 480 * scale);
    return false;
}

// Replaces the whole resource string on the root window. Xlib reads it when a display is opened,
// so set it before the program starts.
void XView::set_resources(const std::string &text) {
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    XSync(dpy_, False);
}

// Passes when the picture stands at the top left in its own size with colour 0 around it. At a
// width of 800, pixel 700,10 must be 0 and pixel 10,2 must equal want[1290]. The cover makes the
// client redraw after the resize.
bool XView::resize_shows_unscaled(XWindow w, const std::vector<std::uint8_t> &want, int width, int height,
                                  milliseconds deadline) {
    resize(w, width, height);
    const Geometry g = geometry(w);
    cover(g.x, g.y, width, height, milliseconds(300));
    const auto end = Clock::now() + deadline;
    do {
        const std::vector<std::uint8_t> big = grab(w, width, height);
        // An empty grab must fail here, before the loops index into it.
        bool ok = geometry(w).width == width && !big.empty();
        for (int y = 0; y < height && ok; ++y)
            for (int x = 0; x < width && ok; ++x)
                ok = big[static_cast<std::size_t>(y) * width + x] == (x < 640 && y < 480 ? want[y * 640 + x] : 0);
        if (ok) return true;
        std::this_thread::sleep_for(milliseconds(5));
    } while (Clock::now() < end);
    return false;
}

// A keycode stands for a physical key, so a shifted character needs Shift held as well, as tap()
// does. The request is only flushed: the call does not wait for the server.
void XView::key(const char *keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(dpy_, code, down, CurrentTime);
    XFlush(dpy_);
}

void XView::tap(const char *keysym, bool shift) {
    if (shift) key("Shift_L", true);
    key(keysym, true);
    key(keysym, false);
    if (shift) key("Shift_L", false);
}

void XView::unmap(XWindow w) {
    XUnmapWindow(dpy_, w);
    sync();
}

void XView::map(XWindow w) {
    XMapWindow(dpy_, w);
    sync();
}

// Asks as a window manager does when its close button is pressed: the message goes to the window's
// client, which decides what to do. The window itself is not destroyed here.
void XView::close_request(XWindow w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XFlush(dpy_);
}

// Both pictures must have the same size. The difference has colour 0 where they agree and 12 where
// they do not. Files are named after the test's name, so a second mismatch under one name
// overwrites the first.
void save_mismatch(const char *name, const std::vector<std::uint8_t> &want, const std::vector<std::uint8_t> &got,
                   int width, int height) {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    const std::string base =
        (dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/" + name;
    std::vector<std::uint8_t> diff(want.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        diff[i] = want[i] == got[i] ? 0 : 12;
        differ += want[i] != got[i];
    }
    const std::pair<const char *, const std::vector<std::uint8_t> *> files[] = {
        {"-want.png", &want}, {"-got.png", &got}, {"-diff.png", &diff}};
    for (const auto &[suffix, px] : files) {
        std::vector<std::uint8_t> copy = *px;
        // The 255 that grab() leaves for a foreign colour is no index into 16 colours.
        for (auto &v : copy) v = v > 15 ? 13 : v;  // unknown colours show magenta
        std::vector<unsigned char> png;
        bgi::headless::encode_png(bgi::Canvas{copy.data(), width, height, width}, png);
        if (FILE *f = std::fopen((base + suffix).c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
    std::fprintf(stderr, "%s: %zu pixels differ; see %s-{want,got,diff}.png\n", name, differ, base.c_str());
}
