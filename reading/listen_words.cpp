// listen_words.cpp - a reading in words, and the phases that draw one figure.
#include "reading/listen.h"

#include <algorithm>
#include <cmath>

#include "reading/interval.h"
#include "reading/numbers.h"
#include "reading/texts.h"

// Shifting t by 360k/b degrees of phase keeps y, and for coprime a and b those shifts reach each
// multiple of 360/b. Running time backwards about a peak of y gives the second family, 180 -
// 180a/b - phase. For 3:2 at 37 the families are 37, 217 and 233, 53, so the result is 37, 53,
// 217, 233.
std::vector<int> same_figure_phases(int a, int b, int phase) {
    std::vector<int> out;
    for (int k = 0; k < b; ++k)
        for (const double v : {phase + 360.0 * k / b, 180.0 - 180.0 * a / b - phase + 360.0 * k / b}) {
            // The floor brings negative angles into one turn: -127 becomes 233.
            const double d = v - 360 * std::floor(v / 360), whole = std::round(d);
            // Phases that are not whole degrees are dropped, as most multiples of 360/7 are for b
            // = 7. A value a hair under 360 rounds to 360, and the remainder makes it 0.
            if (std::fabs(d - whole) < 1e-9) out.push_back(static_cast<int>(whole) % 360);
        }
    std::sort(out.begin(), out.end());
    // The families can coincide, as for 1:1 at phase 0, and unique needs the sorted order.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string reading_text(const Reading &r, bool polish) {
    std::string s = "a = " + std::to_string(r.a) + ", b = " + std::to_string(r.b) +
                    ", fi_st = " + std::to_string(r.fi_st) + "; " + interval_name(r.a, r.b, polish);
    if (r.measured) s += lab_text(r, polish);
    // detuned() needs at least 0.1 cents either way, so the one decimal below never shows a zero
    // detune.
    if (!r.detuned()) return s;
    return s + "; " + texts::text(polish, texts::Text::Detuned, {numbers::decimal(r.cents, 1, polish, numbers::Sign::Plus)}) + "; " +
           texts::text(polish, texts::Text::TurnsEvery, {numbers::decimal(r.turn_seconds, 2, polish)});
}

std::string lab_text(const Reading &r, bool polish) {
    using numbers::Sign;
    std::string s = texts::text(polish, texts::Text::Phase, {numbers::decimal(r.phase, 1, polish)});
    // A negative half-width means unknown and is left out. Under 0.1 a second decimal is kept, so
    // 0.04 does not read as 0.0.
    if (r.phase_within >= 0) s += " \u00b1 " + numbers::decimal(r.phase_within, r.phase_within < 0.1 ? 2 : 1, polish) + "\u00b0";
    s += "; y/x " + numbers::decimal(r.gain_db, 1, polish, Sign::Plus) + " dB";
    if (r.a == 1 && r.b == 1) s += ", " + numbers::decimal(r.angle, 1, polish, Sign::Plus) + "\u00b0";
    return s;
}

std::string no_reading_text(const Reading &r, bool polish) {
    auto number = [polish](double v, bool sign) { return numbers::decimal(v, 1, polish, sign ? numbers::Sign::Plus : numbers::Sign::Minus); };
    // The ratio, as 11,3 : 1 (or 1 : 11,3).
    auto ratio = [&r, &number]() {
        // The larger frequency is divided by the smaller, and the side of the 1 tells which
        // channel is higher: 1130 Hz left and 100 Hz right give 11.3 : 1.
        const bool up = r.left_hz >= r.right_hz;
        const std::string s = number(up ? r.left_hz / r.right_hz : r.right_hz / r.left_hz, false);
        return up ? s + " : 1" : "1 : " + s;
    };
    // The two nearest a : b and how far each is: "7:5 is -17.5 cents away and 10:7 +17.6 cents".
    auto name = [](int a, int b) { return std::to_string(std::max(a, b)) + ":" + std::to_string(std::min(a, b)); };
    // These are built for any reason, even with a and b still 0, but only the two ratio refusals
    // use them.
    const std::string first = name(r.a, r.b), next = name(r.next_a, r.next_b);
    const std::string both =
        texts::text(polish, texts::Text::TwoNearest, {first, number(r.cents, true), next, number(r.next_cents, true)});
    switch (r.why) {
        case NoReading::None: return "";
        case NoReading::OneChannel:
            return texts::text(polish, texts::Text::OneChannel);
        case NoReading::SilentLeft: return texts::text(polish, texts::Text::SilentLeft);
        case NoReading::SilentRight: return texts::text(polish, texts::Text::SilentRight);
        case NoReading::NoToneLeft: return texts::text(polish, texts::Text::NoToneLeft);
        case NoReading::NoToneRight: return texts::text(polish, texts::Text::NoToneRight);
        case NoReading::NotTogether:
            return texts::text(polish, texts::Text::NotTogether);
        case NoReading::NoRatio:
            return texts::text(polish, texts::Text::NoRatio, {both});
        case NoReading::RatioBeyondTen:
            return texts::text(polish, texts::Text::RatioBeyondTen, {ratio(), both});
        case NoReading::TooShort:
            return texts::text(polish, texts::Text::TooShort);
        case NoReading::Unread: return texts::text(polish, texts::Text::Unread);
        case NoReading::TooLow:
            return texts::text(polish, texts::Text::TooLow, {number(std::min(r.left_hz, r.right_hz), false)});
        case NoReading::OutsideCard:
            // This reason arises for 1:1, so the left frequency stands for both tones.
            return texts::text(polish, texts::Text::OutsideCard, {number(r.left_hz, false)});
    }
    return "";
}
