// input.js - the input read as a figure, on the key "Wejście".
import { ESCAPE, T, afterPress, clearNotice, onEscape, onLanguage, page, polish, say, show, shownState } from './state.js';
import { audioContext, sound, soundPause } from './sound.js';

var canvas = page.canvas;

// The input read as a figure: "Wejście" asks for the microphone (two
// channels, nothing done to them), and while it listens the canvas is an
// XY scope of it, left x and right y, each channel's DC and gain taken
// off so the trace fills the curve's square, fading over about 0.3 s as a
// scope's phosphor does; the status names the reading four times a second, by
// the program's own reading (src/listen.cpp). Pressed again, or Escape,
// it stops, releases the microphone and takes the program to the state
// read last.
export var input = { stream: null, node: null, source: null, frames: null, filled: 0, rate: 0, timer: 0, drawing: 0,
  reading: null, frame: null, ground: null, glow: null, last: 0, drawn: 0,
  asked: 0,             // requests for the microphone so far: only the newest's answer is listened to
  channelsKnown: false, // the stream's channels are known to be two or more
  history: [], text: '' };
var INPUT_SECONDS = 1;          // the reading and the scale are of the last second
var MOST_READ_RATE = 384000;    // the program's buffer: a second at this rate
var SQUARE = { x: 160, y: 80, side: 321 };
var inputKey = document.getElementById('input');
var INPUT_WORKLET = 'registerProcessor("lissajous-input", class extends AudioWorkletProcessor {\n' +
  '  process(inputs) {\n' +
  '    var i = inputs[0];\n' +
  '    if (i.length) this.port.postMessage([i[0].slice(), (i[1] || i[0]).slice(), i.length]);\n' +
  '    return true;\n' +
  '  }\n' +
  '});\n';

function keep(left, right) {
  var f = input.frames, n = f.length / 2;
  for (var i = 0; i < left.length; ++i) {
    var at = input.filled % n;
    f[2 * at] = left[i];
    f[2 * at + 1] = right[i];
    ++input.filled;
  }
}

// The last frames, oldest first, up to count.
function lastFrames(count) {
  var f = input.frames, n = f.length / 2, have = Math.min(input.filled, n, count), out = new Float32Array(2 * have);
  for (var i = 0; i < have; ++i) {
    var at = (input.filled - have + i) % n;
    out[2 * i] = f[2 * at];
    out[2 * i + 1] = f[2 * at + 1];
  }
  return out;
}

// Every step frames averaged into one: a context above the rate the
// program reads at (the tones lie far below both).
function decimated(f, step) {
  var n = Math.floor(f.length / 2 / step), out = new Float32Array(2 * n);
  for (var i = 0; i < n; ++i)
    for (var k = 0; k < step; ++k) {
      out[2 * i] += f[2 * (i * step + k)] / step;
      out[2 * i + 1] += f[2 * (i * step + k) + 1] / step;
    }
  return out;
}

function readInput() {
  var step = Math.ceil(input.rate / MOST_READ_RATE), rate = Math.round(input.rate / step);
  var frames = lastFrames(input.rate * INPUT_SECONDS);
  if (step > 1) frames = decimated(frames, step);
  var count = frames.length / 2;
  if (!count) return;
  var at = Module._lissajous_listen_buffer(count);  // sized for count: read HEAPF32 after it
  if (!at) return;  // more than it holds: never written past it
  Module.HEAPF32.set(frames, at >> 2);
  var r = JSON.parse(UTF8ToString(Module._lissajous_listen(rate, count, polish())));
  if (r.ok) input.reading = r;
  // The last three readings: the state is taken only from one that held.
  input.history.push(r.ok ? r.a + ',' + r.b + ',' + r.p : '');
  if (input.history.length > 3) input.history.shift();
  input.text = r.text;
  say(function () { return input.text; });
  show(function () { return input.text; });
  page.large.classList.toggle('unsettled', !settled());  // in italics until it holds
}

// The reading has held when the last three were the same state.
function settled() {
  var h = input.history;
  return h.length === 3 && h[0] !== '' && h[0] === h[1] && h[1] === h[2];
}

// The program's frame with its curve's square cleared to the axes alone:
// the scope's ground.
function takeGround() {
  var c = canvas.getContext('2d');
  input.frame = c.getImageData(0, 0, canvas.width, canvas.height);
  input.ground = c.getImageData(0, 0, canvas.width, canvas.height);
  var d = input.ground.data, axes = [0x60, 0x60, 0x60];
  for (var y = SQUARE.y; y < SQUARE.y + SQUARE.side; ++y) {
    for (var x = SQUARE.x; x < SQUARE.x + SQUARE.side; ++x) {
      var on = (y === 240 && x % 20 !== 0) || (x === 320 && y % 20 !== 0), o = 4 * (y * canvas.width + x);
      d[o] = on ? axes[0] : 0;
      d[o + 1] = on ? axes[1] : 0;
      d[o + 2] = on ? axes[2] : 0;
    }
  }
}

// One picture of the scope: the glow of each pixel fades, the points of
// the frames since the last picture light theirs, and the glow shows in
// the curve's yellow over the ground.
function drawScope(now) {
  if (!input.stream) return;
  input.drawing = requestAnimationFrame(drawScope);
  var side = SQUARE.side, glow = input.glow, fade = Math.exp(-(now - (input.last || now)) / 100);
  input.last = now;
  for (var i = 0; i < glow.length; ++i) glow[i] *= fade;
  var frames = lastFrames(input.rate * INPUT_SECONDS), count = frames.length / 2;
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
    var fresh = Math.min(count - 1, input.filled - input.drawn);
    input.drawn = input.filled;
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
  var picture = new ImageData(new Uint8ClampedArray(input.ground.data), canvas.width, canvas.height), d = picture.data;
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

// Stops listening. With settle, the program goes to the state read, by its
// own keys, if the reading held; otherwise it stays as it was, and says so.
function inputOff(settle) {
  ++input.asked;  // an answer still to come is let go
  if (!input.stream) return;
  input.stream.getTracks().forEach(function (t) { t.stop(); });
  if (input.source) input.source.disconnect();
  if (input.node) input.node.disconnect();
  clearInterval(input.timer);
  cancelAnimationFrame(input.drawing);
  input.stream = input.source = input.node = null;
  page.listening = false;
  inputKey.setAttribute('aria-pressed', 'false');
  page.large.classList.remove('unsettled');
  soundPause(false);
  if (!sound.voice && sound.context) sound.context.suspend();  // nothing sounds: the context sleeps
  // The program's exact frame over the scope; in the state read, its name
  // and link follow.
  var r = input.reading;
  canvas.getContext('2d').putImageData(input.frame, 0, 0);
  if (settle === false) return;
  if (r && settled()) {
    clearNotice();
    if (page.running) shownState();  // the state again, even where the reading is the state already
    Module._lissajous_go_to(r.a, r.b, r.p);
    Module.bgi.resume();
  } else {
    say(function () { return T('notSettled'); });
    show(function () { return T('notSettled'); });
  }
}

function inputRefused(key) {
  inputKey.setAttribute('aria-pressed', 'false');
  say(function () { return T(key); });
  show(function () { return T(key); });
}

// The stream granted, when it is the one asked for last and has two
// channels (as its settings say; where they do not say, WebKit's, the first
// block of samples tells): the listening starts. False where it does not.
function startListening(ctx, stream, mine) {
  // Stopped, or asked again, meanwhile: this answer is not the one
  // listened to, and its tracks end at once.
  if (mine !== input.asked || input.stream) {
    stream.getTracks().forEach(function (t) { t.stop(); });
    return false;
  }
  var track = stream.getAudioTracks()[0], settings = track && track.getSettings ? track.getSettings() : {};
  var count = settings.channelCount;
  if (!track || (typeof count === 'number' && count < 2)) {
    stream.getTracks().forEach(function (t) { t.stop(); });
    inputRefused('twoChannels');
    return false;
  }
  input.channelsKnown = typeof count === 'number';
  input.history = [];
  input.stream = stream;
  page.listening = true;
  input.rate = ctx.sampleRate;
  input.frames = new Float32Array(2 * input.rate * INPUT_SECONDS);
  input.filled = input.drawn = 0;
  input.reading = null;
  input.glow = new Float32Array(SQUARE.side * SQUARE.side);
  input.last = 0;
  soundPause(true);
  takeGround();
  say(function () { return T('listening'); });
  show(function () { return T('listening'); });
  page.large.classList.add('unsettled');
  input.source = ctx.createMediaStreamSource(stream);
  return true;
}

// The node that hands the input's blocks on: an audio worklet, or where
// there is none a script processor (whose blocks always have two channels).
function inputNode(ctx, mine) {
  var loaded = ctx.audioWorklet
    ? ctx.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(INPUT_WORKLET))
    : Promise.reject(new Error('no worklets'));
  return loaded.then(function () {
    // 'max': the blocks have the source's own channels, so that one
    // channel is seen as one.
    var node = new AudioWorkletNode(ctx, 'lissajous-input', {
      numberOfInputs: 1, numberOfOutputs: 0, channelCount: 2, channelCountMode: 'max' });
    node.port.onmessage = function (e) {
      if (!input.stream || mine !== input.asked) return;
      if (!input.channelsKnown) {
        if (e.data[2] < 2) {
          inputOff(false);
          return inputRefused('twoChannels');
        }
        input.channelsKnown = true;
      }
      keep(e.data[0], e.data[1]);
    };
    return node;
  }, function () {
    input.channelsKnown = true;
    var node = ctx.createScriptProcessor(1024, 2, 1), quiet = ctx.createGain();
    quiet.gain.value = 0;
    node.onaudioprocess = function (e) { keep(e.inputBuffer.getChannelData(0), e.inputBuffer.getChannelData(1)); };
    node.connect(quiet);
    quiet.connect(ctx.destination);
    return node;
  });
}

function inputOn() {
  var media = navigator.mediaDevices, mine = ++input.asked;
  if (!media || !media.getUserMedia) return inputRefused('noMicrophone');
  inputKey.setAttribute('aria-pressed', 'true');
  var ctx = audioContext();
  var resumed = ctx.resume();
  if (resumed && resumed.catch) resumed.catch(function () {});
  media.getUserMedia({ audio: { channelCount: 2, echoCancellation: false, noiseSuppression: false, autoGainControl: false } })
    .then(function (stream) {
      if (!startListening(ctx, stream, mine)) return;
      return inputNode(ctx, mine).then(function (node) {
        if (!input.stream || mine !== input.asked) return;
        input.node = node;
        input.source.connect(node);
        input.timer = setInterval(readInput, 250);
        input.drawing = requestAnimationFrame(drawScope);
      });
    }, function () { if (mine === input.asked) inputRefused('noMicrophone'); });
}

inputKey.addEventListener('click', function (e) {
  if (inputKey.getAttribute('aria-pressed') === 'true') {
    if (input.stream) {
      inputOff();
    } else {  // still asking: the answer is let go
      ++input.asked;
      inputKey.setAttribute('aria-pressed', 'false');
    }
  } else {
    inputOn();
  }
  afterPress(e);
});
// While listening, Escape ends only that.
onEscape(ESCAPE.input, function () {
  if (!input.stream) return false;
  inputOff();
  return true;
});

// The language switched: the reading in the new one at once.
onLanguage(function () { if (input.stream && input.filled) readInput(); });

// A key while listening: the scope's ground follows the program's frame.
export function inputFrame() {
  if (input.stream) takeGround();
}
