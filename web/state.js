// state.js - the page's one owner: its language and texts, the program's
// state and the link that keeps it, the status and the large text that show
// it, and the order in which Escape is taken before the program's own
// listener. Every other module of the page works through it.

export var page = {
  canvas: document.getElementById('screen'),
  status: document.getElementById('status'),        // read out by screen readers
  large: document.getElementById('now'),            // the state's large text, for the eye
  description: document.getElementById('description'),
  running: false,    // the program's window is open: its state can be read
  listening: false,  // the input is read: the page's own sound waits for it
  stopListening: null, // ends the input or the tuning, whichever listens, for the other
  lang: 'pl',
  linkLang: false,   // the language was chosen (by the link or the switch) and the link keeps it
  linkMore: null,    // more of the link, as a function ('&ruch=30' while it moves)
};

// The page's language: the link's (&lang=pl or &lang=en), else Polish for
// a Polish browser and English for any other. T(key) is its text.
(function () {
  var asked = new URLSearchParams(location.hash.replace(/^#/, '')).get('lang');
  var browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  page.linkLang = asked === 'pl' || asked === 'en';
  page.lang = page.linkLang ? asked : /^pl\b/i.test(browser) ? 'pl' : 'en';
})();

export function T(key) {
  var parts = key.split('.'), v = STRINGS[page.lang][parts[0]];
  return parts.length > 1 ? v[parts[1]] : v;
}

export function polish() { return page.lang === 'pl' ? 1 : 0; }

// The state a link asks for; a value that is not a whole number keeps
// the start's, one out of range stops at the limit.
export function fragmentState() {
  var want = { a: 5, b: 8, p: 0, ruch: 0 };
  var params = new URLSearchParams(location.hash.replace(/^#/, ''));
  ['a', 'b', 'p', 'ruch'].forEach(function (k) {
    var v = params.get(k);
    if (v !== null && /^[+-]?\d{1,9}$/.test(v)) want[k] = parseInt(v, 10);
  });
  return want;
}

export function state() {
  return { a: Module._lissajous_a(), b: Module._lissajous_b(), p: Module._lissajous_phase() };
}

export function describe(s) {
  return 'a = ' + s.a + ', b = ' + s.b + ', fi_st = ' + s.p + '; ' + UTF8ToString(Module._lissajous_interval(polish()));
}

// The link: the state, and what the other keys add to it.
export function link() {
  var s = state();
  history.replaceState(null, '', '#a=' + s.a + '&b=' + s.b + '&p=' + s.p + (page.linkMore ? page.linkMore() : '') +
    (page.linkLang ? '&lang=' + page.lang : ''));
}

// The status is kept as a function of the language, so that a switch says
// it again in the new one.
var said = null;
export function say(text) {
  said = text;
  page.status.textContent = text();
}
export function sayAgain() {
  if (said) page.status.textContent = said();
}

// A notice shown where the state's large text stands (a reading, a refusal)
// until the user's next key, and for at least NOTICE_MS however the figure
// moves by itself; null: the state.
var NOTICE_MS = 5000;
var notice = null, noticeAt = 0;
export function show(text) {
  notice = text;
  noticeAt = performance.now();
  if (page.running) shownState();
}
// now: the user's own key, or an end that takes it at once; otherwise it
// goes only once it has stood NOTICE_MS.
export function clearNotice(now) {
  if (now !== false || performance.now() - noticeAt >= NOTICE_MS) notice = null;
}

// The large text breaks between its parts (after ", " and "; "), never
// within a short one ("a = 5,"); a long part (a description's, a reason's)
// wraps within the screen like any text.
var SHORT_PART = 16;
function showLarge(text) {
  var large = page.large;
  large.textContent = '';
  text.replace(/([,;]) /g, '$1\n').split('\n').forEach(function (part, i, parts) {
    var span = document.createElement('span');
    span.textContent = part;
    if (i < parts.length - 1 && part.length <= SHORT_PART) span.style.whiteSpace = 'nowrap';
    if (i) large.appendChild(document.createTextNode(' '));
    large.appendChild(span);
  });
}

// The state's name, description and large text, in the page's language.
export function shownState() {
  var text = describe(state());
  page.canvas.setAttribute('aria-label', text);
  page.description.textContent = UTF8ToString(Module._lissajous_describe(polish()));
  showLarge(notice ? notice() : text);
  return text;
}

// Scaling up stays pixelated; where the picture shows smaller than its
// own pixels, it is smoothed rather than losing rows.
export function fitRendering() {
  var canvas = page.canvas, shown = canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1);
  canvas.classList.toggle('smooth', shown < canvas.width);
}
window.addEventListener('resize', fitRendering);

// After an on-screen key: pressed with the pointer, the picture takes the
// focus back (no ring is left on the key); from the keyboard, the focus
// stays on the key, so that Tab goes on from there.
export function afterPress(e) {
  if (!e || e.detail !== 0) page.canvas.focus();
}

// Tab and Shift+Tab go round the picture and the on-screen keys that show,
// in their order: from the last key to the picture, and back.
function focusable() {
  var all = document.querySelectorAll('#screen, #keys button, #keys input');
  return Array.prototype.filter.call(all, function (el) {
    return !el.disabled && !el.hidden && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  });
}
window.addEventListener('keydown', function (e) {
  if (e.key !== 'Tab' || e.ctrlKey || e.metaKey || e.altKey) return;
  var ring = focusable(), at = ring.indexOf(document.activeElement);
  if (at < 0 || ring.length < 2) return;
  var next = e.shiftKey ? (at === 0 ? ring.length - 1 : -1) : (at === ring.length - 1 ? 0 : -1);
  if (next < 0) return;  // within the ring the browser's own order serves
  e.preventDefault();
  ring[next].focus();
});

// What follows a switch of language, besides the texts marked data-text.
var languageHooks = [];
export function onLanguage(hook) { languageHooks.push(hook); }
export function languageChanged() {
  languageHooks.forEach(function (hook) { hook(); });
}

// Escape's order, before the program's own listener: the first that takes
// it (leaving full screen, stopping and saving the video, stopping the
// motion, the input or the tuning) keeps it from the rest, and from the program;
// otherwise it ends the program.
var escapes = [];
export var ESCAPE = { full: 0, video: 1, motion: 2, input: 3, tuning: 4 };
export function onEscape(order, take) {
  escapes.push({ order: order, take: take });
  escapes.sort(function (x, y) { return x.order - y.order; });
}
// Whether one of them took Escape; the on-screen Esc asks too.
export function takeEscape() {
  for (var i = 0; i < escapes.length; ++i) if (escapes[i].take()) return true;
  return false;
}
window.addEventListener('keydown', function (e) {
  if (e.key !== 'Escape' || !takeEscape()) return;
  e.stopImmediatePropagation();
  e.preventDefault();
}, true);
