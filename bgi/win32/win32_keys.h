// win32_keys.h - Win32 virtual-key codes into key codes.
//
// Pure, so that the table is tested on any system. Characters come from
// WM_CHAR and are not here; this is the WM_KEYDOWN side.
#ifndef BGI_WIN32_KEYS_H
#define BGI_WIN32_KEYS_H

#include "keys.h"

namespace bgi {

// Virtual-key codes of the keys that give 0 and a code (winuser.h's values).
namespace vk {
constexpr unsigned kClear = 0x0C, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25,
                   kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70,
                   kF9 = 0x78;
}  // namespace vk

// True for the twenty keys without a character, with the code they give.
bool win32_special(unsigned vk, Special *out);

}  // namespace bgi

#endif
