// pacer.h - when a window backend shows the picture: whenever getch waits,
// and at display rate while drawing goes on without waiting.
#ifndef BGI_PACER_H
#define BGI_PACER_H

#include <cstdint>

namespace bgi {

struct Pacer {
    static constexpr std::uint64_t kRefreshMs = 16;
    bool dirty = false;       // drawn since last shown
    std::uint64_t since = 0;  // when it first was, ms on a monotonic clock

    // After a drawing call: true when the picture is a refresh behind.
    bool drawn(std::uint64_t now_ms) {
        if (!dirty) {
            dirty = true;
            since = now_ms;
            return false;
        }
        return behind(now_ms);
    }
    bool behind(std::uint64_t now_ms) const { return dirty && now_ms - since >= kRefreshMs; }
    void shown() { dirty = false; }
};

}  // namespace bgi

#endif
