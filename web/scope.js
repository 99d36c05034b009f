// scope.js - the input's last frames and the XY scope drawn of them: the
// frames kept in a ring, the program's frame with its curve's square cleared
// to the axes as the ground, and the trace, each channel's DC and gain
// taken off so that it fills the curve's square, in the curve's yellow,
// each pixel's glow fading over about 0.3 s as a scope's phosphor does.
import { page } from './state.js';

var canvas = page.canvas;
var SQUARE = { x: 160, y: 80, side: 321 };
export var scope = { frames: null, filled: 0, frame: null, ground: null, glow: null, last: 0, drawn: 0 };

// A new trace over count frames, the last of them kept.
export function scopeStart(count) {
  scope.frames = new Float32Array(2 * count);
  scope.filled = scope.drawn = 0;
  scope.glow = new Float32Array(SQUARE.side * SQUARE.side);
  scope.last = 0;
}

// Frames kept: x from left, y from right.
export function keep(left, right) {
  var f = scope.frames, n = f.length / 2;
  for (var i = 0; i < left.length; ++i) {
    var at = scope.filled % n;
    f[2 * at] = left[i];
    f[2 * at + 1] = right[i];
    ++scope.filled;
  }
}

// The last second of frames, oldest first, as the program reads it: at
// the context's rate, or with every step frames averaged into one above
// MOST_READ_RATE (the program's buffer; the tones lie far below both).
var MOST_READ_RATE = 384000;
export function lastSecond(rate) {
  var step = Math.ceil(rate / MOST_READ_RATE), f = lastFrames(rate), n = Math.floor(f.length / 2 / step), out = new Float32Array(2 * n);
  for (var i = 0; i < n; ++i)
    for (var k = 0; k < step; ++k) {
      out[2 * i] += f[2 * (i * step + k)] / step;
      out[2 * i + 1] += f[2 * (i * step + k) + 1] / step;
    }
  return { frames: out, rate: Math.round(rate / step) };
}

// The last frames, oldest first, up to count.
export function lastFrames(count) {
  var f = scope.frames, n = f.length / 2, have = Math.min(scope.filled, n, count), out = new Float32Array(2 * have);
  for (var i = 0; i < have; ++i) {
    var at = (scope.filled - have + i) % n;
    out[2 * i] = f[2 * at];
    out[2 * i + 1] = f[2 * at + 1];
  }
  return out;
}

// The program's frame with its curve's square cleared to the axes alone:
// the scope's ground.
export function takeGround() {
  var c = canvas.getContext('2d');
  scope.frame = c.getImageData(0, 0, canvas.width, canvas.height);
  scope.ground = c.getImageData(0, 0, canvas.width, canvas.height);
  var d = scope.ground.data, axes = [0x60, 0x60, 0x60];
  for (var y = SQUARE.y; y < SQUARE.y + SQUARE.side; ++y) {
    for (var x = SQUARE.x; x < SQUARE.x + SQUARE.side; ++x) {
      var on = (y === 240 && x % 20 !== 0) || (x === 320 && y % 20 !== 0), o = 4 * (y * canvas.width + x);
      d[o] = on ? axes[0] : 0;
      d[o + 1] = on ? axes[1] : 0;
      d[o + 2] = on ? axes[2] : 0;
    }
  }
}

// One picture of the scope, of its last count frames: the glow of each
// pixel fades, the points of the frames since the last picture light
// theirs, and the glow shows in the curve's yellow over the ground.
export function drawScope(now, count) {
  var side = SQUARE.side, glow = scope.glow, fade = Math.exp(-(now - (scope.last || now)) / 100);
  scope.last = now;
  for (var i = 0; i < glow.length; ++i) glow[i] *= fade;
  var frames = lastFrames(count);
  count = frames.length / 2;
  if (count) {
    var mean = [0, 0], peak = [0, 0];
    for (var k = 0; k < count; ++k) mean[0] += frames[2 * k], mean[1] += frames[2 * k + 1];
    mean[0] /= count;
    mean[1] /= count;
    for (k = 0; k < count; ++k) {
      peak[0] = Math.max(peak[0], Math.abs(frames[2 * k] - mean[0]));
      peak[1] = Math.max(peak[1], Math.abs(frames[2 * k + 1] - mean[1]));
    }
    // The new samples, each joined to the one before by a line, as a
    // scope's beam moves.
    var fresh = Math.min(count - 1, scope.filled - scope.drawn);
    scope.drawn = scope.filled;
    var at = function (k, ch) { return 160 + (ch ? -160 : 160) * (frames[2 * k + ch] - mean[ch]) / peak[ch]; };
    for (k = count - fresh; k < count && peak[0] && peak[1]; ++k) {
      var x0 = at(k - 1, 0), y0 = at(k - 1, 1), x1 = at(k, 0), y1 = at(k, 1);
      var steps = Math.max(1, Math.ceil(Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0))));
      for (var j = 1; j <= steps; ++j) {
        var x = Math.floor(x0 + (x1 - x0) * j / steps + 0.5), y = Math.floor(y0 + (y1 - y0) * j / steps + 0.5);
        if (x >= 0 && x < side && y >= 0 && y < side) glow[y * side + x] = 1;
      }
    }
  }
  var picture = new ImageData(new Uint8ClampedArray(scope.ground.data), canvas.width, canvas.height), d = picture.data;
  for (var py = 0; py < side; ++py) {
    for (var px = 0; px < side; ++px) {
      var g = glow[py * side + px];
      if (g < 0.02) continue;
      var o = 4 * ((SQUARE.y + py) * canvas.width + SQUARE.x + px);
      d[o] = Math.max(d[o], 255 * g);
      d[o + 1] = Math.max(d[o + 1], 255 * g);
      d[o + 2] = d[o + 2] * (1 - g);
    }
  }
  canvas.getContext('2d').putImageData(picture, 0, 0);
}
