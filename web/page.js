// The page around the program: the on-screen keys give the keys' codes
// (the picture keeps the focus; the keyboard reaches the program wherever
// the focus is), the state and its interval go into the picture's name,
// the status line, the large text and the link (#a=3&b=2&p=90, which also
// says where to start), the picture can be saved and heard, and after
// Escape it can start again.
(function () {
  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');

  // The page's language: the link's (&lang=pl or &lang=en), else Polish for
  // a Polish browser and English for any other. T(key) is its text.
  var lang, linkLang;
  (function () {
    var asked = new URLSearchParams(location.hash.replace(/^#/, '')).get('lang');
    linkLang = asked === 'pl' || asked === 'en';
    var browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    lang = linkLang ? asked : /^pl\b/i.test(browser) ? 'pl' : 'en';
  })();
  function T(key) {
    var parts = key.split('.'), v = STRINGS[lang][parts[0]];
    return parts.length > 1 ? v[parts[1]] : v;
  }
  var polish = function () { return lang === 'pl' ? 1 : 0; };
  var running = false;  // the program's window is open: its state can be read
  var large = document.getElementById('now');

  // The status (for screen readers) is kept as a function of the language,
  // so that a switch says it again in the new one.
  var said = null;
  function say(text) {
    said = text;
    status.textContent = text();
  }
  // A notice shown where the state's large text stands (a reading, a
  // refusal), until the next key; null: the state.
  var notice = null;

  // The state a link asks for; a value that is not a whole number keeps
  // the start's, one out of range stops at the limit.
  function fragmentState() {
    var want = { a: 5, b: 8, p: 0, ruch: 0 };
    var params = new URLSearchParams(location.hash.replace(/^#/, ''));
    ['a', 'b', 'p', 'ruch'].forEach(function (k) {
      var v = params.get(k);
      if (v !== null && /^[+-]?\d{1,9}$/.test(v)) want[k] = parseInt(v, 10);
    });
    return want;
  }

  function state() {
    return { a: Module._lissajous_a(), b: Module._lissajous_b(), p: Module._lissajous_phase() };
  }

  function describe(s) {
    return 'a = ' + s.a + ', b = ' + s.b + ', fi_st = ' + s.p + '; ' + UTF8ToString(Module._lissajous_interval(polish()));
  }

  // The large text breaks between its parts (after ", " and "; "), never
  // within "a = 5,".
  function showLarge(text) {
    large.textContent = '';
    text.replace(/([,;]) /g, '$1\n').split('\n').forEach(function (part, i, parts) {
      var span = document.createElement('span');
      span.textContent = part;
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
  function tell(state) {
    sound.ready.then(function (tellPlayer) { tellPlayer(state); }, function () {});
  }

  function follow(text) {
    if (!sound.voice || text === sound.shown) return;
    sound.shown = text;
    sound.voice = state();
    if (!input.stream) tell(sound.voice);  // while listening it is paused, and sounds this state after
  }

  function soundOn() {
    var s = state();
    if (!sound.ready) {
      // The context may be the input's, made first.
      var ctx = sound.context || (sound.context = new (window.AudioContext || window.webkitAudioContext)());
      // Off has faded to silence: the context sleeps, so that a page
      // waiting for a key uses no CPU for sound either (but not while it
      // listens to the input). Only the silence of the last off counts (the
      // player's): a press since then has its own.
      sound.ready = startPlayer(ctx, s, function () { if (!sound.voice && !input.stream) ctx.suspend(); }, !!input.stream);
      sound.ready.catch(function () {  // no player at all: the key cannot sound
        soundKey.disabled = true;
        soundKey.setAttribute('aria-pressed', 'false');
        sound.voice = null;
      });
    } else if (!input.stream) {  // while listening, the page's own sound waits for its end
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

  // Pausing the page's own sound (while the input is read) and resuming it.
  function soundPause(paused) {
    if (!sound.voice) return;
    tell(paused ? null : sound.voice);
  }

  // The input read as a figure: "Wejście" asks for the microphone (two
  // channels, nothing done to them), and while it listens the canvas is an
  // XY scope of it, left x and right y, each channel's DC and gain taken
  // off so the trace fills the curve's square, fading over about 0.3 s as a
  // scope's phosphor does; the status names the reading twice a second, by
  // the program's own reading (src/listen.cpp). Pressed again, or Escape,
  // it stops, releases the microphone and takes the program to the state
  // read last.
  var input = { stream: null, node: null, source: null, frames: null, filled: 0, rate: 0, timer: 0, drawing: 0,
    reading: null, frame: null, ground: null, glow: null, last: 0, drawn: 0,
    asked: 0,             // requests for the microphone so far: only the newest's answer is listened to
    channelsKnown: false, // the stream's channels are known to be two or more
    history: [], text: '' };
  var INPUT_SECONDS = 1;          // the reading and the scale are of the last second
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

  function readInput() {
    var frames = lastFrames(input.rate * INPUT_SECONDS), count = frames.length / 2;
    if (!count) return;
    var at = Module._lissajous_listen_buffer(count);  // sized for count: read HEAPF32 after it
    Module.HEAPF32.set(frames, at >> 2);
    var r = JSON.parse(UTF8ToString(Module._lissajous_listen(input.rate, count, polish())));
    if (r.ok) input.reading = r;
    // The last three readings: the state is taken only from one that held.
    input.history.push(r.ok ? r.a + ',' + r.b + ',' + r.p : '');
    if (input.history.length > 3) input.history.shift();
    input.text = r.text;
    say(function () { return input.text; });
    show(function () { return input.text; });
    large.classList.toggle('unsettled', !settled());  // in italics until it holds
  }

  // Shows a notice in the large text (and with it in the status).
  function show(text) {
    notice = text;
    if (running) shownState();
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
    inputKey.setAttribute('aria-pressed', 'false');
    large.classList.remove('unsettled');
    soundPause(false);
    if (!sound.voice && sound.context) sound.context.suspend();  // nothing sounds: the context sleeps
    // The program's exact frame over the scope; in the state read, its name
    // and link follow.
    var r = input.reading;
    canvas.getContext('2d').putImageData(input.frame, 0, 0);
    if (settle === false) return;
    if (r && settled()) {
      notice = null;
      if (running) shownState();  // the state again, even where the reading is the state already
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

  function inputOn() {
    var media = navigator.mediaDevices, mine = ++input.asked;
    if (!media || !media.getUserMedia) return inputRefused('noMicrophone');
    inputKey.setAttribute('aria-pressed', 'true');
    var ctx = sound.context || (sound.context = new (window.AudioContext || window.webkitAudioContext)());
    var resumed = ctx.resume();
    if (resumed && resumed.catch) resumed.catch(function () {});
    media.getUserMedia({ audio: { channelCount: 2, echoCancellation: false, noiseSuppression: false, autoGainControl: false } })
      .then(function (stream) {
        // Stopped, or asked again, meanwhile: this answer is not the one
        // listened to, and its tracks end at once.
        if (mine !== input.asked || input.stream) {
          stream.getTracks().forEach(function (t) { t.stop(); });
          return;
        }
        // Two channels, as the settings say; where they do not say (WebKit),
        // as the first block of samples shows.
        var track = stream.getAudioTracks()[0], settings = track && track.getSettings ? track.getSettings() : {};
        var count = settings.channelCount;
        if (!track || (typeof count === 'number' && count < 2)) {
          stream.getTracks().forEach(function (t) { t.stop(); });
          return inputRefused('twoChannels');
        }
        input.channelsKnown = typeof count === 'number';
        input.history = [];
        input.stream = stream;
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
        large.classList.add('unsettled');
        input.source = ctx.createMediaStreamSource(stream);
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
          input.channelsKnown = true;  // a script processor's blocks always have two
          var node = ctx.createScriptProcessor(1024, 2, 1), quiet = ctx.createGain();
          quiet.gain.value = 0;
          node.onaudioprocess = function (e) { keep(e.inputBuffer.getChannelData(0), e.inputBuffer.getChannelData(1)); };
          node.connect(quiet);
          quiet.connect(ctx.destination);
          return node;
        }).then(function (node) {
          if (!input.stream || mine !== input.asked) return;
          input.node = node;
          input.source.connect(node);
          input.timer = setInterval(readInput, 250);
          input.drawing = requestAnimationFrame(drawScope);
        });
      }, function () { if (mine === input.asked) inputRefused('noMicrophone'); });
  }

  inputKey.addEventListener('click', function () {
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
    canvas.focus();
  });
  // Before the program's own listener: while listening, Escape ends only that.
  window.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' || !input.stream) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    inputOff();
  }, true);
  // "Ruch": the phase moves by itself at the speed's degrees a second,
  // through the program's own state (its exact frame every time), following
  // the clock rather than the count of frames; the keys still work. With the
  // sound on, the one player glides the phase. A second press, or Escape,
  // stops it.
  var motion = { on: false, speed: 30, from: 0, at: 0, frame: 0 }, pendingMotion = false;
  var motionKey = document.getElementById('motion'), speedInput = document.getElementById('speed');

  function link() {
    var s = state();
    history.replaceState(null, '', '#a=' + s.a + '&b=' + s.b + '&p=' + s.p + (motion.on ? '&ruch=' + motion.speed : '') +
      (linkLang ? '&lang=' + lang : ''));
  }

  function motionStep(now) {
    if (!motion.on) return;
    motion.frame = requestAnimationFrame(motionStep);
    var s = state(), want = Math.floor(motion.from + motion.speed * (now - motion.at) / 1000) % 360;
    if (want === s.p % 360) return;
    // Past 359 the phase shows 360 (0's picture), then 1 from there.
    Module._lissajous_go_to(s.a, s.b, want === 0 ? 360 : want);
    Module.bgi.resume();
  }

  function motionFrom(now) {
    motion.from = state().p % 360;
    motion.at = now;
  }

  function motionOn() {
    if (motion.on) return;
    motion.on = true;
    motionKey.setAttribute('aria-pressed', 'true');
    motionFrom(performance.now());
    if (sound.voice) tell({ glide: motion.speed });
    link();
    motion.frame = requestAnimationFrame(motionStep);
  }

  function motionOff() {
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

  function setSpeed(v) {
    motion.speed = Math.min(120, Math.max(1, v | 0));
    speedInput.value = motion.speed;
    document.getElementById('speed-value').textContent = motion.speed;
    if (!motion.on) return;
    motionFrom(performance.now());
    if (sound.voice) tell({ glide: motion.speed });
    link();
  }

  motionKey.addEventListener('click', function () {
    if (motion.on) motionOff(); else motionOn();
    canvas.focus();
  });
  speedInput.addEventListener('input', function () { setSpeed(parseInt(speedInput.value, 10)); });
  // Before the program's own listener: while moving, Escape stops only that.
  window.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' || !motion.on) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    motionOff();
  }, true);

  // "Film": the canvas recorded with MediaRecorder (WebM where the browser
  // offers it, MP4 where only that), with the page's sound when it is on;
  // pressed again, it stops and downloads the video, named after the state
  // when it began.
  var film = { recorder: null, chunks: [], name: '', timer: 0, type: '', heard: null };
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
  filmKey.addEventListener('click', function () {
    if (film.recorder) filmOff(); else filmOn();
    canvas.focus();
  });

  // "Opis": the shape in words, read into the status at once.
  var description = document.getElementById('description');
  document.getElementById('describe').addEventListener('click', function () {
    say(function () { return description.textContent; });
    canvas.focus();
  });

  // The state's name, description and large text, in the page's language.
  function shownState() {
    var text = describe(state());
    canvas.setAttribute('aria-label', text);
    description.textContent = UTF8ToString(Module._lissajous_describe(polish()));
    showLarge(notice ? notice() : text);
    return text;
  }

  // Every text in the page's language; the state's texts follow at once.
  var languageKey = document.getElementById('language');
  function applyLanguage() {
    document.documentElement.lang = lang;
    var all = document.querySelectorAll('[data-text]');
    for (var i = 0; i < all.length; ++i) all[i].textContent = T(all[i].getAttribute('data-text'));
    languageKey.firstElementChild.textContent = T('switchText');
    languageKey.lastElementChild.textContent = T('switchName');
    languageKey.lastElementChild.setAttribute('lang', T('other'));
    if (filmKey.disabled) filmWhy.textContent = T('noFilm');
    if (running) shownState();
    if (said) status.textContent = said();
    if (input.stream && input.filled) readInput();  // the reading in the new language at once
  }
  languageKey.addEventListener('click', function () {
    lang = T('other');
    linkLang = true;
    applyLanguage();
    link();
    canvas.focus();
  });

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

  // The program's WebAssembly, gzipped into the page by the build.
  var PROGRAM = '@PROGRAM_WASM_GZIP@';

  window.Module = {
    canvas: canvas,
    instantiateWasm: function (imports, receive) {
      if (typeof DecompressionStream === 'undefined') {  // the program cannot be unpacked
        say(function () { return T('tooOld'); });
        return {};
      }
      var packed = Uint8Array.from(atob(PROGRAM), function (c) { return c.charCodeAt(0); });
      var unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      new Response(unpacked).arrayBuffer()
        .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function (made) { receive(made.instance, made.module); });
      return {};
    },
    sound: sound,
    input: input,
    onRuntimeInitialized: function () {
      var s = fragmentState();
      Module._lissajous_start_at(s.a, s.b, s.p);
      if (s.ruch > 0) {
        setSpeed(s.ruch);
        pendingMotion = true;
      }
    },
    onOpen: function (bgi) {
      running = true;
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
      if (input.stream) takeGround();  // a key while listening: the scope's ground follows
      if (pendingMotion) {  // a link with &ruch=N opens moving, from its state
        pendingMotion = false;
        motionOn();
      }
      if (afterKey && !input.stream) notice = null;  // a key: the state again where a notice stood
      var text = shownState();
      follow(text);
      // While it moves by itself, the status and the link keep still (a
      // screen reader is not told every degree); they follow when it stops.
      if (afterKey && !motion.on) {
        if (!input.stream) say(function () { return describe(state()); });  // while listening it names the reading
        link();
      }
    },
    onClosed: function () {
      soundOff();
      document.body.classList.add('ended');
      document.getElementById('again').focus();
    },
  };
  applyLanguage();
  document.getElementById('save').addEventListener('click', save);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  canvas.focus();
})();
