// web_keys.cpp - browser key events into key codes.
#include "bgi/web/web_keys.h"

#include <cstring>

namespace bgi {
namespace {

struct Named {
    const char *name;
    int control;      // a control code, or -1
    Special special;  // when control is -1
};

const Named kNamed[] = {
    {"Enter", 13, {}},
    {"Escape", 27, {}},
    {"Backspace", 8, {}},
    {"Tab", 9, {}},
    {"ArrowUp", -1, Special::Up},
    {"ArrowDown", -1, Special::Down},
    {"ArrowLeft", -1, Special::Left},
    {"ArrowRight", -1, Special::Right},
    {"Home", -1, Special::Home},
    {"End", -1, Special::End},
    {"PageUp", -1, Special::PageUp},
    {"PageDown", -1, Special::PageDown},
    {"Insert", -1, Special::Insert},
    {"Delete", -1, Special::Delete},
    {"Clear", -1, Special::Centre},
    {"F1", -1, Special::F1},
    {"F2", -1, Special::F2},
    {"F3", -1, Special::F3},
    {"F4", -1, Special::F4},
    {"F5", -1, Special::F5},
    {"F6", -1, Special::F6},
    {"F7", -1, Special::F7},
    {"F8", -1, Special::F8},
    {"F9", -1, Special::F9},
};

// The one character that text is, or -1 (names such as "Shift" are longer).
long single_character(const char *text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    std::uint32_t cp;
    if (!*s || !utf8_next(s, &cp) || *s) return -1;
    return static_cast<long>(cp);
}

}  // namespace

bool web_translate(const char *key, bool shortcut, KeyQueue &q) {
    if (shortcut || !key) return false;
    for (const Named &n : kNamed)
        if (!std::strcmp(key, n.name)) {
            if (n.control >= 0)
                queue_push(q, static_cast<unsigned char>(n.control));
            else
                queue_special(q, n.special);
            return true;
        }
    const long cp = single_character(key);
    if (cp < 0) return false;  // Shift, Control, F10, Dead and the like
    const int byte = cp1250_from_unicode(static_cast<std::uint32_t>(cp));
    if (byte >= 0) queue_push(q, static_cast<unsigned char>(byte));
    return true;
}

}  // namespace bgi
