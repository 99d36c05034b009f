// x11_connect.cpp - connecting to an X server that may be busy.
#include "bgi/sdl/x11_connect.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bgi {
namespace {

// A non-blocking connect: true unless the peer refused or is not there.
// A full queue (EAGAIN) or a connect still in progress counts as there.
bool answers(int fd, const sockaddr *addr, socklen_t len) {
    // Callers pass the result of socket() unchecked, so a failed one ends here as not there.
    // Otherwise this function owns the descriptor and closes it before returning.
    if (fd < 0) return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    bool there = true;
    if (connect(fd, addr, len) != 0) {
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // Waits at most a second. If that runs out, there stays true: a slow peer has not
            // refused.
            if (poll(&p, 1, 1000) > 0) {
                // A socket turns writable when the connect has ended, whether it succeeded or
                // failed; SO_ERROR tells which.
                int err = 0;
                socklen_t n = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n);
                there = err == 0;
            }
        } else {
            there = errno == EAGAIN;
        }
    }
    close(fd);
    return there;
}

bool local_there(const std::string &path) {
    struct stat st;
    // A missing path or one that is not a socket means no server, without trying to connect.
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is too long as well, because the copy below includes the
    // terminating null.
    if (path.size() >= sizeof addr.sun_path) return true;  // cannot ask: it exists
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return answers(socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<sockaddr *>(&addr), sizeof addr);
}

bool tcp_there(const std::string &host, int number) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return false;
    bool there = false;
    // A host may resolve to several addresses, such as IPv6 and IPv4 for localhost; the first that
    // answers settles it.
    for (addrinfo *a = found; a && !there; a = a->ai_next)
        there = answers(socket(a->ai_family, a->ai_socktype, a->ai_protocol), a->ai_addr, a->ai_addrlen);
    freeaddrinfo(found);
    return there;
}

}  // namespace

bool x11_server_there(const std::string &display) {
    // [protocol/][host]:number[.screen]
    std::string name = display;
    std::string protocol;
    const std::size_t slash = name.find('/');
    // Splits "tcp/host:0" into "tcp" and "host:0". A name that starts with a slash is a socket's
    // path and stays whole.
    if (slash != std::string::npos && slash > 0 && name[0] != '/') {
        protocol = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    // The last colon, since an IPv6 host has its own: "[::1]:0" gives host "[::1]" and number 0.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = name.substr(0, colon);
    const char *digits = name.c_str() + colon + 1;
    char *end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    // The TCP port is 6000 plus the number, so 59535 gives 65535, the highest port. After the
    // digits only the end or a ".screen" part may follow.
    if (end == digits || number < 0 || number > 59535 || (*end && *end != '.')) return false;
    if (!host.empty() && host.back() == ':') return false;  // DECnet: not here
    if (!host.empty() && host[0] == '/') return local_there(host);  // a socket's own path
    // getaddrinfo takes an IPv6 address without its brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // No host, or "unix", means the local socket, unless the protocol asks for TCP by name; an
    // empty host then becomes localhost below.
    if ((host.empty() || host == "unix") && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
        return local_there("/tmp/.X11-unix/X" + std::to_string(number));
    return tcp_there(host.empty() ? "localhost" : host, static_cast<int>(number));
}

_XDisplay *x11_open(const std::string &display, std::chrono::steady_clock::time_point deadline) {
    Backoff backoff;
    for (;;) {
        // Tried before the deadline is looked at, so there is at least one attempt even when it
        // has passed. The deadline does not interrupt a call that blocks; probe_x11 has its
        // watchdog thread for that.
        if (Display *d = XOpenDisplay(display.c_str())) return d;
        if (!x11_server_there(display) || std::chrono::steady_clock::now() >= deadline) return nullptr;
        backoff.wait();
    }
}

void Backoff::wait() {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    // Successive waits are 5, 10, 20, 40, 80 and then 100 ms. The step lives in the object, so
    // each series of tries needs a Backoff of its own.
    ms_ = ms_ * 2 > 100 ? 100 : ms_ * 2;
}

}  // namespace bgi
