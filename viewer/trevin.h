// trevin.h - drawing in world coordinates: origin at (x_s, y_s), 20 pixels
// to a unit, world y upward.
#ifndef TREVIN_H
#define TREVIN_H

extern int x_s;  // screen column of the world origin
extern int y_s;  // screen row of the world origin

double screen_x(double x);  // x * 20 + x_s, the column before truncation
double screen_y(double y);  // y * -20 + y_s, the row before truncation
int calx(double x);  // screen_x, truncated toward zero
int caly(double y);  // screen_y, truncated toward zero
double maxx();       // world x of the right edge while the origin is centred
double maxy();       // world y of the top edge while the origin is centred

void kursor(double x, double y);           // move the current position
void kreska(double x, double y);           // line to the point
void punkt(double x, double y, int colour);  // one pixel
// Outline with world top-left (x, y), w wide and h high; leaves colour 15.
void prostokat(float x, float y, float w, float h, int colour);
// Both axes in the colour, a black pixel at every whole unit; leaves the colour.
void uklad(int colour);

#endif
