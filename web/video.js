// video.js - the canvas and the sound recorded, on the key "Film".
import { ESCAPE, T, afterPress, onEscape, onLanguage, page, say, show, state } from './state.js';
import { sound } from './sound.js';

var canvas = page.canvas;

// "Film": the canvas recorded with MediaRecorder, with the page's sound
// when it is on; pressed again (or Escape) it stops and downloads the video,
// named after the state when it began, once the recorder has given its
// last data. Each recording keeps its own state, so that a second press
// while the first is being finished makes a second whole file. A file with
// no data is never downloaded: the page says the recording failed.
export var film = { take: null };  // the recording under way
var filmKey = document.getElementById('film'), filmWhy = document.getElementById('film-why');
var FRAME_MS = 1000 / 30;

// The type to ask for: with sound, video and audio; without, video alone
// (asked for audio with none, Firefox never gives data). null: no
// recorder here; '': the recorder's own choice.
function filmType(withSound) {
  var R = window.MediaRecorder;
  if (!R || !canvas.captureStream) return null;
  var kinds = withSound ? ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm', 'video/mp4']
    : ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4'];
  for (var i = 0; i < kinds.length; ++i) if (!R.isTypeSupported || R.isTypeSupported(kinds[i])) return kinds[i];
  return '';
}

function failed(why) {
  var text = function () { return T('filmFailed') + T(why); };
  say(text);
  show(text);
}

// The recording's file, once its last data is in: downloaded if it holds any.
function finish(take) {
  if (take.done) return;
  take.done = true;
  clearTimeout(take.waiting);
  take.stream.getTracks().forEach(function (t) { t.stop(); });
  if (take.heard) sound.out.disconnect(take.heard);
  var bytes = take.chunks.reduce(function (n, c) { return n + c.size; }, 0);
  if (!bytes) return failed('filmEmpty');
  var type = (take.recorder.mimeType || take.type || 'video/webm').split(';')[0];
  var name = take.base + (type.indexOf('mp4') >= 0 ? '.mp4' : '.webm');
  var a = document.createElement('a');
  a.download = name;
  a.href = URL.createObjectURL(new Blob(take.chunks, { type: type }));
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  say(function () { return T('saved') + name; });
}

function filmOn() {
  var stream = canvas.captureStream(30), heard = null;
  // The sound too, where it plays: a context the browser holds suspended
  // gives a track with no samples, and Firefox then records next to nothing.
  var withSound = !!(sound.voice && sound.out && sound.context.state === 'running' && sound.context.createMediaStreamDestination);
  if (withSound) {
    heard = sound.context.createMediaStreamDestination();
    sound.out.connect(heard);
    heard.stream.getAudioTracks().forEach(function (t) { stream.addTrack(t); });
  }
  var s = state(), type = filmType(withSound);
  var take = { recorder: null, type: type, chunks: [], stream: stream, heard: heard, stopping: false, stopped: false,
    last: false, done: false, waiting: 0, timer: 0, base: 'lissajous-a' + s.a + '-b' + s.b + '-p' + s.p };
  try {
    take.recorder = new MediaRecorder(stream, type ? { mimeType: type } : {});
    take.recorder.start(1000);
  } catch (e) {  // WebKitGTK: "unsupported on this platform"
    take.done = true;
    stream.getTracks().forEach(function (t) { t.stop(); });
    if (heard) sound.out.disconnect(heard);
    return failed('filmRefused');
  }
  take.recorder.ondataavailable = function (e) {
    if (e.data && e.data.size) take.chunks.push(e.data);
    if (!take.stopping) return;
    take.last = true;  // the last data, which the stop asked for
    if (take.stopped) finish(take);
  };
  // The stop comes after the last data, except in Firefox: there the last
  // data is waited for, a second at most.
  take.recorder.onstop = function () {
    take.stopped = true;
    if (take.last) finish(take);
    else take.waiting = setTimeout(function () { finish(take); }, 1000);
  };
  take.recorder.onerror = function () { take.chunks = []; };
  // A still picture gives the capture no frames: it is put again, unchanged,
  // at the recording's rate.
  var ctx = canvas.getContext('2d');
  take.timer = setInterval(function () { ctx.putImageData(ctx.getImageData(0, 0, 1, 1), 0, 0); }, FRAME_MS);
  film.take = take;
  filmKey.setAttribute('aria-pressed', 'true');
  say(function () { return T('recording'); });
}

function filmOff() {
  var take = film.take;
  if (!take) return;
  film.take = null;
  clearInterval(take.timer);
  take.stopping = true;
  take.recorder.stop();
  filmKey.setAttribute('aria-pressed', 'false');
}

// Without a recorder the key says why, pressed or focused, and looks it.
var missing = filmType(false) === null;
if (missing) {
  filmKey.setAttribute('aria-disabled', 'true');
  filmWhy.textContent = T('noFilm');
  filmKey.addEventListener('focus', function () { show(function () { return T('noFilm'); }); });
}
filmKey.addEventListener('click', function (e) {
  if (missing) {
    say(function () { return T('noFilm'); });
    show(function () { return T('noFilm'); });
    return;
  }
  if (film.take) filmOff(); else filmOn();
  afterPress(e);
});

// While recording, Escape stops and saves it first.
onEscape(ESCAPE.video, function () {
  if (!film.take) return false;
  filmOff();
  return true;
});

onLanguage(function () { if (missing) filmWhy.textContent = T('noFilm'); });
