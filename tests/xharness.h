// xharness.h - an X server of the test's own, the viewer as a child process,
// and a user's view of its window: pixels, real key presses, close requests.
// Every wait has a deadline; destructors stop the server and the child.
#ifndef TESTS_XHARNESS_H
#define TESTS_XHARNESS_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "child.h"

// Xlib's own names stay out of the tests (its macros clash with GoogleTest).
struct _XDisplay;
using XWindow = unsigned long;

// Xvfb on a free display, 1024x768 (or the size given) at 24 bits.
class Xvfb {
public:
    explicit Xvfb(int width = 1024, int height = 768);
    ~Xvfb();
    const std::string &display() const { return display_; }
    void stop();  // the server goes away, as if it crashed
    bool ok() const { return !display_.empty(); }

private:
    Child *server_ = nullptr;
    std::string display_;
};

// The environment for a program on that display, with nothing else that
// picks a video driver.
std::vector<std::string> env_for(const std::string &display);

class XView {
public:
    explicit XView(const std::string &display);
    ~XView();
    bool ok() const { return dpy_ != nullptr; }
    // The mapped top-level window with this caption, or 0 at the deadline.
    XWindow find(const std::string &caption, milliseconds deadline);
    // The first mapped top-level window of this size, or 0 at the deadline.
    XWindow find_sized(int width, int height, milliseconds deadline);
    struct Geometry {
        int x, y, width, height;  // x, y: on the screen
    };
    Geometry geometry(XWindow w);
    void focus(XWindow w);
    void resize(XWindow w, int width, int height);
    // Puts a white window over the area for a while, then removes it.
    void cover(int x, int y, int width, int height, milliseconds how_long);
    // Colour indices of the top-left area; 255 for any other colour.
    std::vector<std::uint8_t> grab(XWindow w, int width = 640, int height = 480);
    // Waits until the window shows the 640x480 picture, every pixel as a
    // scale x scale block; false at the deadline.
    bool wait_for(XWindow w, const std::vector<std::uint8_t> &want, milliseconds deadline,
                  const char *name = "picture", int scale = 1);
    // The server's resource database, as xrdb sets it (Xft.dpi and the like).
    void set_resources(const std::string &text);
    // Resizes the window, covers all of it for a moment so that only the
    // program's own repaint can restore it, then waits until it shows the
    // 640x480 picture 1:1 at its top-left with black around it; false at the
    // deadline. (Right after a resize the server still holds the old picture.)
    bool resize_shows_unscaled(XWindow w, const std::vector<std::uint8_t> &want, int width, int height,
                               milliseconds deadline);
    void key(const char *keysym, bool down);
    void tap(const char *keysym, bool shift = false);
    void close_request(XWindow w);
    // A click of the first button at that place in the window.
    void click(XWindow w, int x, int y);
    void unmap(XWindow w);
    void map(XWindow w);
    void sync();

private:
    _XDisplay *dpy_ = nullptr;
};

// weston on the X server (its X11 backend), with a socket and runtime
// folder of its own and the kiosk shell, which shows each window at the
// output's top-left. Its output is a window on the X server: there the test
// sees what weston shows and sends it keys. Stopped by the destructor.
class Weston {
public:
    Weston(const std::string &x_display, int scale, int width, int height, const char *shell = "kiosk-shell.so");
    ~Weston();
    bool ok() const { return ok_; }
    // The environment for a Wayland client of it: no DISPLAY.
    std::vector<std::string> client_env() const;
    std::string log();

private:
    Child *server_ = nullptr;
    std::string dir_, socket_ = "lissajous-wayland";
    bool ok_ = false;
};

// Other clients that connect to the display and disconnect again, in a
// loop, as a session's autostart programs or a polling harness do; stopped
// by the destructor.
class ConnectingClients {
public:
    ConnectingClients(const std::string &display, int count);
    ~ConnectingClients();
    long connections();  // how many they made so far

private:
    std::vector<pid_t> pids_;
    long *counts_ = nullptr;  // one per client, shared with it
    std::size_t mapped_ = 0;  // bytes of counts_
};

// A display in front of a real one that drops every other one of its first
// 2 x drops connections as soon as it is made, as a server with a full queue
// drops them (so that each of a program's connections meets one); the rest
// are relayed to the real server. Stopped by the destructor.
class FlakyDisplay {
public:
    FlakyDisplay(const std::string &real, int drops);
    ~FlakyDisplay();
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_, path_;
};

// Writes NAME-want.png, -got.png and -diff.png to $TEST_OUTPUT_DIR, else the temp folder.
void save_mismatch(const char *name, const std::vector<std::uint8_t> &want,
                   const std::vector<std::uint8_t> &got, int width, int height);

#endif
