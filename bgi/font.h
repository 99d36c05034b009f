// font.h - 8x8 bold glyphs for Windows-1250 text.
//
// Every printable ASCII byte, the Polish letters (Ą Ć Ę Ł Ń Ó Ś Ź Ż and
// their small forms) and the degree sign (0xB0, for the plate's phases)
// have a glyph; any other byte shows a crossed box.
// A glyph is 8 rows, the top row first; bit 7 of a row is its left column.
#ifndef BGI_FONT_H
#define BGI_FONT_H

#include <cstdint>

namespace bgi {

constexpr int kGlyphSize = 8;

const std::uint8_t *glyph(unsigned char byte);
bool has_glyph(unsigned char byte);

}  // namespace bgi

#endif
