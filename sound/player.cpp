// player.cpp - the figure's player.
#include "sound/player.h"

namespace {

bool same(State x, State y) { return x.a == y.a && x.b == y.b && x.fi_st == y.fi_st; }

}  // namespace

// A fade lasts rate / 100 samples, 480 at 48000; the floor of 1 keeps the divisor in fill() above
// zero at rates below 100.
FigurePlayer::FigurePlayer(long rate, State s, bool faded_in)
    : rate_(rate), fade_(rate / 100 > 0 ? rate / 100 : 1), gain_(faded_in ? 0 : fade_) {
    // The first voice starts at full gain, so a faded-in start is shaped by gain_ alone.
    voices_[0] = Voice{s, fade_};
    count_ = 1;
}

// With the newest voice at fi_st 30 and shift 50, the sound is at 80 degrees; a state with fi_st
// 10 gets shift 70, and 10 + 70 is 80 again.
double FigurePlayer::glided(State s) const {
    const Voice &newest = voices_[count_ - 1];
    return newest.s.fi_st + newest.shift - s.fi_st;
}

void FigurePlayer::add(State s, double shift) {
    // There is no bounds check here: callers make sure count_ < kVoices. Being last in the array
    // is what makes a voice the rising one, so the previous newest starts to fall.
    voices_[count_++] = Voice{s, 0, shift};
    waiting_ = false;
}

void FigurePlayer::set(State s) {
    const Voice &newest = voices_[count_ - 1];
    if (glide_ != 0) {
        // The phase is the glide's: only a or b makes a new voice, at the
        // phase the glide has reached (when it comes in, if it must wait).
        const State t = target();
        if (s.a == t.a && s.b == t.b) return;
        if (s.a == newest.s.a && s.b == newest.s.b) {
            waiting_ = false;
            return;
        }
        if (count_ < kVoices) add(s, glided(s));
        else waiting_ = true, next_ = s;
        return;
    }
    // A leftover shift means the voice is not at its own fi_st, so even an equal state needs a new
    // voice, with shift 0.
    if (newest.shift != 0 && !waiting_) {
        // After a glide: to the exact phase asked for.
        if (count_ < kVoices) add(s);
        else waiting_ = true, next_ = s;
        return;
    }
    if (same(s, target())) return;
    if (same(s, voices_[count_ - 1].s)) {
        waiting_ = false;  // back to the newest voice before the waiting change began
        return;
    }
    if (count_ < kVoices) {
        add(s);
    } else {
        waiting_ = true;
        next_ = s;
    }
}

void FigurePlayer::fill(float *out, std::size_t frames) {
    const float full = static_cast<float>(fade_);
    for (std::size_t i = 0; i < frames; ++i, ++n_) {
        float l = 0, r = 0;
        bool ended = false;
        for (int k = 0; k < count_; ++k) {
            Voice &v = voices_[k];
            // Older voices keep the shift they had when replaced; only the newest goes on gliding.
            if (k == count_ - 1) {
                if (v.gain < fade_) ++v.gain;
                if (glide_ != 0) {
                    v.shift += glide_;
                    if (v.shift >= 360) v.shift -= 360;
                    if (v.shift < 0) v.shift += 360;
                }
            } else if (v.gain > 0 && --v.gain == 0) {
                ended = true;
            }
            if (v.gain == 0) continue;
            float vl, vr;
            if (v.shift == 0) figure_sample(v.s, rate_, n_, &vl, &vr);
            else figure_sample_at(v.s.a, v.s.b, v.s.fi_st + v.shift, rate_, n_, &vl, &vr);
            const float g = static_cast<float>(v.gain) / full;
            l += g * vl;
            r += g * vr;
        }
        if (ended) {
            int kept = 0;
            // Compacting keeps the order, so the newest voice stays last.
            for (int k = 0; k < count_; ++k)
                if (voices_[k].gain > 0 || k == count_ - 1) voices_[kept++] = voices_[k];
            count_ = kept;
            // The shift is worked out now, not when the change was asked for, because the glide
            // has moved on since. It needs count_ already updated, as glided() reads the last
            // voice.
            if (waiting_ && count_ < kVoices) add(next_, glide_ != 0 ? glided(next_) : 0);
        }
        // Moving from the current gain lets a stop during a fade-in turn round without a jump.
        // Voices and n_ advance even at zero gain.
        if (on_ && gain_ < fade_) ++gain_;
        if (!on_ && gain_ > 0) --gain_;
        if (gain_ < fade_) {
            const float g = static_cast<float>(gain_) / full;
            l *= g;
            r *= g;
        }
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
}
