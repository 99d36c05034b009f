// win32_keys.cpp - Win32 virtual-key codes into key codes.
#include "bgi/win32/win32_keys.h"

namespace bgi {

// Writes to out only when it returns true; window_proc passes an uninitialised Special and reads
// it only then.
bool win32_special(unsigned code, Special *out) {
    switch (code) {
        case vk::kUp: *out = Special::Up; return true;
        case vk::kDown: *out = Special::Down; return true;
        case vk::kLeft: *out = Special::Left; return true;
        case vk::kRight: *out = Special::Right; return true;
        case vk::kHome: *out = Special::Home; return true;
        case vk::kEnd: *out = Special::End; return true;
        case vk::kPrior: *out = Special::PageUp; return true;
        case vk::kNext: *out = Special::PageDown; return true;
        case vk::kInsert: *out = Special::Insert; return true;
        case vk::kDelete: *out = Special::Delete; return true;
        case vk::kClear: *out = Special::Centre; return true;  // keypad 5, Num Lock off
        default: break;
    }
    // Relies on F1 to F9 being consecutive in Special as they are in the virtual-key codes: 0x72 -
    // 0x70 = 2, so F1 + 2 gives F3.
    if (code >= vk::kF1 && code <= vk::kF9) {
        *out = static_cast<Special>(static_cast<int>(Special::F1) + static_cast<int>(code - vk::kF1));
        return true;
    }
    return false;
}

void win32_char(wchar_t ch, ToCodePage to_code_page, KeyQueue &q) {
    char bytes[4];
    bool lacking = false;
    const int n = to_code_page(ch, bytes, sizeof bytes, &lacking);
    // Tested before the bytes: for a character the code page lacks, WideCharToMultiByte can still
    // write a default character, which would be queued as if typed.
    if (lacking) return;
    // The second bound keeps the read inside bytes whatever count comes back; a count of 0 queues
    // nothing.
    for (int i = 0; i < n && i < static_cast<int>(sizeof bytes); ++i) queue_push(q, static_cast<unsigned char>(bytes[i]));
}

}  // namespace bgi
