// display.h - the display the SDL window opens on, found before SDL
// looks: one line and a non-zero status when there is none, never a wait
// for ever or SDL's invisible drivers.
#ifndef BGI_SDL_DISPLAY_H
#define BGI_SDL_DISPLAY_H

#include <string>

namespace bgi {

// "cannot open the graphics window: why" on stderr, then status 1.
[[noreturn]] void fail(const std::string &why);
// SDL's reason, or the step that failed when it gives none.
std::string sdl_error(const char *step);

// Starts SDL's video on the display the environment names (X11 when DISPLAY
// is set, otherwise Wayland) and returns the desktop's scale as X11 tells it
// (1 when it cannot tell, and on Wayland).
double init_video();

// The room on the screen the window opens on (the one at the top-left), in
// SDL's window units.
void screen_room(int *w, int *h);

}  // namespace bgi

#endif
