// page_a4.h - a figure or the plate on an A4 page, portrait, for a
// worksheet: 210 x 297 mm with margins of 20 mm. A single figure (its icon
// square: the curve with its axes and unit ticks, without the panel or the
// help) fills the width within the margins, its caption under it and ruled
// lines for the pupil's working below that; the plate
// stands under its title line. As an SVG of 210 x 297 mm or a PDF of
// 595.28 x 841.89 pt; the texts as text, on a white page.
#ifndef SNAPSHOT_SHEETS_PAGE_A4_H
#define SNAPSHOT_SHEETS_PAGE_A4_H

#include <cstdio>
#include <string>

#include "writers/vector.h"

namespace page {

constexpr double kWidth = 595.2756, kHeight = 841.8898;  // A4 in pt
constexpr double kMargin = 56.6929;                      // 20 mm

// The width over the height of the room a sheet has on the page, under its
// title and, where it has one, the name line.
double sheet_room_aspect(bool name_line);

bool write_svg(std::FILE *out, const vector::Figure &f, const std::string &caption);
bool write_pdf(std::FILE *out, const vector::Figure &f, const std::string &caption, long long source_date);
bool write_svg(std::FILE *out, const vector::Sheet &s, const std::string &heading);
bool write_pdf(std::FILE *out, const vector::Sheet &s, const std::string &heading, long long source_date);

}  // namespace page

#endif
