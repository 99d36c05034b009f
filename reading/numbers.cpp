// numbers.cpp - a number to so many decimals, in a language's marks.
#include "reading/numbers.h"

#include <cmath>

#include "reading/texts.h"

namespace numbers {

namespace {

std::string digits(double v, int decimals, const std::string &mark, const char *minus, const char *plus) {
    // This must precede llround, whose result is unspecified for NaN or infinity.
    if (!std::isfinite(v) || std::fabs(v) >= 1e12) v = 0;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Rounding the scaled value before splitting it lets a carry reach the whole part: 2.996 to
    // two decimals is 300, so 3.00.
    const long long whole = std::llround(std::fabs(v) * static_cast<double>(scale));
    std::string s = std::to_string(whole / scale);
    if (decimals > 0) {
        std::string part = std::to_string(whole % scale);
        // Leading zeros lost by to_string are put back: 305 at scale 100 gives 3 and 05.
        part.insert(0, static_cast<std::size_t>(decimals) - part.size(), '0');
        s += mark + part;
    }
    // Tested after rounding, so -0.04 to one decimal is 0.0 without a sign.
    if (whole == 0) return s;
    return (v < 0 ? minus : plus) + s;
}

}  // namespace

std::string decimal(double v, int decimals, bool polish, Sign sign) {
    return digits(v, decimals, texts::text(polish, texts::Text::DecimalMark), "\u2212", sign == Sign::Plus ? "+" : "");
}

std::string csv(double v, int decimals) { return digits(v, decimals, ".", "-", ""); }

}  // namespace numbers
