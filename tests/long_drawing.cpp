// A program that draws for a second and a half without waiting for a key:
// one yellow column every 5 ms, then it waits.
#include <chrono>
#include <thread>

#include "bgi/graphics.h"

int main() {
    initwindow(640, 480);
    setcolor(14);
    for (int x = 0; x < 300; ++x) {
        moveto(x, 0);
        lineto(x, 480);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    getch();
    closegraph();
    return 0;
}
