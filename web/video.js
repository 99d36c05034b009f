// video.js - the canvas and the sound recorded, on the key "Film".
import { T, afterPress, onLanguage, page, say, state } from './state.js';
import { sound } from './sound.js';

var canvas = page.canvas;

// "Film": the canvas recorded with MediaRecorder (WebM where the browser
// offers it, MP4 where only that), with the page's sound when it is on;
// pressed again, it stops and downloads the video, named after the state
// when it began.
export var film = { recorder: null, chunks: [], name: '', timer: 0, type: '', heard: null };
var filmKey = document.getElementById('film'), filmWhy = document.getElementById('film-why');

function filmType() {
  var R = window.MediaRecorder;
  if (!R || !canvas.captureStream) return '';
  var kinds = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm', 'video/mp4'];
  for (var i = 0; i < kinds.length; ++i) if (!R.isTypeSupported || R.isTypeSupported(kinds[i])) return kinds[i];
  return '';
}

function filmOn() {
  film.type = filmType();
  var stream = canvas.captureStream(30), track = stream.getVideoTracks()[0];
  if (sound.voice && sound.out && sound.context.createMediaStreamDestination) {
    film.heard = sound.context.createMediaStreamDestination();
    sound.out.connect(film.heard);
    film.heard.stream.getAudioTracks().forEach(function (t) { stream.addTrack(t); });
  }
  var s = state();
  film.name = 'lissajous-a' + s.a + '-b' + s.b + '-p' + s.p + (film.type.indexOf('mp4') >= 0 ? '.mp4' : '.webm');
  film.chunks = [];
  film.recorder = new MediaRecorder(stream, { mimeType: film.type });
  film.recorder.ondataavailable = function (e) { if (e.data && e.data.size) film.chunks.push(e.data); };
  film.recorder.onstop = function () {
    stream.getTracks().forEach(function (t) { t.stop(); });
    if (film.heard) sound.out.disconnect(film.heard);
    film.heard = null;
    var blob = new Blob(film.chunks, { type: film.type.split(';')[0] });
    var a = document.createElement('a');
    a.download = film.name;
    a.href = URL.createObjectURL(blob);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  };
  film.recorder.start(1000);
  // A still picture gives no frames by itself: one every 40 ms all the same.
  film.timer = setInterval(function () { if (track.requestFrame) track.requestFrame(); }, 40);
  filmKey.setAttribute('aria-pressed', 'true');
  say(function () { return T('recording'); });
}

function filmOff() {
  if (!film.recorder) return;
  clearInterval(film.timer);
  film.recorder.stop();
  film.recorder = null;
  filmKey.setAttribute('aria-pressed', 'false');
  var name = film.name;
  say(function () { return T('saved') + name; });
}

if (!filmType()) {
  filmKey.disabled = true;
  filmWhy.textContent = T('noFilm');
}
filmKey.addEventListener('click', function (e) {
  if (film.recorder) filmOff(); else filmOn();
  afterPress(e);
});

onLanguage(function () { if (filmKey.disabled) filmWhy.textContent = T('noFilm'); });
