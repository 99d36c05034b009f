// win32_keys.h - Win32 virtual-key codes into key codes.
//
// Pure, so that the tables are tested on any system: WM_KEYDOWN's keys
// without a character, and WM_CHAR's characters as bytes of the system's
// code page.
#ifndef BGI_WIN32_KEYS_H
#define BGI_WIN32_KEYS_H

#include "bgi/keys.h"

namespace bgi {

// Virtual-key codes of the keys that give 0 and a code (winuser.h's values).
namespace vk {
constexpr unsigned kClear = 0x0C, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25,
                   kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70,
                   kF9 = 0x78;
}  // namespace vk

// True for the twenty keys without a character, with the code they give.
bool win32_special(unsigned vk, Special *out);

// A character's bytes in a code page: how many were written to bytes (at
// most size), and whether the code page lacks the character. On Windows,
// WideCharToMultiByte with the system's ANSI code page.
using ToCodePage = int (*)(wchar_t ch, char *bytes, int size, bool *lacking);

// Queues a typed character (WM_CHAR) as its bytes in the system's code
// page, whatever that is (Windows-1250 on a Polish system, 1252 on a
// Western one, two bytes for some characters in an East Asian one), or
// nothing when that code page lacks it.
void win32_char(wchar_t ch, ToCodePage to_code_page, KeyQueue &q);

}  // namespace bgi

#endif
