// sound_follow.h - what the window's sound does on every system, whichever
// device plays it. With LISSAJOUS_SOUND=1 the device is opened at the first
// frame and the sound follows every key after it; without the variable
// nothing here runs and no device is opened.
//
// The state reaches the sound's thread as one atomic word that it reads at
// every block: the key loop never waits for the sound, nor the sound for
// the key loop. At exit the sound fades out, so that the end does not click.
#ifndef SOUND_FOLLOW_H
#define SOUND_FOLLOW_H

#include <cstddef>

class FigurePlayer;

namespace sound_follow {

// With LISSAJOUS_SOUND=1, open() is called at the first frame, when the
// state to start from is known: true if a device plays from then on.
// Returns whether the variable asked for sound.
bool hook(bool (*open)());

// On the sound's thread: the player's next frames, following the latest state.
void fill(FigurePlayer &player, float *out, std::size_t frames);

// At exit, on the key loop's thread: asks for silence and waits, for at
// most 200 ms, until the sound's thread has faded to it.
void fade_out(void (*sleep_ms)(int));

// Whether the exit's fade-out has been asked for and has reached silence.
bool faded_out();

}  // namespace sound_follow

#endif
