// quiz.h - the plate as a quiz: its cells in an order chosen by a seed,
// each numbered, and the answer key's lines (a PDF's second page is the
// vector writers' pdf_key_page).
#ifndef SNAPSHOT_SHEETS_QUIZ_H
#define SNAPSHOT_SHEETS_QUIZ_H

#include <string>
#include <vector>

namespace quiz {

// The cells' order: place k on the sheet shows cell order[k]. The same seed
// gives the same order on every machine: a Fisher-Yates shuffle driven by
// mt19937, whose numbers the standard fixes (std::shuffle's use of them it
// does not).
std::vector<int> order(int count, unsigned long seed);

// The key's line for a number: every phase that draws its figure, then the
// interval's words where it has a name: "7: 1:2, 0° = 90° = 180° = 270°; oktawa".
std::string key_line(int number, int a, int b, const std::vector<int> &phases, const std::string &words);

}  // namespace quiz

#endif
