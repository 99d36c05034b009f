// interval.h - the ratio a : b as a musical interval, in Polish or English.
#ifndef INTERVAL_H
#define INTERVAL_H

#include <string>

// The larger over the smaller, reduced, then named within the octave with
// the octaves added: 3, 2 is "3:2 kwinta"; 6, 1 is "6:1 kwinta + 2 oktawy";
// 4, 8 is "2:1 oktawa"; a ratio with no name is just itself, "7:3". Both
// numbers at least 1. UTF-8. In English: "3:2 perfect fifth", "6:1 perfect
// fifth + 2 octaves".
std::string interval_name(int a, int b, bool polish = true);
// Its words alone, without the ratio: "kwinta", "perfect fifth + octave"; empty for a ratio with no name.
std::string interval_words(int a, int b, bool polish = true);

#endif
