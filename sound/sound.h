// sound.h - the figure as stereo sound: left = x, right = y.
//
// A state (a, b, fi_st) sounds as left = 0.5 sin(a t + fi_st pi / 180) and
// right = 0.5 sin(b t), t = 2 pi f0 n / rate, f0 = 100 Hz, for sample n: x
// and y of the curve at half of full scale, so that an oscilloscope in XY
// mode draws the figure. Both channels share one n, counted on from the
// start, so the figure keeps its phase through every change. Pure: the
// window, the page and the snapshot tool all sound through it.
#ifndef SOUND_H
#define SOUND_H

#include <cstddef>

#include "viewer/viewer.h"

constexpr double kBaseHz = 100.0;
constexpr double kLoudness = 0.5;

// Sample n of a state at a rate, left and right.
void figure_sample(State s, long rate, long long n, float *left, float *right);
// The same with the phase in degrees of any value (a moving phase).
void figure_sample_at(int a, int b, double phase, long rate, long long n, float *left, float *right);

// The least number of samples that holds whole periods of every figure at
// this rate: a buffer of it (or its multiples) loops with no click (480 at
// 48 kHz, one period of f0).
long whole_periods(long rate);

#endif
