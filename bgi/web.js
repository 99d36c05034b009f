// web.js - the page side of the web backend: the canvas, the keyboard and
// the on-screen keys, and the Asyncify sleep of getch.
mergeInto(LibraryManager.library, {
  $LJ: {
    ctx: null,
    wake: null,      // resumes getch's sleep
    keyAt: 0,        // when the key being worked off was pressed
    latencies: [],   // keydown to putImageData, ms
    ended: false,
    image: null,     // the ImageData over the program's picture
    name: 0,         // the key's name for lj_key, in the program's memory
    firstFrameAt: 0, // performance.now() of the first picture shown
    key: function (name, shortcut) {
      if (LJ.ended) return false;
      var at = performance.now();
      // Straight into the program, which may be asleep in getch meanwhile.
      stringToUTF8(name, LJ.name, 64);
      var handled = _lj_key(LJ.name, shortcut ? 1 : 0);
      if (handled && LJ.wake && _lj_queued() > 0) {
        var wake = LJ.wake;
        LJ.wake = null;
        LJ.keyAt = at;
        wake();
      }
      return handled !== 0;
    },
  },

  lj_open__deps: ['$LJ', 'malloc'],
  lj_open: function (width, height) {
    var canvas = document.getElementById('screen');
    canvas.width = width;
    canvas.height = height;
    LJ.ctx = canvas.getContext('2d', { alpha: false });
    LJ.name = _malloc(64);
    Module['lissajous'] = LJ;
    function onKey(e) {
      var shortcut = (e.ctrlKey || e.metaKey) && !e.getModifierState('AltGraph');
      if (LJ.key(e.key, shortcut)) e.preventDefault();
    }
    canvas.addEventListener('keydown', onKey);
    canvas.addEventListener('pointerdown', function () { canvas.focus(); });
    var buttons = document.querySelectorAll('#keys button[data-key]');
    for (var i = 0; i < buttons.length; ++i) {
      buttons[i].addEventListener('pointerdown', function (e) {
        e.preventDefault();  // the canvas keeps the focus
        LJ.key(this.getAttribute('data-key'), false);
      });
      buttons[i].addEventListener('keydown', onKey);
    }
    canvas.focus();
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
    if (!LJ.firstFrameAt) LJ.firstFrameAt = performance.now();
    if (LJ.keyAt) {
      LJ.latencies.push(performance.now() - LJ.keyAt);
      LJ.keyAt = 0;
    }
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
    document.body.classList.add('ended');
    document.getElementById('again').focus();
  },
});
