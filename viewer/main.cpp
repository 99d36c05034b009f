// main.cpp - Lissajous curve viewer: x(t) = A sin(a t + fi), y(t) = B sin(b t).
//
// Arrows change a and b, the keys a and z the phase; every key redraws the
// whole frame; Escape ends the program.
#include <cstdio>
#include <cmath>
#include <cstring>

#include "bgi/graphics.h"
#include "reading/pi.h"
#include "viewer/trevin.h"
#include "viewer/viewer.h"

int a = kStart.a;
int b = kStart.b;
double A = 8.0;
double B = 8.0;
int fi_st = kStart.fi_st;  // phase in degrees
double fi = 0.0;           // phase in radians, set by rysuj_wykres

double fx(double t) { return A * std::sin(a * t + fi); }
double fy(double t) { return B * std::sin(b * t); }

void curve_points(void (*point)(double x, double y, bool first, void *user), void *user) {
    const double dt = 0.01;
    point(fx(0), fy(0), true, user);
    // Just past 2*pi, so the end of the closed curve runs over its start.
    for (double t = dt; t <= dt + 2 * kPi; t += dt) point(fx(t), fy(t), false, user);
}

void rysuj_wykres() {
    fi = fi_st * kPi / 180;
    curve_points(
        [](double x, double y, bool first, void *) {
            if (!first) return kreska(x, y);
            kursor(x, y);
            setcolor(14);
        },
        nullptr);
}

void pisz(int x, int y, const char *label, int value, int colour) {
    char digits[12];
    setcolor(colour);
    std::snprintf(digits, sizeof digits, "%d", value);
    outtextxy(x, y, label);
    outtextxy(x + 10 * static_cast<int>(std::strlen(label)), y, digits);
}

// The help lines take the colour the curve left.
void opis() {
    outtextxy(5, 425, "Strza\xB3ki - zmiana a / b");
    outtextxy(5, 445, "A / Z - zmiana fi_st");
    outtextxy(5, 465, "ESC - koniec pokazu");
    pisz(10, 10, "a=", a, 11);
    pisz(10, 30, "b=", b, 11);
    pisz(10, 50, "fi_st=", fi_st, 11);
}

void klatka() {
    uklad(8);
    rysuj_wykres();
    opis();
}

int main() {
    char c = 0;
    initwindow(kWindowWidth, kWindowHeight);
    setwindowtitle(kCaption);
    klatka();
    while (c != 27) {
        c = static_cast<char>(getch());
        switch (c) {
            case 72: a--; break;
            case 80: a++; break;
            case 75: b--; break;
            case 77: b++; break;
            case 97: fi_st++; break;
            case 122: fi_st--; break;
            default: break;
        }
        if (a <= 0) a = 1;
        if (a > 10) a = 10;
        if (b <= 0) b = 1;
        if (b > 10) b = 10;
        if (fi_st < 0) fi_st = 0;
        if (fi_st > 360) fi_st = 360;
        cleardevice();
        klatka();
    }
    closegraph();
    return 0;
}
