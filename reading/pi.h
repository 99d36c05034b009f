// pi.h - the one value of pi every part of the program uses.
#ifndef PI_H
#define PI_H

constexpr double kPi = 3.141592653589793;

#endif
