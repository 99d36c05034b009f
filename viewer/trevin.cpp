// trevin.cpp - world-coordinate plotting over the graphics calls.
#include "viewer/trevin.h"

#include <climits>

#include "bgi/graphics.h"

int x_s = 320;
int y_s = 240;

// Truncation toward zero; values beyond int saturate instead of overflowing.
static int to_pixel(double v) {
    if (v >= 2147483647.0) return INT_MAX;
    if (!(v > -2147483649.0)) return INT_MIN;  // also NaN
    return static_cast<int>(v);
}

double screen_x(double x) { return x * 20.0 + x_s; }
double screen_y(double y) { return y * -20.0 + y_s; }
int calx(double x) { return to_pixel(screen_x(x)); }
int caly(double y) { return to_pixel(screen_y(y)); }

double maxx() { return x_s / 20.0; }
double maxy() { return y_s / 20.0; }

void kursor(double x, double y) { moveto(calx(x), caly(y)); }
void kreska(double x, double y) { lineto(calx(x), caly(y)); }
void punkt(double x, double y, int colour) { putpixel(calx(x), caly(y), colour); }

void prostokat(float x, float y, float w, float h, int colour) {
    setcolor(colour);
    rectangle(calx(x), caly(y), calx(x + w), caly(y - h));
    setcolor(15);
}

void uklad(int colour) {
    setcolor(colour);
    kursor(-maxx(), 0);
    kreska(maxx(), 0);
    kursor(0, -maxy());
    kreska(0, maxy());
    // Ticks are black gaps in the axis at every whole unit.
    for (int n = 0; n < 2 * maxx(); n++) punkt(static_cast<int>(n - maxx()), 0, 0);
    for (int n = 0; n < 2 * maxy(); n++) punkt(0, static_cast<int>(n - maxy()), 0);
}
