// Key codes: the queue, the Windows-1250 tables, the SDL2, web and Win32
// translations, and the pacer that says when a window shows the picture.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include <string>
#include <vector>

#include "bgi/keys.h"
#include "bgi/sdl/sdl_keys.h"
#include "bgi/web/web_keys.h"
#include "bgi/win32/win32_keys.h"

namespace {

// Pops until the queue says it has nothing more, so the queue is empty afterwards and a second
// call gives an empty list. Codes are widened to int from unsigned char, so those above 127, such
// as 0xB3, compare as positive numbers.
std::vector<int> drain(bgi::KeyQueue &q) {
    std::vector<int> v;
    unsigned char c;
    while (bgi::queue_pop(q, &c)) v.push_back(c);
    return v;
}

TEST(Queue, FifoOfAtMost255PushingOutTheOldest) {
    bgi::KeyQueue q;
    for (int i = 0; i < 10; ++i) bgi::queue_push(q, static_cast<unsigned char>(i));
    EXPECT_EQ(drain(q), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The drain above left the queue empty, so these 300 pushes overflow it by 45: the values run
    // 0 to 255 and then 0 to 43.
    for (int i = 0; i < 300; ++i) bgi::queue_push(q, static_cast<unsigned char>(i % 256));
    EXPECT_EQ(q.count, 255);
    // The count is checked before this, since draining empties the queue.
    const std::vector<int> got = drain(q);
    ASSERT_EQ(got.size(), 255u);
    // The first 45 went, so the oldest left is 45. The values wrap at i = 211, where 45 + 211 =
    // 256 gives 0, and the last, i = 254, is 299 % 256 = 43.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(got[i], (45 + i) % 256) << i;
    EXPECT_TRUE(drain(q).empty());
}

// Our table against the C library's converter.
TEST(Cp1250, TableAgreesWithIconv) {
    // UTF-32LE names its byte order, so iconv writes no byte order mark and the code point starts
    // at out[0].
    iconv_t cd = iconv_open("UTF-32LE", "CP1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte), out[8];
        char *ip = &in, *op = out;
        size_t il = 1, ol = sizeof out;
        // Puts the converter back in its initial state, so that a byte which failed has no effect
        // on the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv fails on a byte the code page leaves undefined, such as 0x81; that is the only way
        // to learn of the gap.
        const bool defined = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
        const std::uint32_t ours = bgi::unicode_from_cp1250(static_cast<unsigned char>(byte));
        if (!defined) {
            // A gap maps to the replacement character. The way back is skipped, since U+FFFD has
            // no byte, as the end of the test checks.
            EXPECT_EQ(ours, 0xFFFDu) << byte;
            continue;
        }
        // Three bytes are enough, as no code point passes 0x10FFFF. The casts stop a byte above
        // 127 from being sign-extended: 0xB3 comes out as 42 01 00 00, which is 0x0142.
        const std::uint32_t theirs = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                                     static_cast<unsigned char>(out[2]) << 16;
        EXPECT_EQ(ours, theirs) << "byte " << byte;
        // The two directions must agree: a defined byte comes back from its own code point.
        EXPECT_EQ(bgi::cp1250_from_unicode(ours), byte);
    }
    iconv_close(cd);
    EXPECT_EQ(bgi::cp1250_from_unicode(0x0142), 0xB3);  // ł
    EXPECT_EQ(bgi::cp1250_from_unicode(0x00E9), 0xE9);  // é
    EXPECT_EQ(bgi::cp1250_from_unicode(0x00E8), -1);    // è has no byte
    EXPECT_EQ(bgi::cp1250_from_unicode(0xFFFD), -1);
}

TEST(Cp1250, Utf8TextQueuesBytesAndSkipsWhatHasNone) {
    const struct {
        const char *text;
        std::vector<int> codes;
    } cases[] = {
        {"a", {97}},
        {"A", {65}},
        {"\xC5\x82", {0xB3}},                 // ł
        {"\xE2\x82\xAC", {0x80}},             // €
        {"\xF0\x9F\x98\x80", {}},             // emoji: no byte
        {"x\xC5", {'x'}},                     // truncated sequence
        {"\xC0\xAF", {}},                     // overlong '/'
        {"\x80z", {'z'}},                     // stray continuation byte
        {"\xC5\x9B\xC5\xBC", {0x9C, 0xBF}},   // śż
    };
    // A bad sequence costs only itself: in the truncated case x is kept and the lone lead byte
    // dropped, after the stray byte z still arrives, and the overlong form must not slip through
    // as 47, the slash.
    for (const auto &c : cases) {
        bgi::KeyQueue q;
        bgi::queue_utf8(q, c.text);
        EXPECT_EQ(drain(q), c.codes) << c.text;
    }
    // The escape \xB3 ends at k, which is no hex digit. One byte becomes two here, so the result
    // is longer than the input.
    EXPECT_EQ(bgi::utf8_from_cp1250("Strza\xB3ki"), "Strza\xC5\x82ki");
    EXPECT_EQ(bgi::utf8_from_cp1250("\x80\x9C"), "\xE2\x82\xAC\xC5\x9B");  // three bytes, two
}

// A key press with the rest of the event zeroed. Scan code and key symbol are both filled in, as
// SDL does, so a case holds whichever of them the translation looks at.
SDL_Event key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event text(const char *t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array; snprintf cuts what does not fit and still ends it
    // with a zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
}

TEST(SdlKeys, TranslationTable) {
    // Keys without a character give two codes, 0 and then the key's own: 0, 72 for up. A press
    // that also brings a text event must give nothing here, or it would be queued twice; so
    // letters, and the keypad's 8 with num lock on, have empty lists, while Ctrl+A to Ctrl+Z give
    // 1 to 26.
    const struct {
        const char *name;
        SDL_Event e;
        std::vector<int> codes;
    } cases[] = {
        {"up", key(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
        {"left", key(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}},
        {"right", key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}},
        {"down held", key(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, true), {0, 80}},
        {"shift+up", key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT), {0, 72}},
        {"home", key(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}},
        {"end", key(SDL_SCANCODE_END, SDLK_END), {0, 79}},
        {"page up", key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}},
        {"page down", key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}},
        {"insert", key(SDL_SCANCODE_INSERT, SDLK_INSERT), {0, 82}},
        {"delete", key(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}},
        {"F1", key(SDL_SCANCODE_F1, SDLK_F1), {0, 59}},
        {"F5", key(SDL_SCANCODE_F5, SDLK_F5), {0, 63}},
        {"F9", key(SDL_SCANCODE_F9, SDLK_F9), {0, 67}},
        {"F10", key(SDL_SCANCODE_F10, SDLK_F10), {}},
        {"F12", key(SDL_SCANCODE_F12, SDLK_F12), {}},
        {"keypad 8, num lock off", key(SDL_SCANCODE_KP_8, SDLK_KP_8), {0, 72}},
        {"keypad 5, num lock off", key(SDL_SCANCODE_KP_5, SDLK_KP_5), {0, 76}},
        {"keypad 0, num lock off", key(SDL_SCANCODE_KP_0, SDLK_KP_0), {0, 82}},
        {"keypad ., num lock off", key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {0, 83}},
        {"keypad 8, num lock on", key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), {}},
        {"escape", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {"enter", key(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {"keypad enter", key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {13}},
        {"backspace", key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {"tab", key(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
        {"ctrl+a", key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), {1}},
        {"ctrl+z", key(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL), {26}},
        {"letter key: its text gives the code", key(SDL_SCANCODE_A, SDLK_a), {}},
        {"shift", key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {}},
        {"ctrl", key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), {}},
        {"alt", key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), {}},
        {"text a", text("a"), {97}},
        {"text A", text("A"), {65}},
        {"text space", text(" "), {32}},
        {"text l-stroke", text("\xC5\x82"), {0xB3}},
        {"text without a byte", text("\xE2\x86\x92"), {}},
    };
    for (const auto &c : cases) {
        // A new queue for each case, so codes left by a failing one cannot spill into the next.
        bgi::KeyQueue q;
        bgi::sdl_translate(c.e, q);
        EXPECT_EQ(drain(q), c.codes) << c.name;
    }
    // The release of a key that does give codes when pressed: were the event's type ignored, each
    // press would count twice.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.scancode = SDL_SCANCODE_UP;
    bgi::KeyQueue q;
    bgi::sdl_translate(up, q);
    EXPECT_EQ(q.count, 0);
}

}  // namespace

// The browser's KeyboardEvent.key values, as the page passes them on.
TEST(WebKeys, TranslationTable) {
    const struct {
        const char *key;
        // The flag shortcut goes in; ours is the expected answer, true when the key was taken and
        // should not reach the browser. It cannot be told from the queue, as the letter without a
        // byte is taken yet queues nothing.
        bool shortcut, ours;
        // The leading 0 is what tells H, code 72 alone, from ArrowUp, 0 and then 72.
        std::vector<int> codes;
    } cases[] = {
        {"a", false, true, {97}},           {"A", false, true, {65}},
        {"z", false, true, {122}},          {"H", false, true, {72}},
        {"5", false, true, {53}},           {" ", false, true, {32}},
        {"\xC5\x82", false, true, {179}},   // ł
        {"\xE2\x82\xAC", false, true, {128}},  // €
        {"\xD0\x96", false, true, {}},      // Ж: no byte, nothing queued, still not the page's
        {"Enter", false, true, {13}},       {"Escape", false, true, {27}},
        {"Backspace", false, true, {8}},    {"Tab", false, true, {9}},
        {"ArrowUp", false, true, {0, 72}},  {"ArrowDown", false, true, {0, 80}},
        {"ArrowLeft", false, true, {0, 75}}, {"ArrowRight", false, true, {0, 77}},
        {"Home", false, true, {0, 71}},     {"End", false, true, {0, 79}},
        {"PageUp", false, true, {0, 73}},   {"PageDown", false, true, {0, 81}},
        {"Insert", false, true, {0, 82}},   {"Delete", false, true, {0, 83}},
        {"Clear", false, true, {0, 76}},    {"F1", false, true, {0, 59}},
        {"F9", false, true, {0, 67}},       {"F10", false, false, {}},
        {"F12", false, false, {}},          {"Shift", false, false, {}},
        {"Control", false, false, {}},      {"Alt", false, false, {}},
        {"Dead", false, false, {}},         {"Unidentified", false, false, {}},
        {"r", true, false, {}},             {"ArrowUp", true, false, {}},  // Ctrl+R, Ctrl+Up: the browser's
        {"", false, false, {}},             {"\xC5", false, false, {}},  // malformed
    };
    for (const auto &c : cases) {
        bgi::KeyQueue q;
        // This call fills the queue that the next line drains, so the two must stay in this order.
        // Keys that are not taken must leave it empty.
        EXPECT_EQ(bgi::web_translate(c.key, c.shortcut, q), c.ours) << c.key;
        EXPECT_EQ(drain(q), c.codes) << c.key;
    }
}

// WM_KEYDOWN's virtual-key codes, by their values in winuser.h; characters
// come from WM_CHAR instead, so letters, digits and Escape give nothing here.
TEST(Win32Keys, TranslationTable) {
    // The empty lists matter as much as the others: Return, Escape, A and the keypad's 8 bring a
    // WM_CHAR of their own, so a code from here would double them.
    const struct {
        const char *name;
        unsigned vk;
        std::vector<int> codes;
    } cases[] = {
        {"VK_UP", 0x26, {0, 72}},     {"VK_DOWN", 0x28, {0, 80}},    {"VK_LEFT", 0x25, {0, 75}},
        {"VK_RIGHT", 0x27, {0, 77}},  {"VK_HOME", 0x24, {0, 71}},    {"VK_END", 0x23, {0, 79}},
        {"VK_PRIOR", 0x21, {0, 73}},  {"VK_NEXT", 0x22, {0, 81}},    {"VK_INSERT", 0x2D, {0, 82}},
        {"VK_DELETE", 0x2E, {0, 83}}, {"VK_CLEAR", 0x0C, {0, 76}},   {"VK_F1", 0x70, {0, 59}},
        {"VK_F5", 0x74, {0, 63}},     {"VK_F9", 0x78, {0, 67}},      {"VK_F10", 0x79, {}},
        {"VK_F12", 0x7B, {}},         {"VK_SHIFT", 0x10, {}},        {"VK_CONTROL", 0x11, {}},
        {"VK_MENU", 0x12, {}},        {"VK_ESCAPE", 0x1B, {}},       {"VK_RETURN", 0x0D, {}},
        {"A", 0x41, {}},              {"VK_NUMPAD8", 0x68, {}},      {"VK_LWIN", 0x5B, {}},
    };
    for (const auto &c : cases) {
        bgi::KeyQueue q;
        bgi::Special s;
        // s has no value until win32_special returns true, so it is read only then; a refused key
        // leaves the queue empty.
        if (bgi::win32_special(c.vk, &s)) bgi::queue_special(q, s);
        EXPECT_EQ(drain(q), c.codes) << c.name;
    }
}

// WM_CHAR: the byte of the system's code page, whichever it is, through
// iconv's tables of the code pages Windows uses.
const char *g_code_page;
// Stands in for the system's converter when given to win32_char. Its parameters leave no place for
// a code page, so that comes from g_code_page, which must be set before the call. It returns the
// number of bytes written and sets lacking when the character has no byte there.
int through_iconv(wchar_t ch, char *bytes, int size, bool *lacking) {
    iconv_t cd = iconv_open(g_code_page, "UTF-32LE");
    // The comma sets lacking first and then returns 0 bytes, so a code page iconv does not know
    // reads as a missing character.
    if (cd == reinterpret_cast<iconv_t>(-1)) return *lacking = true, 0;
    // Widened to the four bytes of one UTF-32 unit, whatever the size of wchar_t; they are read as
    // little-endian, so the host must be too.
    std::uint32_t in = static_cast<std::uint32_t>(ch);
    char *from = reinterpret_cast<char *>(&in), *to = bytes;
    std::size_t left = 4, room = static_cast<std::size_t>(size);
    *lacking = iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1);
    iconv_close(cd);
    // iconv moves the output pointer past what it wrote, so the distance is the byte count: 2 for
    // the kana in CP932, 1 for a letter in CP1252.
    return static_cast<int>(to - bytes);
}

TEST(Win32Keys, CharactersGiveTheSystemCodePagesBytes) {
    // The same character under two code pages shows that the page decides: U+0142 is 0xB3 in
    // CP1250 and nothing in CP1252.
    const struct {
        const char *code_page;
        wchar_t ch;
        std::vector<int> codes;
    } cases[] = {
        {"CP1250", L'a', {97}},        {"CP1250", L'\u0142', {0xB3}},  // ł
        {"CP1250", L'\u00F1', {}},     {"CP1250", L'\u20AC', {0x80}},  // ñ lacking; €
        {"CP1252", L'\u00F1', {0xF1}}, {"CP1252", L'\u0142', {}},      // a Western system
        {"CP1252", L'\u00B9', {0xB9}}, {"CP1251", L'\u0416', {0xC6}},  // ¹; Ж on a Cyrillic one
        {"CP932", L'\u3042', {0x82, 0xA0}},                            // あ: two bytes
        {"CP1252", 27, {27}},          {"CP1252", L'\r', {13}},
    };
    for (const auto &c : cases) {
        // Set before win32_char, which calls through_iconv, and that reads it.
        g_code_page = c.code_page;
        bgi::KeyQueue q;
        bgi::win32_char(c.ch, through_iconv, q);
        EXPECT_EQ(drain(q), c.codes) << c.code_page << " U+" << std::hex << static_cast<unsigned>(c.ch);
    }
}

#include "bgi/pacer.h"

namespace {

TEST(Pacer, ShowsAtWaitAndAtDisplayRateWhileDrawing) {
    // The times are passed in, so the test needs no real clock and can stand exactly on the limit:
    // 15 after the first drawing is too early, 16 is due.
    bgi::Pacer p;
    EXPECT_FALSE(p.dirty);
    EXPECT_FALSE(p.drawn(1000));  // the first drawing after showing starts the clock
    EXPECT_TRUE(p.dirty);
    EXPECT_FALSE(p.drawn(1015));
    // Asking with behind draws nothing and leaves the answer of the next drawn as it was.
    EXPECT_FALSE(p.behind(1015));
    EXPECT_TRUE(p.drawn(1016));  // a refresh behind: show it
    EXPECT_TRUE(p.behind(1016));
    // Showing clears both the dirty mark and the clock.
    p.shown();
    EXPECT_FALSE(p.dirty);
    // Long after the first drawing, yet not behind, because nothing has been drawn since the
    // picture was shown.
    EXPECT_FALSE(p.behind(5000));
    // Had the clock still run from 1000 this would be 4000 late; instead it starts anew, as at the
    // first drawing.
    EXPECT_FALSE(p.drawn(5000));
}

}  // namespace
