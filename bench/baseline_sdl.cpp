// The least SDL2 program that opens a 640x480 window and shows one picture,
// with SDL's defaults (whatever surface path SDL picks). A benchmark baseline.
#include <SDL.h>

int main(int, char **) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window *w = SDL_CreateWindow("baseline-sdl", 0, 0, 640, 480, 0);
    if (!w) return 1;
    SDL_Surface *s = SDL_GetWindowSurface(w);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 0));
    SDL_UpdateWindowSurface(w);
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(w);
    }
    SDL_Quit();
    return 0;
}
