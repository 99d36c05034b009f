// headless.cpp - backend hooks with no window, and the run that drives them.
#include "bgi/headless/headless.h"

#include <cstdlib>

#include "bgi/device.h"

namespace bgi {
namespace {

// The run in progress, if any. Leaving the program is done by throwing
// through it: its frames hold nothing that needs more than unwinding.
struct Leave {
    headless::End end;
};

headless::Keys g_keys;
std::size_t g_next = 0;
const headless::FrameHook *g_hook = nullptr;
bool g_running = false;
headless::Trace g_trace = nullptr;

void frame_done() {
    if (g_hook && *g_hook && !(*g_hook)(dev.canvas)) throw Leave{headless::End::Stopped};
}

}  // namespace

void backend_open(const Canvas &) {}
void backend_title(const char *) {}
void backend_call(const Call &call) {
    if (g_trace) g_trace(call);
}
void backend_drawn() {}

void backend_wait() {
    if (!g_running) std::exit(0);
    frame_done();
    if (g_next < g_keys.count) {
        queue_push(dev.keys, g_keys.codes[g_next++]);
        return;
    }
    if (g_keys.stream) {
        const int c = std::getc(g_keys.stream);
        if (c != EOF) {
            queue_push(dev.keys, static_cast<unsigned char>(c));
            return;
        }
        throw Leave{std::ferror(g_keys.stream) ? headless::End::ReadError : headless::End::InputEnd};
    }
    throw Leave{headless::End::InputEnd};
}

void backend_close() {
    if (g_running) frame_done();
}

namespace headless {

Outcome run(int (*program)(), Keys keys, const FrameHook &on_frame) {
    g_keys = keys;
    g_next = 0;
    g_hook = &on_frame;
    g_running = true;
    Outcome out{End::Returned, 0};
    try {
        out.status = program();
    } catch (const Leave &leave) {
        out.end = leave.end;
    }
    g_running = false;
    g_hook = nullptr;
    g_keys = Keys{};
    return out;
}

const Canvas &picture() { return dev.canvas; }

void set_trace(Trace fn) { g_trace = fn; }

}  // namespace headless
}  // namespace bgi
