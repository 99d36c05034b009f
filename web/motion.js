// motion.js - the phase in motion, on the key "Ruch" and its speed.
import { ESCAPE, afterPress, describe, link, onEscape, page, say, state } from './state.js';
import { sound, tell } from './sound.js';

// "Ruch": the phase moves by itself at the speed's degrees a second,
// through the program's own state (its exact frame every time), following
// the clock rather than the count of frames; the keys still work. With the
// sound on, the one player glides the phase. A second press, or Escape,
// stops it.
export var motion = { on: false, speed: 30, from: 0, at: 0, frame: 0 };
var pendingMotion = false;
var motionKey = document.getElementById('motion'), speedInput = document.getElementById('speed');

// While it moves, the link says so and at what speed.
page.linkMore = function () { return motion.on ? '&ruch=' + motion.speed : ''; };

function motionStep(now) {
  if (!motion.on) return;
  motion.frame = requestAnimationFrame(motionStep);
  // A frame's time is when it began, which may be a little before the
  // motion did: never a step back from where it started.
  var s = state(), want = Math.floor(motion.from + motion.speed * Math.max(0, now - motion.at) / 1000) % 360;
  if (want === s.p % 360) return;
  // Past 359 the phase shows 360 (0's picture), then 1 from there.
  Module._lissajous_go_to(s.a, s.b, want === 0 ? 360 : want);
  Module.bgi.resume();
}

function motionFrom(now) {
  motion.from = state().p % 360;
  motion.at = now;
}

export function motionOn() {
  if (motion.on) return;
  motion.on = true;
  motionKey.setAttribute('aria-pressed', 'true');
  motionFrom(performance.now());
  if (sound.voice) tell({ glide: motion.speed });
  link();
  motion.frame = requestAnimationFrame(motionStep);
}

export function motionOff() {
  if (!motion.on) return;
  motion.on = false;
  cancelAnimationFrame(motion.frame);
  motionKey.setAttribute('aria-pressed', 'false');
  if (sound.voice) {
    tell({ glide: 0 });
    tell(sound.voice);
  }
  say(function () { return describe(state()); });
  link();
}

export function setSpeed(v) {
  motion.speed = Math.min(120, Math.max(1, v | 0));
  speedInput.value = motion.speed;
  document.getElementById('speed-value').textContent = motion.speed;
  if (!motion.on) return;
  motionFrom(performance.now());
  if (sound.voice) tell({ glide: motion.speed });
  link();
}

motionKey.addEventListener('click', function (e) {
  if (motion.on) motionOff(); else motionOn();
  afterPress(e);
});
speedInput.addEventListener('input', function () { setSpeed(parseInt(speedInput.value, 10)); });
// While moving, Escape stops only that.
onEscape(ESCAPE.motion, function () {
  if (!motion.on) return false;
  motionOff();
  return true;
});

// A link with &ruch=N opens moving at N, from its state: the motion starts
// once the program has worked off the keys that reach that state.
export function motionLater(speed) {
  setSpeed(speed);
  pendingMotion = true;
}
export function motionFrame() {
  if (!pendingMotion || Module._lj_pending() > 0) return;
  pendingMotion = false;
  motionOn();
}
