// key_rounds.cpp - key press to new frame, watched from outside as a user
// sees it: a key through XTest, then the window's top-left corner grabbed
// until it changes.
#include "key_rounds.h"

#include <algorithm>
#include <thread>

#include "measure.h"
#include "viewer/viewer.h"
#include "viewer_run.h"

namespace {

// 500 presses in the window of that caption at this scale, the key and its
// undoing in turn: the panel's digits at the top-left change with each. A
// press whose change is not seen within 2 s is counted as lost, not timed.
std::vector<double> key_latencies(XView &view, int scale, const KeyCase &k, const char *caption, int *lost) {
    const XWindow w = view.find(caption, milliseconds(5000));
    view.focus(w);
    view.tap(k.press);
    std::this_thread::sleep_for(milliseconds(200));
    std::vector<double> latency;
    for (int i = 0; i < 500; ++i) {
        const std::vector<std::uint8_t> before = view.grab(w, 100 * scale, 60 * scale);
        const char *key = i % 2 ? k.press : k.back;
        const auto t = Clock::now();
        view.key(key, true);
        bool changed = false;
        while (!(changed = view.grab(w, 100 * scale, 60 * scale) != before) && ms_since(t) < 2000) {
        }
        if (changed) latency.push_back(ms_since(t));
        else ++*lost;
        view.key(key, false);
    }
    return latency;
}

}  // namespace

KeyCase phase_keys() { return KeyCase{"a", "z", {'a'}, {'a', 'z'}, true}; }

KeyCase b_keys() { return KeyCase{"Right", "Left", {0, 77}, {0, 77, 0, 75}, false}; }

KeyRounds key_rounds(XView &view, const std::string &display, const std::string &bin_dir, const KeyCase &k,
                     const std::function<std::unique_ptr<Child>(int)> &start_viewer) {
    KeyRounds r;
    const std::vector<std::uint8_t> one = headless_frame(k.before), other = headless_frame(k.after);
    const bgi::Canvas now{const_cast<std::uint8_t *>(other.data()), 640, 480, 640};
    r.sent = bgi::changed_rect(now, one.data(), 640);
    for (int round = 0; round < 3; ++round)
        for (int n : {1, 2}) {
            {
                std::unique_ptr<Child> app = start_viewer(n);
                const std::vector<double> l = key_latencies(view, n, k, kCaption, &r.lost[n]);
                r.ours[n] = std::min(r.ours[n], percentile(l, 0.99));
                r.all_ours[n].insert(r.all_ours[n].end(), l.begin(), l.end());
            }
            std::vector<std::string> least{bin_dir + "/bench/baseline_keys", std::to_string(n), std::to_string(r.sent.x),
                                           std::to_string(r.sent.y), std::to_string(r.sent.w), std::to_string(r.sent.h)};
            if (!k.shared) least.push_back("plain");
            Child limit(least, env_for(display));
            r.limit[n] = std::min(r.limit[n], percentile(key_latencies(view, n, k, "baseline-keys", &r.limit_lost[n]), 0.99));
        }
    return r;
}
