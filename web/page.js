// The page around the program: the on-screen keys give the keys' codes
// (the picture keeps the focus; the keyboard reaches the program wherever
// the focus is), the state and its interval go into the picture's name,
// the status line, the large text and the link (#a=3&b=2&p=90, which also
// says where to start), the picture can be saved and heard, and after
// Escape it can start again.
(function () {
  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');
  var large = document.getElementById('now');

  // The state a link asks for; a value that is not a whole number keeps
  // the start's, one out of range stops at the limit.
  function fragmentState() {
    var want = { a: 5, b: 8, p: 0 };
    var params = new URLSearchParams(location.hash.replace(/^#/, ''));
    ['a', 'b', 'p'].forEach(function (k) {
      var v = params.get(k);
      if (v !== null && /^[+-]?\d{1,9}$/.test(v)) want[k] = parseInt(v, 10);
    });
    return want;
  }

  function state() {
    return { a: Module._lissajous_a(), b: Module._lissajous_b(), p: Module._lissajous_phase() };
  }

  function describe(s) {
    return 'a = ' + s.a + ', b = ' + s.b + ', fi_st = ' + s.p + '; ' + UTF8ToString(Module._lissajous_interval());
  }

  // The large text breaks between its parts, never within "a = 5,".
  function showLarge(text) {
    large.textContent = '';
    text.replace(/; /, ', ').split(', ').forEach(function (part, i, parts) {
      var span = document.createElement('span');
      span.textContent = part + (i === parts.length - 1 ? '' : i === parts.length - 2 ? ';' : ',');
      if (i < parts.length - 1) span.style.whiteSpace = 'nowrap';
      if (i) large.appendChild(document.createTextNode(' '));
      large.appendChild(span);
    });
  }

  // Scaling up stays pixelated; where the picture shows smaller than its
  // own pixels, it is smoothed rather than losing rows.
  function fitRendering() {
    var shown = canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1);
    canvas.classList.toggle('smooth', shown < canvas.width);
  }
  window.addEventListener('resize', fitRendering);

  function save() {
    var s = state();
    canvas.toBlob(function (blob) {
      var link = document.createElement('a');
      link.download = 'lissajous-a' + s.a + '-b' + s.b + '-p' + s.p + '.png';
      link.href = URL.createObjectURL(blob);
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    }, 'image/png');
  }

  // The figure heard, left = x and right = y: nothing sounds (and no
  // AudioContext exists) until the sound key is pressed. Then the program's
  // own player (player.js) runs on the sound's thread, told each new state:
  // it counts the samples from its first one through every change, so a
  // scope's figure keeps its place in time however late a state arrives, and
  // crossfades from whatever sounds.
  var sound = { context: null, out: null, ready: null, kind: '', voice: null, shown: '' };

  var WORKLET = 'var makePlayer = ' + makePlayer + ';\n' +
    'registerProcessor("lissajous-figure", class extends AudioWorkletProcessor {\n' +
    '  constructor(options) {\n' +
    '    super();\n' +
    '    var o = options.processorOptions, player = this.player = makePlayer(o.bytes, sampleRate, o.state);\n' +
    '    this.port.onmessage = function (e) { player.receive(e.data); };\n' +
    '  }\n' +
    '  process(inputs, outputs) {\n' +
    '    if (this.player.render(outputs[0][0], outputs[0][1])) this.port.postMessage("silent");\n' +
    '    return true;\n' +
    '  }\n' +
    '});\n';

  // The player in an AudioWorklet (from a data: URL, which a page opened
  // from file:// may load), or where there are no worklets (a page served
  // over plain HTTP) the same player on the page's thread. It starts with the
  // state s, fading in. Resolves to a function that tells it a state, or null
  // for off.
  function startPlayer(ctx, s, silent) {
    var bytes = playerBytes();
    var loaded = ctx.audioWorklet
      ? ctx.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(WORKLET))
      : Promise.reject(new Error('no worklets'));
    return loaded.then(function () {
      var node = new AudioWorkletNode(ctx, 'lissajous-figure', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { bytes: bytes, state: s } });
      node.port.onmessage = silent;
      sound.kind = 'worklet';
      return { node: node, tell: function (state) { node.port.postMessage(state); } };
    }, function () {
      // Its blocks play a while after they are made: silence is told once
      // the silent block's time has come.
      var node = ctx.createScriptProcessor(1024, 0, 2), player = makePlayer(bytes, ctx.sampleRate, s), quietAt = 0;
      node.onaudioprocess = function (e) {
        var out = e.outputBuffer;
        if (player.render(out.getChannelData(0), out.getChannelData(1))) quietAt = e.playbackTime + out.duration;
        if (quietAt && ctx.currentTime >= quietAt) {
          quietAt = 0;
          silent();
        }
      };
      sound.kind = 'script';
      return { node: node, tell: player.receive };
    }).then(function (p) {
      p.node.connect(ctx.destination);
      sound.out = p.node;
      return p.tell;
    });
  }

  // Messages keep their order: each waits for the player, then for the one before.
  function tell(state) {
    sound.ready.then(function (tellPlayer) { tellPlayer(state); }, function () {});
  }

  function follow(text) {
    if (!sound.voice || text === sound.shown) return;
    sound.shown = text;
    sound.voice = state();
    tell(sound.voice);
  }

  function soundOn() {
    var s = state();
    if (!sound.context) {
      var ctx = new (window.AudioContext || window.webkitAudioContext)();
      sound.context = ctx;
      // Off has faded to silence: the context sleeps, so that a page
      // waiting for a key uses no CPU for sound either. Only the silence of
      // the last off counts: a press since then has its own.
      sound.ready = startPlayer(ctx, s, function () { if (!sound.voice) ctx.suspend(); });
      sound.ready.catch(function () {  // no player at all: the key cannot sound
        soundKey.disabled = true;
        soundKey.setAttribute('aria-pressed', 'false');
        sound.voice = null;
      });
    } else {
      tell(s);
    }
    sound.shown = describe(s);
    sound.voice = s;
    var resumed = sound.context.resume();
    if (resumed && resumed.catch) resumed.catch(function () {});  // a context the browser will not start stays silent
  }

  function soundOff() {
    if (!sound.voice) return;
    sound.voice = null;
    tell(null);
  }

  var soundKey = document.getElementById('sound');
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
    canvas.style.top = Math.floor((H - h) / 2) / dpr + 'px';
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

  var root = document.documentElement;
  if (root.requestFullscreen || root.webkitRequestFullscreen) {
    fullKey.hidden = false;
    fullKey.addEventListener('click', function () {
      var go = root.requestFullscreen ? root.requestFullscreen() : root.webkitRequestFullscreen();
      if (go && go.catch) go.catch(function () {});  // refused: the page stays as it is
      canvas.focus();
    });
    document.addEventListener('fullscreenchange', fullChanged);
    document.addEventListener('webkitfullscreenchange', fullChanged);
    window.addEventListener('resize', function () { if (fullscreenElement()) fitFull(); });
    ['pointermove', 'pointerdown'].forEach(function (type) {
      window.addEventListener(type, function () { if (fullscreenElement()) moved(); });
    });
    // Before the program's own listener: in full screen Escape only leaves it.
    window.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape' || !fullscreenElement()) return;
      e.stopImmediatePropagation();
      e.preventDefault();
      if (document.exitFullscreen) document.exitFullscreen(); else document.webkitExitFullscreen();
    }, true);
  }

  window.Module = {
    canvas: canvas,
    sound: sound,
    onRuntimeInitialized: function () {
      var s = fragmentState();
      Module._lissajous_start_at(s.a, s.b, s.p);
    },
    onOpen: function (bgi) {
      var buttons = document.querySelectorAll('#keys button[data-key]');
      for (var i = 0; i < buttons.length; ++i) {
        buttons[i].addEventListener('pointerdown', function (e) {
          e.preventDefault();
          bgi.key(this.getAttribute('data-key'), false);
        });
        // Enter or Space on a focused key makes a click with no pointer:
        // that key, once.
        buttons[i].addEventListener('click', function (e) {
          if (e.detail === 0) bgi.key(this.getAttribute('data-key'), false);
        });
      }
      fitRendering();
    },
    onFrame: function (afterKey) {
      var s = state(), text = describe(s);
      canvas.setAttribute('aria-label', text);
      showLarge(text);
      follow(text);
      if (afterKey) {
        status.textContent = text;
        history.replaceState(null, '', '#a=' + s.a + '&b=' + s.b + '&p=' + s.p);
      }
    },
    onClosed: function () {
      soundOff();
      document.body.classList.add('ended');
      document.getElementById('again').focus();
    },
  };
  document.getElementById('save').addEventListener('click', save);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  canvas.focus();
})();
