// viewer.h - the viewer's state and frame (main.cpp), for the programs that
// drive it without its window: the snapshot tool, the icons, the tests, the
// fuzzers, the benchmarks and the page's start from a link.
#ifndef VIEWER_H
#define VIEWER_H

#include <vector>

// The parameters, as main.cpp defines them.
extern int a;
extern int b;
extern double A;
extern double B;
extern int fi_st;  // phase in degrees
extern double fi;  // phase in radians, set by rysuj_wykres

double fx(double t);
double fy(double t);
void rysuj_wykres();
// The curve's points in world units, as rysuj_wykres draws them: the first
// (first true), then one every 0.01 of t to just past 2 pi.
void curve_points(void (*point)(double x, double y, bool first, void *user), void *user);
void pisz(int x, int y, const char *label, int value, int colour);
void opis();
// One frame as the key loop draws it: the axes, the curve, the texts.
void klatka();

// main, in the programs that compile main.cpp with it renamed.
int lissajous_main();

// The three parameters the keys change.
struct State {
    int a, b, fi_st;
};
constexpr State kStart{5, 8, 0};
constexpr State kLowest{1, 1, 0};
constexpr State kHighest{10, 10, 360};

// The state clamped into the limits, as the key loop keeps it.
State clamped(State s);
// The state the viewer is in now.
State current_state();
// The key codes that take the key loop from one state to another (clamped):
// arrows for a and b, then a or z for the phase, one press per step.
std::vector<unsigned char> keys_reaching(State to, State from = kStart);

// Puts the parameters back where the program starts, for a process that
// runs the viewer more than once.
void restart();

// The colours a frame is drawn in (main.cpp): the axes, the panel, and the
// curve, whose colour the help lines take after it.
constexpr int kAxesColour = 8, kPanelColour = 11, kCurveColour = 14;

// The window's size in pixels.
constexpr int kWindowWidth = 640, kWindowHeight = 480;

// The window's caption.
constexpr char kCaption[] = "Krzywe Lissajous z wykorzystaniem WinBGI i trevin";

// The square the curve stays within at every state: columns 160..480, rows
// 80..400 (8 units either side of the centre; a point at exactly 8 units
// right or down lands on column 480 or row 400).
constexpr int kIconLeft = 160, kIconTop = 80, kIconSide = 321;

#endif
