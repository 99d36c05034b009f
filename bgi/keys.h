// keys.h - the key-code queue and the translation of keys into codes.
//
// Pure: no window code, so every backend and the tests share it.
#ifndef BGI_KEYS_H
#define BGI_KEYS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace bgi {

constexpr int kQueueSize = 255;

// FIFO of key codes; a code pushed when it is full pushes out the oldest.
struct KeyQueue {
    unsigned char code[kQueueSize] = {};
    int first = 0, count = 0;
};

void queue_push(KeyQueue &q, unsigned char code);
bool queue_pop(KeyQueue &q, unsigned char *code);
inline int queue_length(const KeyQueue &q) { return q.count; }
inline bool queue_empty(const KeyQueue &q) { return q.count == 0; }

// Keys that give no character: each queues 0 and then its code.
enum class Special : unsigned char {
    Up = 72, Left = 75, Right = 77, Down = 80,
    Home = 71, End = 79, PageUp = 73, PageDown = 81,
    Insert = 82, Delete = 83, Centre = 76,
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9,
};
void queue_special(KeyQueue &q, Special key);

// Windows-1250 byte of a Unicode character, or -1 if it has none.
int cp1250_from_unicode(std::uint32_t cp);
// Unicode character of a Windows-1250 byte (U+FFFD for the five unused ones).
std::uint32_t unicode_from_cp1250(unsigned char byte);

// Decodes the UTF-8 character at s (not at its end) and moves s past it:
// true with its code point, or false past a malformed, truncated or overlong
// sequence (one byte, or as far as it went).
bool utf8_next(const unsigned char *&s, std::uint32_t *cp);

// Queues the Windows-1250 byte of each character of UTF-8 text; characters
// with no such byte and malformed sequences queue nothing.
void queue_utf8(KeyQueue &q, const char *text);
// UTF-8 of Windows-1250 text (a caption for a window system that takes UTF-8).
std::string utf8_from_cp1250(const char *text);

}  // namespace bgi

#endif
