// option_values.cpp - an option's text read as its value.
#include "snapshot/option_values.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "reading/bode.h"
#include "writers/gif.h"
#include "writers/wav.h"
#include "writers/words.h"

namespace snapshot {

namespace {

// Decimal only: digits with at most one point among them, then perhaps a
// power of ten (strtod alone would also take "0x10", "inf" and " 1").
bool decimal(const char *text) {
    const char *c = text;
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c) ++digits;
    if (*c == '.')
        for (++c; *c >= '0' && *c <= '9'; ++c) ++digits;
    if (digits && (*c == 'e' || *c == 'E')) {
        c += c[1] == '+' || c[1] == '-' ? 2 : 1;
        if (!(*c >= '0' && *c <= '9')) return false;
        while (*c >= '0' && *c <= '9') ++c;
    }
    return digits > 0 && *c == '\0';
}

// The items of a comma-separated list, each non-empty; status 2 otherwise.
std::vector<std::string> items(const char *opt, const char *text, const std::string &form) {
    std::vector<std::string> out;
    std::string t = text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = t.find(',', at);
        out.push_back(t.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (out.back().empty()) usage_error(say(Say::TakesList, {opt, form, t}));
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

// A plate holds at most this many rows and columns: a whole table of
// figures fits, and its picture stays within what a PNG reader takes.
constexpr std::size_t kMostPlateCells = 20;

// The items of --ratios or --phases, at most kMostPlateCells of them.
std::vector<std::string> plate_items(const char *opt, const char *text, const std::string &form, const std::string &what) {
    std::vector<std::string> list = items(opt, text, form);
    if (list.size() > kMostPlateCells)
        usage_error(say(Say::PlateAtMost, {opt, what, std::to_string(list.size())}));
    return list;
}

// A:B,A:B... for --ratios: the program's own a and b, in that order.
// DEGREES,DEGREES... for --phases.
// LOW:HIGH:STEPS for --sweep: decimal frequencies, a whole number of steps.
// A,B,PHASE for --from.

}  // namespace

long parse_long(const std::string &opt, const char *text, long lo, long hi) {
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        usage_error(say(Say::TakesWhole, {opt, text}));
    if (v < lo || v > hi)
        usage_error(say(Say::MustBeFrom, {opt, std::to_string(lo), std::to_string(hi), text}));
    return v;
}

double parse_seconds(const char *text) {
    errno = 0;
    char *end = nullptr;
    const double v = decimal(text) ? std::strtod(text, &end) : 0;
    if (end == text || !end || *end != '\0' || errno == ERANGE || !(v > 0 && v <= wav::kMaxSeconds))
        usage_error(say(Say::TakesSeconds, {text}));
    return v;
}

std::vector<std::pair<int, int>> parse_ratios(const char *text) {
    std::vector<std::pair<int, int>> out;
    const std::string form = say(Say::RatiosForm);
    for (const std::string &item : plate_items("--ratios", text, form, say(Say::Ratios))) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos || item.find(':', colon + 1) != std::string::npos)
            usage_error(say(Say::TakesList, {"--ratios", form, text}));
        out.emplace_back(static_cast<int>(parse_long(say(Say::RatiosA), item.substr(0, colon).c_str(), kLowest.a, kHighest.a)),
                         static_cast<int>(parse_long(say(Say::RatiosB), item.substr(colon + 1).c_str(), kLowest.b, kHighest.b)));
    }
    return out;
}

std::vector<int> parse_phases(const char *text) {
    std::vector<int> out;
    for (const std::string &item : plate_items("--phases", text, say(Say::PhasesForm), say(Say::Phases)))
        out.push_back(static_cast<int>(parse_long("--phases", item.c_str(), kLowest.fi_st, kHighest.fi_st)));
    return out;
}

void parse_sweep(const char *text, Request &r) {
    const std::string t = text;
    const std::size_t c1 = t.find(':'), c2 = c1 == std::string::npos ? c1 : t.find(':', c1 + 1);
    const std::string form = say(Say::SweepForm, {t});
    if (c2 == std::string::npos || t.find(':', c2 + 1) != std::string::npos) usage_error(form);
    const std::string low = t.substr(0, c1), high = t.substr(c1 + 1, c2 - c1 - 1);
    if (!decimal(low.c_str()) || !decimal(high.c_str())) usage_error(form);
    r.sweep_low = std::strtod(low.c_str(), nullptr), r.sweep_high = std::strtod(high.c_str(), nullptr);
    r.sweep_steps = static_cast<int>(parse_long(say(Say::SweepSteps), t.substr(c2 + 1).c_str(), bode::kFewestSteps, bode::kMostSteps));
    r.sweep = true;
}

State parse_state(const char *text) {
    const std::string t = text;
    const std::size_t c1 = t.find(','), c2 = c1 == std::string::npos ? c1 : t.find(',', c1 + 1);
    if (c2 == std::string::npos || t.find(',', c2 + 1) != std::string::npos)
        usage_error(say(Say::FromForm, {t}));
    const std::string parts[3] = {t.substr(0, c1), t.substr(c1 + 1, c2 - c1 - 1), t.substr(c2 + 1)};
    return State{static_cast<int>(parse_long(say(Say::FromA), parts[0].c_str(), kLowest.a, kHighest.a)),
                 static_cast<int>(parse_long(say(Say::FromB), parts[1].c_str(), kLowest.b, kHighest.b)),
                 static_cast<int>(parse_long(say(Say::FromPhase), parts[2].c_str(), kLowest.fi_st, kHighest.fi_st))};
}

// SOURCE_DATE_EPOCH for a document's date, or -1 for none; a value that is
// not a whole number of seconds from 1970 to the end of 9999 is refused.
long long source_date() {
    const char *v = std::getenv("SOURCE_DATE_EPOCH");
    if (!v || !*v) return -1;
    constexpr long long kLatest = 253402300799;  // 9999-12-31T23:59:59Z
    long long t = 0;
    bool ok = std::strlen(v) <= 12;
    for (const char *c = v; ok && *c; ++c) {
        ok = *c >= '0' && *c <= '9';
        t = t * 10 + (*c - '0');
    }
    if (!ok || t > kLatest)
        usage_error(say(Say::SourceDate, {std::to_string(kLatest), v}));
    return t;
}

}  // namespace snapshot
