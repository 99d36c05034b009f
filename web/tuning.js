// tuning.js - one microphone against a reference note, on the key
// "Strojenie": the page plays the note and listens to the microphone (its
// only channel, or its left), and the canvas is the XY scope (scope.js) of
// the microphone as x against the note the page made, sample for sample, as
// y: it stands still when the interval is in tune and turns at the beat's
// rate when it is not. Four times a second the status names the interval,
// the cents sharp or flat and the tone, by the program's own reading
// (reading/tuning.cpp). The note is chosen a semitone at a time, C2 to C6.
import { ESCAPE, T, afterPress, clearNotice, onEscape, onLanguage, page, polish, say, shownState, show } from './state.js';
import { audioContext, sound, soundPause } from './sound.js';
import { drawScope, keep, lastSecond, scope, scopeStart, takeGround } from './scope.js';

export var tuning = { stream: null, source: null, node: null, rate: 0, timer: 0, drawing: 0,
  asked: 0 };  // requests for the microphone so far: only the newest's answer is listened to
var tuningKey = document.getElementById('tuning'), noteInput = document.getElementById('note');
var NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
var LOUDNESS = 0.25;  // of the note played
// The note made in the audio thread, its phase carried from block to block
// and from note to note; each block goes back as [microphone, note].
var TUNING_WORKLET = 'registerProcessor("lissajous-tuning", class extends AudioWorkletProcessor {\n' +
  '  constructor() { super(); var self = this; this.step = this.phase = 0;\n' +
  '    this.port.onmessage = function (e) { self.step = 2 * Math.PI * e.data / sampleRate; }; }\n' +
  '  process(inputs, outputs) { this.phase = note(inputs[0], outputs[0][0], this.phase, this.step, this.port); return true; }\n' +
  '});\n' + 'var LOUDNESS = ' + LOUDNESS + ';\n' + note;

// One block: the note from phase on into out, and the microphone's first
// channel with it handed to port (where the block has the microphone's).
// Returns the phase after it.
function note(input, out, phase, step, port) {
  var made = new Float32Array(out.length);
  for (var k = 0; k < out.length; ++k) {
    made[k] = Math.sin(phase);
    out[k] = LOUDNESS * made[k];
    phase = (phase + step) % (2 * Math.PI);
  }
  if (input.length) port.postMessage([input[0].slice(), made]);
  return phase;
}

function noteHz() { return 440 * Math.pow(2, (noteInput.value - 69) / 12); }

// The note's name and frequency under its slider, and for screen readers.
function showNote() {
  var n = +noteInput.value, hz = noteHz().toFixed(1);
  var text = NAMES[n % 12] + (Math.floor(n / 12) - 1) + ' ' + (polish() ? hz.replace('.', ',') : hz) + ' Hz';
  document.getElementById('note-value').textContent = text;
  noteInput.setAttribute('aria-valuetext', text);
}

function readTuning() {
  if (scope.filled < tuning.rate) return;  // a whole second first: meanwhile the advice stands
  var heard = lastSecond(tuning.rate), count = heard.frames.length / 2;
  var at = Module._lissajous_tune_buffer(count) >> 2;  // sized for count: read HEAPF32 after it
  if (!at) return;
  for (var i = 0, heap = Module.HEAPF32; i < count; ++i) heap[at + i] = heard.frames[2 * i];  // the microphone's x
  var r = JSON.parse(UTF8ToString(Module._lissajous_tune(heard.rate, count, noteHz(), polish())));
  say(function () { return r.text; });
  show(function () { return r.text; });
}

function drawTuning(now) {
  if (!tuning.stream) return;
  tuning.drawing = requestAnimationFrame(drawTuning);
  drawScope(now, tuning.rate);
}

// Ended, granted or still asked for: the microphone released, the note
// silent, the program's exact frame over the scope; the last reading stays
// until the next key.
function tuningOff() {
  ++tuning.asked;
  if (page.stopListening === tuningOff) page.stopListening = null;
  tuningKey.setAttribute('aria-pressed', 'false');
  document.body.classList.remove('tuning');
  if (!tuning.stream) return;
  tuning.stream.getTracks().forEach(function (t) { t.stop(); });
  tuning.source.disconnect();
  if (tuning.node) tuning.node.disconnect();
  clearInterval(tuning.timer);
  cancelAnimationFrame(tuning.drawing);
  tuning.stream = tuning.source = tuning.node = null;
  page.listening = false;
  soundPause(false);
  if (!sound.voice && sound.context) sound.context.suspend();  // nothing sounds: the context sleeps
  page.canvas.getContext('2d').putImageData(scope.frame, 0, 0);
}

// The node that plays the note and hands the blocks on: an audio worklet,
// or where there is none a script processor.
function tuningNode(ctx) {
  var loaded = ctx.audioWorklet
    ? ctx.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(TUNING_WORKLET))
    : Promise.reject(new Error('no worklets'));
  var heard = function (e) { if (tuning.stream) keep(e.data[0], e.data[1]); };
  return loaded.then(function () {
    // 'max': the blocks have the microphone's own channels, the first its only one or its left.
    var node = new AudioWorkletNode(ctx, 'lissajous-tuning', { numberOfInputs: 1, numberOfOutputs: 1,
      outputChannelCount: [1], channelCount: 2, channelCountMode: 'max' });
    node.port.onmessage = heard;
    return node;
  }, function () {
    var node = ctx.createScriptProcessor(1024, 2, 1), phase = 0, hand = { postMessage: function (d) { heard({ data: d }); } };
    node.onaudioprocess = function (e) {  // (the note read as it is at each block)
      phase = note([e.inputBuffer.getChannelData(0)], e.outputBuffer.getChannelData(0), phase,
        2 * Math.PI * noteHz() / ctx.sampleRate, hand);
    };
    return node;
  });
}

function refused(key) {
  tuningOff();
  say(function () { return T(key); });
  show(function () { return T(key); });
}

function tuningOn() {
  if (page.stopListening) page.stopListening();  // the input ends first
  page.stopListening = tuningOff;
  var media = navigator.mediaDevices, mine = ++tuning.asked;
  if (!media || !media.getUserMedia) return refused('noMicrophone');
  tuningKey.setAttribute('aria-pressed', 'true');
  document.body.classList.add('tuning');  // the note's slider where the speed's stands
  var ctx = audioContext(), resumed = ctx.resume();
  if (resumed && resumed.catch) resumed.catch(function () {});
  media.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } })
    .then(function (stream) {
      if (mine !== tuning.asked) return stream.getTracks().forEach(function (t) { t.stop(); });
      tuning.stream = stream;
      tuning.rate = ctx.sampleRate;
      page.listening = true;
      scopeStart(tuning.rate);
      soundPause(true);
      takeGround();
      say(function () { return T('headphones'); });
      show(function () { return T('headphones'); });
      tuning.source = ctx.createMediaStreamSource(stream);
      return tuningNode(ctx).then(function (node) {
        if (mine !== tuning.asked) return;
        tuning.node = node;
        if (node.port) node.port.postMessage(noteHz());
        tuning.source.connect(node);
        node.connect(ctx.destination);
        tuning.timer = setInterval(readTuning, 250);
        tuning.drawing = requestAnimationFrame(drawTuning);
      });
    }, function () { if (mine === tuning.asked) refused('noMicrophone'); });
}

tuningKey.addEventListener('click', function (e) {
  if (tuningKey.getAttribute('aria-pressed') === 'true') tuningOff();
  else tuningOn();
  afterPress(e);
});
noteInput.addEventListener('input', function () {
  showNote();
  if (tuning.node && tuning.node.port) tuning.node.port.postMessage(noteHz());
});
// While tuning, Escape ends only that.
onEscape(ESCAPE.tuning, function () {
  if (tuningKey.getAttribute('aria-pressed') !== 'true') return false;
  tuningOff();
  clearNotice();
  if (page.running) shownState();
  return true;
});
onLanguage(function () {
  showNote();
  if (tuning.stream) readTuning();
});
showNote();

