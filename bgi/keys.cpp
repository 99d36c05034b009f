// keys.cpp - key-code queue and Windows-1250 tables.
#include "bgi/keys.h"

namespace bgi {

// Keeps key codes in a ring buffer and translates between Unicode, UTF-8 and Windows-1250. Typed
// text goes from queue_utf8 through utf8_next and cp1250_from_unicode into queue_push, while keys
// without a character enter through queue_special. Captions take the opposite way, through
// unicode_from_cp1250. One table serves both directions, so they cannot disagree.
void queue_push(KeyQueue &q, unsigned char code) {
    if (q.count == kQueueSize) {
        // With first 254 and count 255, first wraps to 0 and count drops to 254; the new code then
        // lands in slot (0 + 254) % 255 = 254, the one just freed.
        q.first = (q.first + 1) % kQueueSize;
        --q.count;
    }
    q.code[(q.first + q.count) % kQueueSize] = code;
    ++q.count;
}

bool queue_pop(KeyQueue &q, unsigned char *code) {
    // The caller's code is left untouched when there is nothing to pop.
    if (q.count == 0) return false;
    *code = q.code[q.first];
    q.first = (q.first + 1) % kQueueSize;
    --q.count;
    return true;
}

void queue_special(KeyQueue &q, Special key) {
    // The 0 must go in first, as it tells the reader that the next code names a key. The pair
    // takes two slots, so a full queue loses its two oldest codes.
    queue_push(q, 0);
    queue_push(q, static_cast<unsigned char>(key));
}

namespace {

constexpr std::uint32_t kNone = 0xFFFD;

// Unicode of the bytes 0x80..0xFF.
constexpr std::uint16_t kHigh[128] = {
    0x20AC, kNone,  0x201A, kNone,  0x201E, 0x2026, 0x2020, 0x2021,  // 80
    kNone,  0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kNone,  0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

}  // namespace

int cp1250_from_unicode(std::uint32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    // The table marks unused bytes with this same value; without the test, U+FFFD would match the
    // first of them and come back as 0x81.
    if (cp == kNone) return -1;
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::uint32_t unicode_from_cp1250(unsigned char byte) {
    return byte < 0x80 ? byte : kHigh[byte - 0x80];
}

// The lead byte gives the number of continuation bytes and the top bits of the value, and each
// continuation adds six more. For C4 84, v starts at 4 and becomes (4 << 6) | 4 = 0x104, which the
// table places at byte 0xA5.
bool utf8_next(const unsigned char *&s, std::uint32_t *cp) {
    int more;
    std::uint32_t v;
    if (*s < 0x80) {
        v = *s, more = 0;
    } else if ((*s & 0xE0) == 0xC0) {
        v = *s & 0x1F, more = 1;
    } else if ((*s & 0xF0) == 0xE0) {
        v = *s & 0x0F, more = 2;
    } else if ((*s & 0xF8) == 0xF0) {
        v = *s & 0x07, more = 3;
    } else {
        ++s;  // stray continuation or invalid lead byte
        return false;
    }
    ++s;
    for (int k = 0; k < more; ++k, ++s) {
        // A terminating zero is no continuation byte either, so a sequence cut off by the end of
        // the text stops on it and is not read past.
        if ((*s & 0xC0) != 0x80) return false;  // truncated: the next character starts here
        v = (v << 6) | (*s & 0x3F);
    }
    static constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is refused.
    if (v < kLeast[more]) return false;  // overlong
    *cp = v;
    return true;
}

void queue_utf8(KeyQueue &q, const char *text) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s) {
        std::uint32_t cp;
        // s has moved at least one byte even on failure, so the loop still ends.
        if (!utf8_next(s, &cp)) continue;
        const int byte = cp1250_from_unicode(cp);
        if (byte >= 0) queue_push(q, static_cast<unsigned char>(byte));
    }
}

std::string utf8_from_cp1250(const char *text) {
    std::string out;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; ++s) {
        const std::uint32_t cp = unicode_from_cp1250(*s);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes suffice because table entries are 16 bits wide: byte 0x80 is U+20AC and
            // becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace bgi
