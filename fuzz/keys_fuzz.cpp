// Fuzz target: arbitrary key-code streams through the headless viewer. The
// parameters must stay within their limits and end where a plain model of
// the key rules puts them, and the last frame must be that model's frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bgi/device.h"
#include "bgi/graphics.h"
#include "bgi/headless/headless.h"
#include "viewer/viewer.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The model: the key rules, applied up to and including Escape.
    int ma = kStart.a, mb = kStart.b, mp = kStart.fi_st;
    bool escape = false;
    for (std::size_t i = 0; i < size && !escape; ++i) {
        switch (data[i]) {
            case 72: --ma; break;
            case 80: ++ma; break;
            case 75: --mb; break;
            case 77: ++mb; break;
            case 97: ++mp; break;
            case 122: --mp; break;
            case 27: escape = true; break;
            default: break;
        }
        ma = ma < 1 ? 1 : ma > 10 ? 10 : ma;
        mb = mb < 1 ? 1 : mb > 10 ? 10 : mb;
        mp = mp < 0 ? 0 : mp > 360 ? 360 : mp;
    }

    restart();  // a fresh start of the program
    const bgi::headless::Outcome end = bgi::headless::run(lissajous_main, bgi::headless::Keys{data, size, nullptr});
    const bool returned = end.end == bgi::headless::End::Returned;
    require(returned == escape);
    require(!returned || end.status == 0);
    require(a == ma && b == mb && fi_st == mp);

    // The frame of those parameters, drawn afresh, must be the last one shown.
    const std::vector<std::uint8_t> shown = bgi::dev.pixels;
    cleardevice();
    klatka();
    require(bgi::dev.pixels == shown);
    return 0;
}
