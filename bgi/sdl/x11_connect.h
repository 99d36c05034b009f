// x11_connect.h - connecting to an X server that may be busy.
//
// A server whose accept queue is full refuses a connection now and then
// (EAGAIN, ECONNRESET) while other clients connect: it is busy, not absent.
// These helpers tell the two apart and retry the busy case; the program's
// window backend and the tests' harness connect through them.
#ifndef BGI_X11_CONNECT_H
#define BGI_X11_CONNECT_H

#include <chrono>
#include <string>

struct _XDisplay;

namespace bgi {

// True when the display's server is there: its local socket exists and
// accepts (or is too busy to), or for a TCP display, the server does not
// refuse. A display name that cannot be parsed or resolved is not there.
bool x11_server_there(const std::string &display);

// XOpenDisplay, retried with a short back-off while the server is there,
// until the deadline. Null when it is not there (at once) or at the deadline.
_XDisplay *x11_open(const std::string &display, std::chrono::steady_clock::time_point deadline);

// The back-off between tries: 5 ms, doubling up to 100 ms.
class Backoff {
public:
    void wait();

private:
    int ms_ = 5;
};

}  // namespace bgi

#endif
