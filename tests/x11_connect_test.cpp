// When a display's server is there (busy: try again) and when it is not
// (fail at once), on sockets of the test's own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bgi/sdl/x11_connect.h"

namespace {

// A listening socket, or with listen=false one whose listener is gone, at
// /tmp/.X11-unix/X<n> for a free n.
struct LocalSocket {
    int fd = -1, number = -1;
    std::string path;
    explicit LocalSocket(bool listening) {
        mkdir("/tmp/.X11-unix", 01777);  // where X servers put them, if none has yet
        for (int n = 700; n < 800 && number < 0; ++n) {
            const std::string p = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(p.c_str(), F_OK) == 0) continue;
            fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
            if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                number = n;
                path = p;
            } else {
                close(fd);
            }
        }
        if (listening) {
            listen(fd, 1);
        } else {
            close(fd);  // the file stays: a server that crashed
            fd = -1;
        }
    }
    ~LocalSocket() {
        if (fd >= 0) close(fd);
        if (!path.empty()) unlink(path.c_str());
    }
};

// A TCP port on loopback that listens, or with listening=false refuses.
struct TcpPort {
    int fd = -1, display = -1;
    explicit TcpPort(bool listening) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int n = 7400; n < 7500 && display < 0; ++n) {
            a.sin_port = htons(static_cast<uint16_t>(6000 + n));
            if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) display = n;
        }
        if (listening) listen(fd, 4);
        else close(fd), fd = -1;  // nobody on that port now
    }
    ~TcpPort() {
        if (fd >= 0) close(fd);
    }
};

TEST(X11Connect, ServerThereOrNot) {
    LocalSocket live(true), stale(false);
    TcpPort listening(true), refusing(false);
    ASSERT_GE(live.number, 0);
    ASSERT_GE(stale.number, 0);
    ASSERT_GE(listening.display, 0);
    ASSERT_GE(refusing.display, 0);
    const std::string l = std::to_string(live.number);
    const struct {
        std::string display;
        bool there;
    } cases[] = {
        {":" + l, true},
        {":" + l + ".0", true},
        {"unix:" + l, true},
        {"unix/:" + l, true},
        {live.path + ":0", true},  // a socket's own path
        {":" + std::to_string(stale.number), false},  // the file of a server that is gone
        {":799", false},  // no socket at all
        {"127.0.0.1:" + std::to_string(listening.display), true},
        {"tcp/localhost:" + std::to_string(listening.display), true},
        {"127.0.0.1:" + std::to_string(refusing.display), false},
        {"no-such-host.invalid:0", false},
        {"", false},
        {"nonsense", false},
        {":x", false},
        {":-1", false},
    };
    for (const auto &c : cases) EXPECT_EQ(bgi::x11_server_there(c.display), c.there) << "'" << c.display << "'";
}

TEST(X11Connect, AServerThatIsNotThereIsNotTriedAgain) {
    // With a minute to go, a missing display still fails as soon as it is
    // found missing: well within the test's own deadline of 30 s.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bgi::x11_open(":799", start + std::chrono::seconds(60)), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
