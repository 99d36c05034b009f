// shape.h - the figure's shape in words, for those who cannot see it: the
// kind of curve, how it touches its frame, how many times it crosses
// itself (counted from the curve, not guessed), and its interval.
//
// "Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 2 razy,
// przecina się 7 razy; 3:2 kwinta."
// "A closed curve: it touches the sides 3 times each and the top and bottom
// 2 times each, and crosses itself 7 times; 3:2 perfect fifth."
#ifndef SHAPE_H
#define SHAPE_H

#include <string>

struct Shape {
    enum Kind { Segment, Circle, Ellipse, FigureEight, Arc, Closed, OpenArc } kind;
    int leans = 0;       // an ellipse: 1 rising to the right, -1 to the left
    int left = 0, right = 0, top = 0, bottom = 0;  // places where it touches each side of its frame
    int crossings = 0;   // places where it crosses itself
    bool back = false;   // it runs back over itself
};

// The shape of the program's curve for a, b and the phase in degrees.
Shape shape_of(int a, int b, int phase);

// The description, in Polish (polish) or English.
std::string describe(int a, int b, int phase, bool polish);

#endif
