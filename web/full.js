// full.js - the picture filling the screen, on the key "Pełny ekran".
import { ESCAPE, afterPress, fitRendering, onEscape, page } from './state.js';

var canvas = page.canvas;

// Full screen: the picture in exact n x n blocks of device pixels, n as
// large as fits, centred. Where that would show it smaller than its own
// size in CSS pixels (a phone: 1x of three device pixels a CSS pixel),
// or where not even 1x fits, it is the largest fit instead, pixelated
// when larger than its pixels and smoothed when smaller, as the page
// shows it elsewhere. The keys show while the pointer moves and hide
// after 3 s of stillness. Escape leaves full screen first (as browsers
// do); the program's Escape is the next.
var fullKey = document.getElementById('full'), stillTimer = 0;
var fullscreenElement = function () { return document.fullscreenElement || document.webkitFullscreenElement; };

function fitFull() {
  var dpr = window.devicePixelRatio || 1, W = innerWidth * dpr, H = innerHeight * dpr;
  var n = Math.floor(Math.min(W / canvas.width, H / canvas.height)), w, h;
  if (n >= dpr) {  // a whole n, so at least 1
    w = canvas.width * n;
    h = canvas.height * n;
  } else {
    var k = Math.min(W / canvas.width, H / canvas.height);
    w = Math.floor(canvas.width * k);
    h = Math.floor(canvas.height * k);
  }
  canvas.style.width = w / dpr + 'px';
  canvas.style.height = h / dpr + 'px';
  canvas.style.left = Math.floor((W - w) / 2) / dpr + 'px';
  // Upright, at the top: the keys have the space below it.
  canvas.style.top = (H > W ? 0 : Math.floor((H - h) / 2) / dpr) + 'px';
  fitRendering();
}

function moved() {
  document.body.classList.remove('still');
  clearTimeout(stillTimer);
  stillTimer = setTimeout(function () { document.body.classList.add('still'); }, 3000);
}

function fullChanged() {
  var full = !!fullscreenElement();
  document.body.classList.toggle('full', full);
  if (full) {
    fitFull();
    moved();
  } else {
    clearTimeout(stillTimer);
    document.body.classList.remove('still');
    canvas.style.width = canvas.style.height = canvas.style.left = canvas.style.top = '';
    fitRendering();
  }
}

function leave() {
  var left = document.exitFullscreen ? document.exitFullscreen() : document.webkitExitFullscreen();
  if (left && left.catch) left.catch(function () {});
}

var root = document.documentElement;
if (root.requestFullscreen || root.webkitRequestFullscreen) {
  fullKey.hidden = false;
  // The key toggles: on a touch screen it is the way out too.
  fullKey.addEventListener('click', function (e) {
    if (fullscreenElement()) {
      leave();
      afterPress(e);
      return;
    }
    var go = root.requestFullscreen ? root.requestFullscreen() : root.webkitRequestFullscreen();
    if (go && go.catch) go.catch(function () {});  // refused: the page stays as it is
    afterPress(e);
  });
  document.addEventListener('fullscreenchange', fullChanged);
  document.addEventListener('webkitfullscreenchange', fullChanged);
  window.addEventListener('resize', function () { if (fullscreenElement()) fitFull(); });
  ['pointermove', 'pointerdown'].forEach(function (type) {
    window.addEventListener(type, function () { if (fullscreenElement()) moved(); });
  });
  // In full screen Escape only leaves it.
  onEscape(ESCAPE.full, function () {
    if (!fullscreenElement()) return false;
    leave();
    return true;
  });
}
