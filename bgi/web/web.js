// web.js - the page side of the web backend: the canvas, the page's
// keyboard, and the Asyncify sleep of getch. The page gives the canvas as
// Module.canvas (or an element with id "screen"); Module.bgi is then this
// object, whose key() other controls of the page may call. Module.onOpen
// runs once the window is open, Module.onFrame after each picture is shown
// (with true when a key led to it), and Module.onClosed after closegraph.
mergeInto(LibraryManager.library, {
  $LJ: {
    ctx: null,
    wake: null,      // resumes getch's sleep
    keyed: false,    // a key woke the program since the last picture
    ended: false,
    image: null,     // the ImageData over the program's picture
    name: 0,         // the key's name for lj_key, in the program's memory
    // Wakes getch's sleep for codes preloaded meanwhile (preload in web.h).
    resume: function () {
      if (!LJ.wake) return;
      var wake = LJ.wake;
      LJ.wake = null;
      LJ.keyed = true;
      wake();
    },
    // A key by its KeyboardEvent.key name: true if it was the program's.
    key: function (name, shortcut) {
      if (LJ.ended) return false;
      // Straight into the program, which may be asleep in getch meanwhile.
      stringToUTF8(name, LJ.name, 64);
      var handled = _lj_key(LJ.name, shortcut ? 1 : 0);
      if (handled && LJ.wake && _lj_queued() > 0) {
        var wake = LJ.wake;
        LJ.wake = null;
        LJ.keyed = true;
        wake();
      }
      return handled !== 0;
    },
    // A keydown anywhere on the page: the program's keys stop there, the
    // browser's shortcuts (Ctrl or Meta) go on to the browser, Tab moves the
    // focus (from the picture too: a page's keyboard must reach its
    // controls), a focused button or link keeps the keys it acts on (Enter,
    // Space) and a focused slider its own (the arrows, Home, End, Page Up
    // and Page Down).
    keyEvent: function (e) {
      var t = e.target;
      if (e.key === 'Tab') return;
      if ((e.key === 'Enter' || e.key === ' ') && t && t.closest && t.closest('button, a[href]')) return;
      if (t && t.matches && t.matches('input[type=range]') && /^(Arrow|Home$|End$|Page)/.test(e.key)) return;
      var shortcut = (e.ctrlKey || e.metaKey) && !e.getModifierState('AltGraph');
      if (LJ.key(e.key, shortcut)) e.preventDefault();
    },
  },

  lj_open__deps: ['$LJ', 'malloc'],
  lj_open: function (width, height) {
    var canvas = Module['canvas'] || document.getElementById('screen');
    canvas.width = width;
    canvas.height = height;
    LJ.ctx = canvas.getContext('2d', { alpha: false });
    LJ.name = _malloc(64);
    Module['bgi'] = LJ;
    document.addEventListener('keydown', LJ.keyEvent);
    canvas.addEventListener('pointerdown', function () { canvas.focus(); });
    canvas.focus();
    if (Module['onOpen']) Module['onOpen'](LJ);
  },

  lj_title__deps: ['$LJ'],
  lj_title: function (utf8) {
    document.title = UTF8ToString(utf8);
  },

  lj_present__deps: ['$LJ'],
  lj_present: function (rgba, width, height, x, y, w, h) {
    if (w > 0 && h > 0) {
      // One view of the program's picture for the whole run (its memory never grows).
      if (!LJ.image) LJ.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      LJ.ctx.putImageData(LJ.image, 0, 0, x, y, w, h);
    }
    var afterKey = LJ.keyed;
    LJ.keyed = false;
    if (Module['onFrame']) Module['onFrame'](afterKey);
  },

  lj_wait__deps: ['$LJ'],
  lj_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      LJ.wake = wakeUp;
    });
  },

  lj_closed__deps: ['$LJ'],
  lj_closed: function () {
    LJ.ended = true;
    if (Module['onClosed']) Module['onClosed']();
  },
});
