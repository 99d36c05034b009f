// against.h - the snapshot tool's --listen TAKE --against F: one channel of
// a take (a mono one's, or --channel's) read against a reference tone, as
// a line or as CSV.
#ifndef SNAPSHOT_LAB_AGAINST_H
#define SNAPSHOT_LAB_AGAINST_H

#include "snapshot/request.h"

namespace against {

// The reading printed, or with -o FILE.csv written; then status 0. A take
// that cannot be read or holds no reading: one line and status 1.
[[noreturn]] void read_against(const snapshot::Request &r);

}  // namespace against

#endif
