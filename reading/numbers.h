// numbers.h - a number as the readings, the tables and the plots write it:
// so many decimals, the decimal mark of the language (a comma in Polish, a
// point in English), the true minus sign, a plus where asked, and no sign
// on a value shown as zero. By hand: printf's floating point would double
// the page's size.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <string>

namespace numbers {

enum class Sign { Minus, Plus };  // Plus: a plus before a positive value not shown as zero

// Up to 9 decimals; a value that is no number, or past 1e12, is written as 0.
std::string decimal(double v, int decimals, bool polish, Sign sign = Sign::Minus);

// For CSV: a point, an ASCII minus, no plus.
std::string csv(double v, int decimals);

}  // namespace numbers

#endif
