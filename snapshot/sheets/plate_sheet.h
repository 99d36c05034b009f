// plate_sheet.h - the plate composed: every cell's state reached in turn
// through the viewer's own keys, each cell the icon of its frame, the
// labels drawn, and the sheet written as a PNG, an SVG or a PDF.
#ifndef SNAPSHOT_SHEETS_PLATE_SHEET_H
#define SNAPSHOT_SHEETS_PLATE_SHEET_H

#include <string>
#include <vector>

#include "writers/output.h"
#include "snapshot/request.h"

namespace plate {

// The plate of r's ratios and phases to out; date for a PDF (or -1). For a
// quiz, its cells shuffled and numbered; the answer key on a PDF's second
// page, or for a PNG or an SVG returned, a line a number, for stdout.
std::vector<std::string> write_sheet(const snapshot::Request &r, const snapshot::Format &f, snapshot::Output &out,
                                     long long date);

}  // namespace plate

#endif
