// sdl_keys.cpp - SDL2 keyboard events into key codes.
#include "bgi/sdl/sdl_keys.h"

namespace bgi {
namespace {

// The twenty keys that give 0 and a code, by scancode; keypad keys act as
// these with Num Lock off.
bool special_of(SDL_Scancode sc, Uint16 mod, Special *out) {
    // Scancodes name the key's position, so the keyboard layout has no effect here. These keys
    // come before the Num Lock test because they give their codes whatever its state.
    switch (sc) {
        case SDL_SCANCODE_UP: *out = Special::Up; return true;
        case SDL_SCANCODE_DOWN: *out = Special::Down; return true;
        case SDL_SCANCODE_LEFT: *out = Special::Left; return true;
        case SDL_SCANCODE_RIGHT: *out = Special::Right; return true;
        case SDL_SCANCODE_HOME: *out = Special::Home; return true;
        case SDL_SCANCODE_END: *out = Special::End; return true;
        case SDL_SCANCODE_PAGEUP: *out = Special::PageUp; return true;
        case SDL_SCANCODE_PAGEDOWN: *out = Special::PageDown; return true;
        case SDL_SCANCODE_INSERT: *out = Special::Insert; return true;
        case SDL_SCANCODE_DELETE: *out = Special::Delete; return true;
        default: break;
    }
    // Counts on F1 to F9 being consecutive in both enumerations: F3 is 2 past SDL_SCANCODE_F1 and
    // so becomes Special::F1 + 2. F10 and above fall through and end as false.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F9) {
        *out = static_cast<Special>(static_cast<int>(Special::F1) + (sc - SDL_SCANCODE_F1));
        return true;
    }
    if (mod & KMOD_NUM) return false;  // keypad digits then come as text
    switch (sc) {
        case SDL_SCANCODE_KP_8: *out = Special::Up; return true;
        case SDL_SCANCODE_KP_2: *out = Special::Down; return true;
        case SDL_SCANCODE_KP_4: *out = Special::Left; return true;
        case SDL_SCANCODE_KP_6: *out = Special::Right; return true;
        case SDL_SCANCODE_KP_7: *out = Special::Home; return true;
        case SDL_SCANCODE_KP_1: *out = Special::End; return true;
        case SDL_SCANCODE_KP_9: *out = Special::PageUp; return true;
        case SDL_SCANCODE_KP_3: *out = Special::PageDown; return true;
        case SDL_SCANCODE_KP_0: *out = Special::Insert; return true;
        case SDL_SCANCODE_KP_PERIOD: *out = Special::Delete; return true;
        case SDL_SCANCODE_KP_5: *out = Special::Centre; return true;
        default: return false;
    }
}

// Character keys that SDL gives no text for.
int control_code(const SDL_Keysym &k) {
    switch (k.sym) {
        case SDLK_ESCAPE: return 27;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        default: break;
    }
    // Letters are consecutive, so Ctrl+C gives 'c' - 'a' + 1 = 3 and Ctrl+Z gives 26. With Alt or
    // KMOD_MODE (AltGr) also held it is no control code, since such combinations can type a
    // character.
    if ((k.mod & KMOD_CTRL) && !(k.mod & (KMOD_ALT | KMOD_MODE)) && k.sym >= SDLK_a &&
        k.sym <= SDLK_z)
        return k.sym - SDLK_a + 1;
    // No code: the caller queues only values from 0 up.
    return -1;
}

}  // namespace

void sdl_translate(const SDL_Event &e, KeyQueue &q) {
    // The KMOD_MODE exception mirrors control_code, which gives nothing while that modifier is
    // held; without it, characters typed with AltGr and Ctrl together would be lost.
    if (e.type == SDL_TEXTINPUT) {
        // With Ctrl held the key event has given the control code already.
        if (!(SDL_GetModState() & KMOD_CTRL) || (SDL_GetModState() & KMOD_MODE))
            queue_utf8(q, e.text.text);
        return;
    }
    if (e.type != SDL_KEYDOWN) return;
    // Written only when special_of returns true, so it must not be read otherwise.
    Special s;
    if (special_of(e.key.keysym.scancode, e.key.keysym.mod, &s)) {
        queue_special(q, s);
        return;
    }
    // A plain printable key gives -1 and is dropped here, as its character follows in
    // SDL_TEXTINPUT.
    const int c = control_code(e.key.keysym);
    if (c >= 0) queue_push(q, static_cast<unsigned char>(c));
}

}  // namespace bgi

