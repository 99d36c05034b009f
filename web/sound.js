// sound.js - the figure heard, on the sound key: the program's own player
// (player.js) on the sound's thread, told each new state.
import { describe, page, state } from './state.js';

// The figure heard, left = x and right = y: nothing sounds (and no
// AudioContext exists) until the sound key is pressed. Then the program's
// own player (player.js) runs on the sound's thread, told each new state:
// it counts the samples from its first one through every change, so a
// scope's figure keeps its place in time however late a state arrives, and
// crossfades from whatever sounds.
export var sound = { context: null, out: null, ready: null, kind: '', voice: null, shown: '' };
var soundKey = document.getElementById('sound');

// The page's one AudioContext, made at the first key that needs it (the
// sound or the input), in that key's gesture.
export function audioContext() {
  return sound.context || (sound.context = new (window.AudioContext || window.webkitAudioContext)());
}

var WORKLET = 'var makePlayer = ' + makePlayer + ';\n' +
  'registerProcessor("lissajous-figure", class extends AudioWorkletProcessor {\n' +
  '  constructor(options) {\n' +
  '    super();\n' +
  '    var o = options.processorOptions, player = this.player = makePlayer(o.bytes, sampleRate, o.state), self = this;\n' +
  '    if (o.quiet) player.receive(null);\n' +
  '    this.told = 0;\n' +
  '    this.port.onmessage = function (e) { ++self.told; player.receive(e.data); };\n' +
  '  }\n' +
  '  process(inputs, outputs) {\n' +
  '    if (this.player.render(outputs[0][0], outputs[0][1])) this.port.postMessage(this.told);\n' +
  '    return true;\n' +
  '  }\n' +
  '});\n';

// The player in an AudioWorklet (from a data: URL, which a page opened
// from file:// may load), or where there are no worklets (a page served
// over plain HTTP) the same player on the page's thread. It starts with the
// state s, fading in. Resolves to a function that tells it a state, or null
// for off. silent() is called when an off has become silence, unless a
// state was told after that off: its silence is not the last off's.
function startPlayer(ctx, s, silent, quiet) {
  var bytes = playerBytes(), told = 0;
  var loaded = ctx.audioWorklet
    ? ctx.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(WORKLET))
    : Promise.reject(new Error('no worklets'));
  return loaded.then(function () {
    var node = new AudioWorkletNode(ctx, 'lissajous-figure', {
      numberOfInputs: 0, outputChannelCount: [2], processorOptions: { bytes: bytes, state: s, quiet: quiet } });
    node.port.onmessage = function (e) { if (e.data === told) silent(); };  // e.data: the states it had then
    sound.kind = 'worklet';
    return { node: node, tell: function (state) { ++told; node.port.postMessage(state); } };
  }, function () {
    // Its blocks play a while after they are made: silence is told once
    // the silent block's time has come.
    var node = ctx.createScriptProcessor(1024, 0, 2), player = makePlayer(bytes, ctx.sampleRate, s), quietAt = 0, quietTold = 0;
    if (quiet) player.receive(null);
    node.onaudioprocess = function (e) {
      var out = e.outputBuffer;
      if (player.render(out.getChannelData(0), out.getChannelData(1))) quietAt = e.playbackTime + out.duration, quietTold = told;
      if (quietAt && ctx.currentTime >= quietAt) {
        quietAt = 0;
        if (quietTold === told) silent();
      }
    };
    sound.kind = 'script';
    return { node: node, tell: function (state) { ++told; player.receive(state); } };
  }).then(function (p) {
    p.node.connect(ctx.destination);
    sound.out = p.node;
    return p.tell;
  });
}

// Messages keep their order: each waits for the player, then for the one before.
export function tell(state) {
  sound.ready.then(function (tellPlayer) { tellPlayer(state); }, function () {});
}

export function follow(text) {
  if (!sound.voice || text === sound.shown) return;
  sound.shown = text;
  sound.voice = state();
  if (!page.listening) tell(sound.voice);  // while listening it is paused, and sounds this state after
}

export function soundOn() {
  var s = state();
  if (!sound.ready) {
    // The context may be the input's, made first.
    var ctx = audioContext();
    // Off has faded to silence: the context sleeps, so that a page
    // waiting for a key uses no CPU for sound either (but not while it
    // listens to the input). Only the silence of the last off counts (the
    // player's): a press since then has its own.
    sound.ready = startPlayer(ctx, s, function () { if (!sound.voice && !page.listening) ctx.suspend(); }, page.listening);
    sound.ready.catch(function () {  // no player at all: the key cannot sound
      soundKey.disabled = true;
      soundKey.setAttribute('aria-pressed', 'false');
      sound.voice = null;
    });
  } else if (!page.listening) {  // while listening, the page's own sound waits for its end
    tell(s);
  }
  sound.shown = describe(s);
  sound.voice = s;
  var resumed = sound.context.resume();
  if (resumed && resumed.catch) resumed.catch(function () {});  // a context the browser will not start stays silent
}

export function soundOff() {
  if (!sound.voice) return;
  sound.voice = null;
  tell(null);
}

// Pausing the page's own sound (while the input is read) and resuming it.
export function soundPause(paused) {
  if (!sound.voice) return;
  tell(paused ? null : sound.voice);
}

soundKey.addEventListener('click', function () {
  var on = soundKey.getAttribute('aria-pressed') !== 'true';
  try {
    if (on) soundOn(); else soundOff();
  } catch (e) {
    // No Web Audio here (or no more contexts): the key cannot sound.
    on = false;
    soundKey.disabled = true;
  }
  soundKey.setAttribute('aria-pressed', on ? 'true' : 'false');
});
