// option_values.h - the values the snapshot tool's options take, read from
// their text: whole numbers in bounds, seconds, the plate's lists, the
// sweep's LOW:HIGH:STEPS and --from's A,B,PHASE; a value that is none, one
// line and status 2.
#ifndef SNAPSHOT_OPTION_VALUES_H
#define SNAPSHOT_OPTION_VALUES_H

#include <string>
#include <utility>
#include <vector>

#include "snapshot/request.h"

namespace snapshot {

// A whole number from lo to hi, for the option named opt.
long parse_long(const std::string &opt, const char *text, long lo, long hi);
// --seconds: a decimal number of seconds.
double parse_seconds(const char *text);
// --ratios and --phases: the plate's rows and columns.
std::vector<std::pair<int, int>> parse_ratios(const char *text);
std::vector<int> parse_phases(const char *text);
// --sweep LOW:HIGH:STEPS into r.
void parse_sweep(const char *text, Request &r);
// --from A,B,PHASE.
State parse_state(const char *text);
// SOURCE_DATE_EPOCH for a document's date, or -1 for none; a value that is
// not a whole number of seconds from 1970 to the end of 9999 is refused.
long long source_date();

}  // namespace snapshot

#endif
