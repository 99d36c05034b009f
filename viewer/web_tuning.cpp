// web_tuning.cpp - one microphone read against the page's reference note:
// the page asks for a buffer of frames mono frames (a second at the
// context's rate, or at half or a third of it above 384 kHz), copies them to
// it, then asks for the reading against reference_hz, as JSON:
// {"ok":true,"a":3,"b":2,"cents":8.01,"hz":331.52,"text":"3:2 kwinta; ..."} or
// {"ok":false,"text":"reason"}.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reading/numbers.h"
#include "reading/tuning.h"

namespace {

constexpr int kTuneFrames = 384000;
std::vector<float> g_heard;

}  // namespace

// Null for more frames than kTuneFrames: the page never writes past the buffer.
extern "C" EMSCRIPTEN_KEEPALIVE float *lissajous_tune_buffer(int frames) {
    if (frames < 1 || frames > kTuneFrames) return nullptr;
    g_heard.resize(static_cast<std::size_t>(frames));
    return g_heard.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char *lissajous_tune(int rate, int frames, double reference_hz, int polish) {
    static std::string json;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(frames, 0)), g_heard.size());
    const float *heard = g_heard.data();
    const tuning::Tuning t = tuning::read(rate, 1, 0, [=](const Block &block) {
        for (std::size_t i = 0; i < count; i += 4096) block(heard + i, std::min<std::size_t>(4096, count - i));
        return true;
    }, reference_hz);
    if (t.ok())
        json = "{\"ok\":true,\"a\":" + std::to_string(t.a) + ",\"b\":" + std::to_string(t.b) + ",\"cents\":" +
               numbers::csv(t.cents, 3) + ",\"hz\":" + numbers::csv(t.hz, 3) + ",\"text\":\"" +
               tuning::tuning_text(t, polish != 0) + "\"}";
    else
        json = "{\"ok\":false,\"text\":\"" + tuning::no_tuning_text(t, polish != 0) + "\"}";
    return json.c_str();
}
