/* graphics.h - the drawing and keyboard calls the viewer is written against.

   One window with a picture of colour indices (0..15) and two pieces of state
   that carry from call to call: the current colour and the current position.
   Pixel coordinates: column x to the right, row y downward, (0, 0) top-left.
   Every call accepts any int coordinates and clips to the picture.

   Palette: 0 #000000  1 #0000AA  2 #00AA00  3 #00AAAA  4 #AA0000  5 #AA00AA
            6 #AA5500  7 #AAAAAA  8 #606060  9 #5555FF 10 #55FF55 11 #C0FFFF
           12 #FF5555 13 #FF55FF 14 #FFFF00 15 #FFFFFF
   A colour argument outside 0..15 is taken by its low four bits. */
#ifndef BGI_GRAPHICS_H
#define BGI_GRAPHICS_H

/* Opens the window with a black drawing area of width x height pixels at the
   screen's top-left, caption "Windows BGI"; colour 15, position (0, 0).
   If no window can be opened, prints one line on stderr and exits with 1. */
void initwindow(int width, int height);

/* Replaces the caption; the text is Windows-1250. */
void setwindowtitle(const char *title);

/* Makes the colour current for every later line, rectangle and text. */
void setcolor(int colour);

/* Sets the current position; draws nothing. */
void moveto(int x, int y);

/* Line in the current colour from the current position to (x, y): the start
   pixel is painted, the end pixel is not, so a zero-length line paints
   nothing. (x, y) becomes the current position. Along the longer axis (x
   when the two are equal) each step paints one pixel; the other coordinate
   of step i is the start's plus i*d/n rounded half away from the start. */
void lineto(int x, int y);

/* Sets one pixel; the current colour and position stay as they were. */
void putpixel(int x, int y, int colour);

/* Outline in the current colour, all four edges complete, including column
   right and row bottom (corners in either order); never fills, never moves
   the current position. */
void rectangle(int left, int top, int right, int bottom);

/* Text with (x, y) the top-left of the first 8x8 cell, one cell per byte to
   the right; each cell is blacked, then its glyph drawn in the current
   colour. Bytes are Windows-1250; one without a glyph shows a crossed box.
   Uses and moves no position, changes no colour. */
void outtextxy(int x, int y, const char *text);

/* The next key code, 0..255: at once when one is queued, otherwise shows the
   picture and waits for a key without using the CPU. A closed window ends
   the process here with status 0. A character gives its byte in the
   system's code page: on Windows the ANSI code page (Windows-1250 on a
   Polish system, where the program's texts show as written); elsewhere
   Windows-1250, the code page of those texts. A character that code page
   lacks gives nothing. Arrows, Home, End, Page Up/Down, Insert, Delete,
   keypad centre and F1-F9 give 0 then 72 75 77 80 71 79 73 81 82 83 76
   59-67. Up to 255 codes are
   queued; one more pushes out the oldest. */
int getch(void);

/* Fills the drawing area with black and moves the position to (0, 0);
   the colour stays. */
void cleardevice(void);

/* Closes the window. */
void closegraph(void);

#endif
