// lab.h - the snapshot tool's lab runs: the sweep to play through a
// circuit (--sweep), the reading of its take step by step (--bode) with a
// loopback's card divided out (--loopback), and a single reading's tones
// and CSV for a report.
#ifndef SNAPSHOT_LAB_LAB_H
#define SNAPSHOT_LAB_LAB_H

#include <string>

#include "reading/bode.h"
#include "reading/listen.h"
#include "snapshot/request.h"

namespace lab {

// The sweep, written as a WAV or FLAC; then status 0, or one line and 1.
[[noreturn]] void play_sweep(const snapshot::Request &r);

// The reading of a sweep as a table, CSV or a plot (a PDF dated
// source_date, or undated where it is -1); a take that cannot be read or
// measured, one line and status 1.
[[noreturn]] void read_sweep(const snapshot::Request &r, long long source_date);

// The card a loopback take names, or one line and status 1.
Card card_from(const char *path, bool polish);

// Whether a take that --listen cannot read is a sweep that --bode reads.
bool holds_sweep(long rate, int channels, const Take &take);

// What ends a reading's line: its tones, left : right, "; 300,0 Hz : 200,0
// Hz"; for 1:1 the one tone and the angle as a time, "; 1000,0 Hz; Δt
// −114,7 µs" (negative when y lags).
std::string tones_text(const Reading &r, bool polish);

// The reading as a CSV header and one row, to -o; then status 0.
[[noreturn]] void write_reading_csv(const snapshot::Request &r, const Reading &reading);

// The sweep's reading as text: one line a step, then the right channel's
// skew against the left; and as CSV, with decimal points in either language.
std::string bode_table(const bode::Bode &b, bool polish);
std::string bode_csv(const bode::Bode &b);

}  // namespace lab

#endif
