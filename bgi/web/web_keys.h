// web_keys.h - browser key events into key codes.
#ifndef BGI_WEB_KEYS_H
#define BGI_WEB_KEYS_H

#include "bgi/keys.h"

namespace bgi {

// Queues the codes of one keydown, given its KeyboardEvent.key in UTF-8.
// Characters give their Windows-1250 byte (none if they have none); Enter,
// Escape, Backspace and Tab their control codes; the twenty keys without a
// character 0 and their code (the keypad with Num Lock off sends those keys'
// names, its centre "Clear"). shortcut: Ctrl or Meta is held without AltGr,
// and the key stays the browser's. True when the key is the program's, so
// that the page must not act on it too.
bool web_translate(const char *key, bool shortcut, KeyQueue &q);

}  // namespace bgi

#endif
