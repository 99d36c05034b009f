// input.js - the input read as a figure, on the key "Wejście".
import { ESCAPE, T, afterPress, clearNotice, onEscape, onLanguage, page, polish, say, show, shownState } from './state.js';
import { audioContext, sound, soundPause } from './sound.js';
import { drawScope, keep, lastSecond, scope, scopeStart, takeGround } from './scope.js';

var canvas = page.canvas;

// The input read as a figure: "Wejście" asks for the microphone (two
// channels, nothing done to them), and while it listens the canvas is an
// XY scope of it (scope.js), left x and right y; the status names the reading four times a second, by
// the program's own reading (reading/listen.cpp). Pressed again, or Escape,
// it stops, releases the microphone and takes the program to the state
// read last.
export var input = { stream: null, node: null, source: null, rate: 0, timer: 0, drawing: 0, reading: null,
  asked: 0,             // requests for the microphone so far: only the newest's answer is listened to
  channelsKnown: false, // the stream's channels are known to be two or more
  history: [], text: '' };
var INPUT_SECONDS = 1;          // the reading and the scale are of the last second
var inputKey = document.getElementById('input');
var INPUT_WORKLET = 'registerProcessor("lissajous-input", class extends AudioWorkletProcessor {\n' +
  '  process(inputs) {\n' +
  '    var i = inputs[0];\n' +
  '    if (i.length) this.port.postMessage([i[0].slice(), (i[1] || i[0]).slice(), i.length]);\n' +
  '    return true;\n' +
  '  }\n' +
  '});\n';

function readInput() {
  var heard = lastSecond(input.rate), frames = heard.frames, rate = heard.rate, count = frames.length / 2;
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

// The scope a picture a display frame, while listening.
function drawInput(now) {
  if (!input.stream) return;
  input.drawing = requestAnimationFrame(drawInput);
  drawScope(now, input.rate * INPUT_SECONDS);
}

// Stops listening. With settle, the program goes to the state read, by its
// own keys, if the reading held; otherwise it stays as it was, and says so.
function inputOff(settle) {
  ++input.asked;  // an answer still to come is let go
  if (page.stopListening === stopInput) page.stopListening = null;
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
  canvas.getContext('2d').putImageData(scope.frame, 0, 0);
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
  scopeStart(input.rate * INPUT_SECONDS);
  input.reading = null;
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

// Ended for the tuning, granted or still asked for.
function stopInput() {
  inputOff(false);
  inputKey.setAttribute('aria-pressed', 'false');
}

function inputOn() {
  if (page.stopListening) page.stopListening();  // the tuning ends first
  page.stopListening = stopInput;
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
        input.drawing = requestAnimationFrame(drawInput);
      });
    }, function () { if (mine === input.asked) inputRefused('noMicrophone'); });
}

inputKey.addEventListener('click', function (e) {
  if (inputKey.getAttribute('aria-pressed') === 'true') {
    if (input.stream) inputOff();
    else stopInput();  // still asking: the answer is let go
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
onLanguage(function () { if (input.stream && scope.filled) readInput(); });

// A key while listening (to the input or the tuning): the scope's ground
// follows the program's frame.
export function inputFrame() {
  if (page.listening) takeGround();
}
