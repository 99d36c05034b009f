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
#ifndef PLAYER_H
#define PLAYER_H

#include <cstddef>

#include "sound.h"
#include "viewer.h"

class FigurePlayer {
public:
    static constexpr int kVoices = 6;

    // At full loudness, or with faded_in, fading in from silence.
    FigurePlayer(long rate, State s, bool faded_in = false);
    void set(State s);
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
        long gain;  // 0 (silent) .. fade_ (full)
    };
    void add(State s);

    long rate_, fade_;  // fade_: samples of a crossfade or a fade in or out
    Voice voices_[kVoices];
    int count_ = 0;  // voices_[count_ - 1] is the newest, rising; the rest fall
    bool waiting_ = false;
    State next_{};
    long long n_ = 0;
    bool on_ = true;
    long gain_;  // the fade in and out, 0 .. fade_
};

#endif
