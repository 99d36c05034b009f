// viewer_run.cpp - child-process runs of the headless viewer.
#include "viewer_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "headless.h"

namespace {

int g_fd = -1;
std::array<int, 11> g_calls{};

void put(const void *p, std::size_t n) {
    const char *c = static_cast<const char *>(p);
    while (n) {
        const ssize_t k = write(g_fd, c, n);
        if (k <= 0) _exit(111);
        c += k;
        n -= static_cast<std::size_t>(k);
    }
}

void count_call(const bgi::Call &call) { ++g_calls[static_cast<int>(call.op)]; }

struct Header {
    char tag;  // 'F' frame, 'R' main returned
    int kind, a, b, fi_st, result;
    std::array<int, 11> calls;
};

void on_event(bgi::headless::Event e, void *) {
    Header h{'F', static_cast<int>(e), a, b, fi_st, 0, g_calls};
    g_calls = {};
    put(&h, sizeof h);
    const bgi::Canvas &c = bgi::headless::picture();
    put(c.px, static_cast<std::size_t>(c.w) * c.h);
}

bool get(int fd, void *p, std::size_t n) {
    char *c = static_cast<char *>(p);
    while (n) {
        const ssize_t k = read(fd, c, n);
        if (k <= 0) return false;
        c += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace

ViewerRun run_viewer(const std::vector<unsigned char> &codes) {
    int data[2], out[2];
    if (pipe(data) || pipe(out)) std::abort();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        close(data[0]);
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        g_fd = data[1];
        alarm(60);  // a hung viewer must not hang the tests
        bgi::headless::play(codes.data(), codes.size());
        bgi::headless::on_event(on_event, nullptr);
        bgi::dev.trace = count_call;
        const int r = lissajous_main();
        Header h{'R', 0, a, b, fi_st, r, {}};
        put(&h, sizeof h);
        std::fflush(nullptr);
        _exit(0);
    }
    close(data[1]);
    close(out[1]);
    ViewerRun run;
    Header h;
    while (get(data[0], &h, sizeof h)) {
        if (h.tag == 'R') {
            run.returned = true;
            run.main_result = h.result;
            continue;
        }
        Frame f{static_cast<Frame::Kind>(h.kind), h.a, h.b, h.fi_st, h.calls, {}};
        f.px.resize(kW * kH);
        if (!get(data[0], f.px.data(), f.px.size())) break;
        if (f.kind == Frame::InputEnd) {
            run.input_end = true;  // the same picture as the last Waiting frame
            continue;
        }
        if (f.kind == Frame::Closed) run.closed = true;
        run.frames.push_back(std::move(f));
    }
    close(data[0]);
    char buf[4096];
    ssize_t k;
    while ((k = read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(k));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::uint8_t> headless_frame(const std::vector<unsigned char> &codes) {
    return run_viewer(codes).frames.back().px;
}

std::vector<unsigned char> press(unsigned char code, int times) {
    std::vector<unsigned char> v;
    for (int i = 0; i < times; ++i) {
        v.push_back(0);
        v.push_back(code);
    }
    return v;
}

std::vector<unsigned char> operator+(std::vector<unsigned char> x, const std::vector<unsigned char> &y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
}
