// interval.cpp - naming a : b.
#include "interval.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Puts the ratio of two whole numbers into words: it is reduced, folded into one octave, looked up
// in a table, and the octaves taken off are added back to the name. The words alone are cut from
// that same text, so its layout, ratio first and then a space, matters to both.
struct Named {
    int over, under;
    const char *polish, *english;
};

// Just intervals within the octave.
constexpr Named kNames[] = {
    {1, 1, "pryma", "unison"},
    {3, 2, "kwinta", "perfect fifth"},
    {4, 3, "kwarta", "perfect fourth"},
    {5, 4, "tercja wielka", "major third"},
    {6, 5, "tercja mała", "minor third"},
    {5, 3, "seksta wielka", "major sixth"},
    {8, 5, "seksta mała", "minor sixth"},
    {9, 8, "sekunda wielka", "major second"},
    {9, 5, "septyma mała", "minor seventh"},
    {7, 4, "septyma naturalna", "harmonic seventh"},
};

const char *octaves(int n, bool polish) {
    if (!polish) return n == 1 ? "octave" : "octaves";
    return n == 1 ? "oktawa" : n < 5 ? "oktawy" : "oktaw";
}

}  // namespace

// The ratio holds no space, so the first one ends it; a ratio without a name has none and gives an
// empty string.
std::string interval_words(int a, int b, bool polish) {
    const std::string name = interval_name(a, b, polish);
    const std::size_t space = name.find(' ');
    return space == std::string::npos ? "" : name.substr(space + 1);
}

// Order does not matter, but both numbers must be positive, or the octave loop cannot end.
std::string interval_name(int a, int b, bool polish) {
    int over = std::max(a, b), under = std::min(a, b);
    const int g = std::gcd(over, under);
    over /= g;
    under /= g;
    // Written before the folding, so 6:1 still reads 6:1.
    std::string text = std::to_string(over) + ":" + std::to_string(under);
    int up = 0;  // octaves taken off
    // Halving an even over, or else doubling under, keeps the lowest terms the table is matched
    // in: 6:1 goes to 3:1, then 3:2, with up at 2, a "perfect fifth + 2 octaves".
    while (over >= 2 * under) {
        if (over % 2 == 0)
            over /= 2;
        else
            under *= 2;
        ++up;
    }
    const char *name = nullptr;
    for (const Named &n : kNames)
        if (n.over == over && n.under == under) name = polish ? n.polish : n.english;
    if (!name) return text;
    const std::string count = up == 1 ? "" : std::to_string(up) + " ";
    if (up == 0) return text + " " + name;
    // Here 4:1 has come down to 1:1, and "unison" is left out: "4:1 2 octaves".
    if (over == 1) return text + " " + count + octaves(up, polish);  // octaves alone
    return text + " " + name + " + " + count + octaves(up, polish);
}
