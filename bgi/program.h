// program.h - beside graphics.h: what a program tells the graphics layer of
// itself, before initwindow. The layer knows no program of its own: the
// name (for messages, and the window's class where there is one) and the
// scale the user asked for are the program's to give.
#ifndef BGI_PROGRAM_H
#define BGI_PROGRAM_H

namespace bgi {

struct Program {
    const char *name = nullptr;  // null: the process's own name where the system keeps one
    int scale = 0;               // every pixel as an n x n block; 0: the desktop's scale
};

void set_program(const Program &p);
const Program &program();

}  // namespace bgi

#endif
