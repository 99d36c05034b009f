// player.h - the one player of the figure's sound, for every program that
// sounds: the WAV writer, the window and the page (compiled to WebAssembly
// for its audio thread).
//
// It follows the state as it changes. Every change crossfades over about
// 10 ms from whatever is sounding, a crossfade still under way included:
// the newest voice's gain rises one step a sample while every older one
// falls one step, in whole steps, so the gains never add up to more than
// one. At most kVoices sound at once; a change that finds them all busy
// waits for the oldest to fall silent (the latest such change wins), so no
// voice is ever cut off. start() and stop() fade in and out over the same
// time. fill() allocates nothing, locks nothing and never waits: it runs on
// the audio thread.
//
// glide() moves the phase by itself, continuously: a phase moving at v
// degrees a second is the left tone detuned by v / 360 Hz, which is what a
// turning figure sounds like. While it glides, a change of the phase alone
// is the glide's own and changes nothing; a change of a or b crossfades
// from where the phase has got to. After it, the next state crossfades to
// its exact phase.
#ifndef PLAYER_H
#define PLAYER_H

#include <cstddef>
#include <cstdint>

#include "sound/sound.h"
#include "viewer/viewer.h"

class FigurePlayer {
public:
    static constexpr int kVoices = 6;

    // At full loudness, or with faded_in, fading in from silence.
    FigurePlayer(long rate, State s, bool faded_in = false);
    void set(State s);
    // Degrees a second that the phase moves by itself; 0 stops it.
    void glide(double degrees_per_second) { glide_ = degrees_per_second / static_cast<double>(rate_); }
    void start() { on_ = true; }
    void stop() { on_ = false; }
    bool on() const { return on_; }
    // Off, and faded out to silence.
    bool silent() const { return !on_ && gain_ == 0; }
    // The next frames, interleaved left, right.
    void fill(float *out, std::size_t frames);
    // Frames filled so far: the sample count that every voice is read at.
    long long position() const { return n_; }
    // The state the player is heading for.
    State target() const { return waiting_ ? next_ : voices_[count_ - 1].s; }

private:
    struct Voice {
        State s;
        long gain;         // 0 (silent) .. fade_ (full)
        double shift = 0;  // degrees the phase has moved from s.fi_st by gliding
    };
    void add(State s, double shift = 0);
    // The shift that puts s at the phase the newest voice has glided to.
    double glided(State s) const;

    long rate_, fade_;  // fade_: samples of a crossfade or a fade in or out
    Voice voices_[kVoices];
    int count_ = 0;  // voices_[count_ - 1] is the newest, rising; the rest fall
    bool waiting_ = false;
    State next_{};
    long long n_ = 0;
    bool on_ = true;
    long gain_;          // the fade in and out, 0 .. fade_
    double glide_ = 0;   // degrees a sample
};

// A state and whether it sounds, in one word: how a window's key loop
// hands them to its audio thread through one atomic, which never waits.
inline std::uint32_t packed_state(State s, bool on) {
    return static_cast<std::uint32_t>(s.a) | static_cast<std::uint32_t>(s.b) << 8 |
           static_cast<std::uint32_t>(s.fi_st) << 16 | (on ? 1u << 31 : 0u);
}
inline State unpacked_state(std::uint32_t w) {
    return State{static_cast<int>(w & 255), static_cast<int>(w >> 8 & 255), static_cast<int>(w >> 16 & 511)};
}
inline bool sounding(std::uint32_t w) { return (w >> 31) != 0; }

// The player following a packed word, as a window's audio thread does it
// at each block.
inline void follow_word(FigurePlayer &p, std::uint32_t w) {
    p.set(unpacked_state(w));
    if (sounding(w)) p.start(); else p.stop();
}

#endif
