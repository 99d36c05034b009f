// interval.cpp - naming a : b.
#include "reading/interval.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "reading/texts.h"

namespace {

// A ratio in lowest terms, from 1:1 up to but not including 2:1, as the octave loop leaves it; an
// entry outside that range would never match.
struct Named {
    int over, under;
    texts::Text name;
};

// Just intervals within the octave; their words in the texts' table.
constexpr Named kNames[] = {
    {1, 1, texts::Text::Unison},      {3, 2, texts::Text::Fifth},       {4, 3, texts::Text::Fourth},
    {5, 4, texts::Text::MajorThird},  {6, 5, texts::Text::MinorThird},  {5, 3, texts::Text::MajorSixth},
    {8, 5, texts::Text::MinorSixth},  {9, 8, texts::Text::MajorSecond}, {9, 5, texts::Text::MinorSeventh},
    {7, 4, texts::Text::HarmonicSeventh},
};

// "oktawa", "oktawy", "oktaw" by the count (the English: "octave", "octaves").
std::string octaves(int n, bool polish) {
    return texts::text(polish, n == 1 ? texts::Text::Octave : n < 5 || !polish ? texts::Text::Octaves : texts::Text::OctavesMany);
}

}  // namespace

std::string interval_words(int a, int b, bool polish) {
    const std::string name = interval_name(a, b, polish);
    const std::size_t space = name.find(' ');
    // The ratio holds no space, so the first one ends it; a ratio with no name has none and gives
    // an empty string.
    return space == std::string::npos ? "" : name.substr(space + 1);
}

std::string interval_name(int a, int b, bool polish) {
    int over = std::max(a, b), under = std::min(a, b);
    const int g = std::gcd(over, under);
    over /= g;
    under /= g;
    // Written before the octaves come off, so 6:1 is shown as 6:1, not 3:2.
    std::string text = std::to_string(over) + ":" + std::to_string(under);
    int up = 0;  // octaves taken off
    // Halving an even over, or else doubling under, keeps lowest terms for the exact match below:
    // 6:1, 3:1, 3:2, with up at 2. A zero under would loop forever.
    while (over >= 2 * under) {
        if (over % 2 == 0)
            over /= 2;
        else
            under *= 2;
        ++up;
    }
    std::string name;
    for (const Named &n : kNames)
        if (n.over == over && n.under == under) name = texts::text(polish, n.name);
    if (name.empty()) return text;
    const std::string count = up == 1 ? "" : std::to_string(up) + " ";
    if (up == 0) return text + " " + name;
    // 4:1 folds to 1:1, whose unison is dropped here; 1:1 itself has already returned with it.
    if (over == 1) return text + " " + count + octaves(up, polish);  // octaves alone
    return text + " " + name + " + " + count + octaves(up, polish);
}
