// sdl_keys.h - SDL2 keyboard events into key codes.
#ifndef BGI_SDL_KEYS_H
#define BGI_SDL_KEYS_H

#include <SDL.h>

#include "bgi/keys.h"

namespace bgi {

// Queues the codes of one event. A printable key arrives as SDL_KEYDOWN and
// SDL_TEXTINPUT: its character is taken from the text only, so it is queued
// once; keys without text (Escape, Enter, Ctrl+letter, arrows, ...) from the
// key event. Auto-repeat repeats.
void sdl_translate(const SDL_Event &e, KeyQueue &q);

}  // namespace bgi

#endif
