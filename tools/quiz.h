// quiz.h - the plate as a quiz: its cells in an order chosen by a seed,
// each numbered, and the answer key, as lines or as a PDF's second page.
#ifndef TOOLS_QUIZ_H
#define TOOLS_QUIZ_H

#include <string>
#include <vector>

typedef struct _cairo cairo_t;  // cairo.h's own declaration

namespace quiz {

// The cells' order: place k on the sheet shows cell order[k]. The same seed
// gives the same order on every machine: a Fisher-Yates shuffle driven by
// mt19937, whose numbers the standard fixes (std::shuffle's use of them it
// does not).
std::vector<int> order(int count, unsigned long seed);

// The key's line for a number: every phase that draws its figure, then the
// interval's words where it has a name: "7: 1:2, 0° = 90° = 180° = 270°; oktawa".
std::string key_line(int number, int a, int b, const std::vector<int> &phases, const std::string &words);

// The key on a page of w x h pt of its own, black on white: its title, then
// the lines in as many columns as they need, as large as they fit.
void pdf_key_page(cairo_t *cr, double w, double h, const std::string &title, const std::vector<std::string> &lines);

}  // namespace quiz

#endif
