// Fuzz target: arbitrary key-code streams through the headless viewer. The
// parameters must stay within their limits and end where a plain model of
// the key rules puts them, and the last frame must be that model's frame.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device.h"
#include "graphics.h"
#include "headless.h"
#include "trevin.h"

extern int a, b, fi_st;
void rysuj_wykres();
void opis();
int lissajous_main();

namespace {

std::jmp_buf g_end;

// The codes ran out while the viewer waited: leave it there. Its frames on
// the way hold nothing that needs unwinding.
void on_event(bgi::headless::Event e, void *) {
    if (e == bgi::headless::Event::InputEnd) std::longjmp(g_end, 1);
}

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The model: the key rules, applied up to and including Escape.
    int ma = 5, mb = 8, mp = 0;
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

    a = 5, b = 8, fi_st = 0;  // a fresh start of the program
    bgi::headless::play(data, size);
    bgi::headless::on_event(on_event, nullptr);
    bool returned = false;
    if (setjmp(g_end) == 0) {
        require(lissajous_main() == 0);
        returned = true;
    }
    require(returned == escape);
    require(a == ma && b == mb && fi_st == mp);

    // The frame of those parameters, drawn afresh, must be the last one shown.
    const std::vector<std::uint8_t> shown = bgi::dev.pixels;
    cleardevice();
    uklad(8);
    rysuj_wykres();
    opis();
    require(bgi::dev.pixels == shown);
    return 0;
}
