// page.js - the page around the program: the on-screen keys give the
// keys' codes (the picture keeps the focus; the keyboard reaches the program
// wherever the focus is), the state and its interval go into the picture's
// name, the status, the large text and the link (#a=3&b=2&p=90, which also
// says where to start), the picture can be saved, and after Escape the
// program can start again. Each other key is a module of its own, over the
// one owner of the page's state (state.js).
import { T, clearNotice, describe, fitRendering, fragmentState, link, page, say, shownState, state, takeEscape } from './state.js';
import { follow, soundOff } from './sound.js';
import { inputFrame } from './input.js';
import './tuning.js';
import { motion, motionFrame, motionLater } from './motion.js';
import './video.js';
import './description.js';
import './full.js';
import { applyLanguage } from './language.js';

function save() {
  var s = state();
  page.canvas.toBlob(function (blob) {
    var link = document.createElement('a');
    link.download = 'lissajous-a' + s.a + '-b' + s.b + '-p' + s.p + '.png';
    link.href = URL.createObjectURL(blob);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }, 'image/png');
}

// The program's WebAssembly, gzipped into the page by the build.
var PROGRAM = '@PROGRAM_WASM_GZIP@';

window.Module = {
  canvas: page.canvas,
  instantiateWasm: function (imports, receive) {
    if (typeof DecompressionStream === 'undefined') {  // the program cannot be unpacked
      say(function () { return T('tooOld'); });
      return {};
    }
    var packed = Uint8Array.from(atob(PROGRAM), function (c) { return c.charCodeAt(0); });
    var unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    new Response(unpacked).arrayBuffer()
      .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
      .then(function (made) { receive(made.instance, made.module); });
    return {};
  },
  onRuntimeInitialized: function () {
    var s = fragmentState();
    Module._lissajous_start_at(s.a, s.b, s.p);
    if (s.ruch > 0) motionLater(s.ruch);
  },
  onOpen: function (bgi) {
    page.running = true;
    // An on-screen key is the program's, but for Esc, which keeps
    // Escape's order (full screen, motion and input first), as the
    // keyboard's does.
    document.addEventListener('keydown', function () { page.userKey = true; }, true);
    var press = function (name) {
      page.userKey = true;
      if (name !== 'Escape' || !takeEscape()) bgi.key(name, false);
    };
    var buttons = document.querySelectorAll('#keys button[data-key]');
    for (var i = 0; i < buttons.length; ++i) {
      buttons[i].addEventListener('pointerdown', function (e) {
        e.preventDefault();
        press(this.getAttribute('data-key'));
      });
      // Enter or Space on a focused key makes a click with no pointer:
      // that key, once.
      buttons[i].addEventListener('click', function (e) {
        if (e.detail === 0) press(this.getAttribute('data-key'));
      });
    }
    fitRendering();
  },
  onFrame: function (afterKey) {
    inputFrame();
    motionFrame();
    // A key: the state again where a notice stood; while the figure moves
    // by itself its steps are keys too, and only the user's own takes it.
    if (afterKey && !page.listening) clearNotice(!motion.on || page.userKey);
    page.userKey = false;
    var text = shownState();
    follow(text);
    // While it moves by itself, the status and the link keep still (a
    // screen reader is not told every degree); they follow when it stops.
    if (afterKey && !motion.on) {
      if (!page.listening) say(function () { return describe(state()); });  // while listening it names the reading
      link();
    }
  },
  onClosed: function () {
    soundOff();
    document.body.classList.add('ended');
    document.getElementById('again').focus();
  },
};
applyLanguage();
document.getElementById('save').addEventListener('click', save);
document.getElementById('again').addEventListener('click', function () { location.reload(); });
page.canvas.focus();
