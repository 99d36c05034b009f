// The page in the other engines users open it in: Firefox (WebDriver BiDi,
// through puppeteer-core) and WebKit (WebKitGTK's WebDriver and its
// MiniBrowser, under an X server of the test's own). In each: the first
// frame, key steps equal to the native frames, the sound key, Escape, no
// error. In Firefox also the input, from a stereo source of the test's own
// sound server, and the tuning, against Firefox's own fake microphone.
// (WebKit's driver cannot grant the microphone: neither is tried there.)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { createRequire } from 'node:module';
import puppeteer from 'puppeteer-core';

import { CAPTION, PAGE, PALETTE, SNAPSHOT, decodePng, equal, headlessFrame, snapshotFrame } from './harness.mjs';

const DEADLINE_MS = 60000;
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const FIREFOX = process.env.LISSAJOUS_FIREFOX || '/usr/bin/firefox-esr';
const WEBDRIVER = process.env.LISSAJOUS_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.LISSAJOUS_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const PULSEAUDIO = '/usr/bin/pulseaudio';
const PAPLAY = '/usr/bin/paplay', PACTL = '/usr/bin/pactl';

// The canvas as colour indices, base64 (255 for any other colour); run in the page.
const READ_CANVAS = `
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const palette = ${JSON.stringify(PALETTE)};
  const lookup = new Map(palette.map((rgb, i) => [rgb, i]));
  let s = '';
  for (let i = 0; i < d.length; i += 4) {
    const v = lookup.get((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    s += String.fromCharCode(v === undefined ? 255 : v);
  }
  return btoa(s);`;

// Errors of the page, from its first script on: the page as served here
// starts with a script that keeps them.
const CATCH_ERRORS = `<script>window.__errors = [];
  addEventListener('error', function (e) { __errors.push(String(e.message)); });
  addEventListener('unhandledrejection', function (e) { __errors.push(String(e.reason)); });
  (function (log) { console.error = function () { __errors.push([].join.call(arguments, ' ')); log.apply(console, arguments); }; })(console.error);
</script>`;

function serve() {
  const html = readFileSync(PAGE, 'utf8').replace('<head>', '<head>' + CATCH_ERRORS);
  const server = createServer((req, res) => {
    if (req.url.split('#')[0] === '/lissajous.html') res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(html);
    else res.writeHead(404).end();
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

const until = async (what, check) => {
  const end = Date.now() + DEADLINE_MS;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`no ${what} within ${DEADLINE_MS} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

const children = [];  // stopped when the test process ends, whatever happens
process.on('exit', () => { for (const p of children) p.kill('SIGKILL'); });

// A sound server of the test's own with a sink that plays to nowhere, for
// a browser that plays only to a sound device (Firefox); the environment
// that reaches it, or {} without PulseAudio. With take, a WAV, the server's
// default source is that WAV playing, in stereo: a microphone.
async function soundServer(dir, take) {
  if (!existsSync(PULSEAUDIO)) return {};
  const socket = join(dir, 'native');
  const own = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir };
  const server = spawn(PULSEAUDIO, ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disable-shm=yes', '-L', 'module-null-sink sink_name=nowhere', '-L', 'module-null-sink sink_name=take',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`], { stdio: 'ignore', env: own });
  children.push(server);
  await until('sound server', () => existsSync(socket));
  const reach = { ...own, PULSE_SERVER: 'unix:' + socket };
  execFileSync(PACTL, ['set-default-sink', 'nowhere'], { env: reach });
  if (take) {
    execFileSync(PACTL, ['set-default-source', 'take.monitor'], { env: reach });
    children.push(spawn(PAPLAY, ['--device=take', take], { stdio: 'ignore', env: reach }));
  }
  return { PULSE_SERVER: 'unix:' + socket, server };
}

// Firefox through puppeteer-core over WebDriver BiDi, with a sound server
// (and its microphone playing take, granted without asking; with take
// FAKE_TONE, Firefox's own fake microphone, its steady tone).
const FAKE_TONE = 'fake tone';
async function firefox(url, take) {
  const dir = mkdtempSync(join(tmpdir(), 'lissajous-firefox-'));
  const { server, ...sound } = await soundServer(dir, take === FAKE_TONE ? undefined : take);
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true,
    userDataDir: join(dir, 'profile'), protocolTimeout: DEADLINE_MS, env: { ...process.env, ...sound },
    // Downloads go to the test's folder, with no panel taking the focus.
    extraPrefsFirefox: { 'browser.download.alwaysOpenPanel': false, 'browser.download.folderList': 2, 'browser.download.dir': dir, 'browser.download.useDownloadDir': true,
      ...(take ? { 'media.navigator.permission.disabled': true, 'media.navigator.streams.fake': take === FAKE_TONE } : {}) } });
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load', timeout: DEADLINE_MS });
  const names = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Escape: 'Escape', Shift: 'Shift',
    Enter: 'Enter', Space: ' ' };
  return {
    run: (body) => page.evaluate(`(() => { ${body} })()`),
    shot: async () => Buffer.from(await page.screenshot({ type: 'png' })),
    size: (width, height) => page.setViewport({ width, height }),
    async keys(list) {
      for (const k of list) {
        if (k.startsWith('Shift+')) {
          await page.keyboard.down('Shift');
          await page.keyboard.press(k.slice(6));
          await page.keyboard.up('Shift');
        } else await page.keyboard.press(names[k] || k);
      }
    },
    async close() {
      await browser.close();
      server?.kill('SIGKILL');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// WebKit through WebKitGTK's WebDriver (plain WebDriver over HTTP), with its
// MiniBrowser on an X server of the test's own.
async function webkit(url) {
  const stopping = children;
  const xvfb = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  stopping.push(xvfb);
  let number = '';
  xvfb.stdio[3].on('data', (d) => { number += d; });
  await until('X display', () => number.includes('\n'));
  const port = await new Promise((r) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => r(p)); });
  });
  const driver = spawn(WEBDRIVER, [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, DISPLAY: ':' + number.trim() } });
  stopping.push(driver);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, { method, headers: { 'Content-Type': 'application/json' },
      body: body ? JSON.stringify(body) : undefined, signal: AbortSignal.timeout(DEADLINE_MS) });
    const json = await r.json();
    if (json.value && json.value.error) throw new Error(`${path}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  };
  await until('WebDriver', () => call('GET', '/status').then((v) => v && v.ready, () => false));
  const session = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } } });
  const id = session.sessionId;
  await call('POST', `/session/${id}/url`, { url });
  const codes = { Up: '\uE013', Down: '\uE015', Left: '\uE012', Right: '\uE014', Escape: '\uE00C', Shift: '\uE008',
    Enter: '\uE007', Tab: '\uE004', Home: '\uE011', End: '\uE010' };
  return {
    run: (body) => call('POST', `/session/${id}/execute/sync`, { script: body, args: [] }),
    shot: async () => Buffer.from(await call('GET', `/session/${id}/screenshot`), 'base64'),
    // The window sized so that its viewport is width x height.
    async size(width, height) {
      let w = width, h = height;
      for (let i = 0; i < 3; ++i) {
        await call('POST', `/session/${id}/window/rect`, { width: w, height: h });
        const [iw, ih] = JSON.parse(await call('POST', `/session/${id}/execute/sync`, { script: 'return JSON.stringify([innerWidth, innerHeight])', args: [] }));
        if (iw === width && ih === height) return;
        w += width - iw;
        h += height - ih;
      }
    },
    async keys(list) {
      const actions = [];
      for (const k of list) {
        const shift = k.startsWith('Shift+'), v = codes[shift ? k.slice(6) : k] || (shift ? k.slice(6) : k);
        if (shift) actions.push({ type: 'keyDown', value: codes.Shift });
        actions.push({ type: 'keyDown', value: v }, { type: 'keyUp', value: v });
        if (shift) actions.push({ type: 'keyUp', value: codes.Shift });
      }
      await call('POST', `/session/${id}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    async close() {
      await call('DELETE', `/session/${id}`).catch(() => {});
      for (const p of stopping) p.kill('SIGKILL');
    },
  };
}

async function canvas(engine) {
  return new Uint8Array(Buffer.from(await engine.run(READ_CANVAS), 'base64'));
}

async function showsFrame(engine, want) {
  const end = Date.now() + DEADLINE_MS;
  for (;;) {
    if (equal(await canvas(engine), want)) return true;
    if (Date.now() > end) return false;
    await new Promise((r) => setTimeout(r, 20));
  }
}

const ENGINES = [
  { name: 'Firefox', open: firefox, there: existsSync(FIREFOX), buttons: true },
  { name: 'WebKit', open: webkit, there: existsSync(WEBDRIVER) && existsSync(MINIBROWSER) },
];

const servers = [];
after(() => { for (const s of servers) s.close(); });

for (const e of ENGINES) {
  describe(`the page in ${e.name}`, () => {
    test('first frame, keys as the native frames, the link, the sound, Escape, no error', { skip: !e.there && `${e.name} is not installed` }, async () => {
      const server = await serve();
      servers.push(server);
      const engine = await e.open(`http://127.0.0.1:${server.address().port}/lissajous.html#a=3&b=2&p=90`);
      try {
        await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
        assert.ok(await showsFrame(engine, snapshotFrame(['-a', '3', '-b', '2', '-p', '90'])), 'the first frame, from the link');
        // The speed slider's track shows on black beyond its thumb (the
        // screen's row through its middle, in the screenshot of the page).
        const shot = decodePng(await engine.shot());
        const box = JSON.parse(await engine.run(`const r = document.getElementById('speed').getBoundingClientRect(), k = devicePixelRatio;
          return JSON.stringify({ x0: Math.round((r.left + 0.5 * r.width) * k), x1: Math.round((r.right - 0.05 * r.width) * k),
            y: Math.round((r.top + r.height / 2) * k) })`));
        const row = shot.px.subarray(box.y * shot.w + box.x0, box.y * shot.w + box.x1);
        const lit = row.filter((v) => v !== 0).length;
        assert.ok(lit >= 0.8 * row.length, `the track beyond the thumb is not seen: ${lit} of ${row.length} pixels`);
        let sent = [0, 72, 0, 72, 0, 75, 0, 75, 0, 75, 0, 75, 0, 75, 0, 75].concat(Array(90).fill(97));  // 3, 2, 90
        const steps = [['Up', [0, 72]], ['Right', [0, 77]], ['a', [97]], ['z', [122]], ['a', [97]], ['Shift+H', [72]],
          ['5', [53]], ['Left', [0, 75]]];
        for (const [k, codes] of steps) {
          await engine.keys([k]);
          sent = sent.concat(codes);
          assert.ok(await showsFrame(engine, headlessFrame(sent)), `frame after ${k}`);
        }
        assert.equal(await engine.run('return location.hash'), '#a=1&b=2&p=91');
        if (e.buttons) {
          // A focused on-screen key: Enter and Space act as that key once,
          // any other key still goes to the program.
          await engine.run("document.querySelector('#keys [data-key=ArrowDown]').focus()");
          for (const [k, codes] of [['Enter', [0, 80]], ['Space', [0, 80]], ['a', [97]], ['Left', [0, 75]]]) {
            await engine.keys([k]);
            sent = sent.concat(codes);
            assert.ok(await showsFrame(engine, headlessFrame(sent)), `frame after ${k} on the focused key`);
          }
        }
        // The sound key plays the figure, a key changes it, and pressed
        // again it stops; from the keyboard, as a user's press.
        await engine.run("document.getElementById('sound').focus()");
        await engine.keys(['Enter']);
        await until('sound', () => engine.run(`const s = Module.sound;
          return !!(s.voice && s.context.state === 'running' && s.context.currentTime > 0.1)`));
        assert.equal(await engine.run("return document.getElementById('sound').getAttribute('aria-pressed')"), 'true');
        const playing = () => engine.run('return JSON.stringify(Module.sound.voice)');
        const before = await playing();
        await engine.keys(['Right']);
        sent = sent.concat([0, 77]);
        assert.ok(await showsFrame(engine, headlessFrame(sent)), 'frame after a key with the sound on');
        await until('the sound of the new state', async () => (await playing()) !== before);
        await engine.keys(['Enter']);
        assert.equal(await engine.run('return Module.sound.voice'), null);
        await engine.keys(['Escape']);
        await until('the end', () => engine.run("return document.body.classList.contains('ended')"));
        assert.ok(equal(await canvas(engine), headlessFrame(sent.concat([27]))), "Escape's frame");
        assert.deepEqual(await engine.run('return window.__errors'), []);
      } finally {
        await engine.close();
      }
    });
  });
}

describe('the input in Firefox', () => {
  const there = existsSync(FIREFOX) && existsSync(PAPLAY) && existsSync(PACTL);
  test('a stereo source reads as the state, shown where the state stands; stopped, the state read', { skip: !there && 'Firefox or PulseAudio is not installed' }, async () => {
    const dir = mkdtempSync(join(tmpdir(), 'lissajous-take-'));
    const take = join(dir, 'take.wav');
    execFileSync(SNAPSHOT, ['-a', '3', '-b', '2', '-p', '37', '--seconds', '60', '-o', take]);
    const server = await serve();
    servers.push(server);
    const engine = await firefox(`http://127.0.0.1:${server.address().port}/lissajous.html#lang=en`, take);
    // The state read, then the lab's numbers.
    const heard = /^a = 3, b = 2, fi_st = 37; 3:2 perfect fifth; phase 3[67]\.\d° ± \d+\.\d+°; y\/x [−+]?\d+\.\d dB$/;
    try {
      await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
      assert.ok(await showsFrame(engine, headlessFrame([])));
      await engine.run("document.getElementById('input').focus()");
      await engine.keys(['Enter']);
      await until('the reading held', () => engine.run(`const now = document.getElementById('now');
        return new RegExp(${JSON.stringify(heard.source)}).test(now.textContent) && !now.classList.contains('unsettled')`));
      assert.match(await engine.run("return document.querySelector('[role=status]').textContent"), heard);
      await engine.run("window.tracks = Module.input.stream.getTracks(); document.getElementById('input').focus()");
      await engine.keys(['Enter']);
      assert.ok(await showsFrame(engine, snapshotFrame(['-a', '3', '-b', '2', '-p', '37'])), 'not the frame of the state read');
      assert.deepEqual(await engine.run('return tracks.map((t) => t.readyState)'), ['ended']);
      assert.deepEqual(await engine.run('return window.__errors'), []);
    } finally {
      await engine.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('the tuning in Firefox', () => {
  test('its fake microphone\'s tone read against a note chosen from the keyboard', { skip: !existsSync(FIREFOX) && 'Firefox is not installed' }, async () => {
    const server = await serve();
    servers.push(server);
    const engine = await firefox(`http://127.0.0.1:${server.address().port}/lissajous.html#lang=en`, FAKE_TONE);
    const said = () => engine.run("return document.querySelector('[role=status]').textContent");
    try {
      await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
      await engine.run("document.getElementById('tuning').focus()");
      await engine.keys(['Enter']);
      // Its 1000 Hz against A3, then B4 chosen on the note's slider, fourteen semitones up.
      const reading = (re) => until(`a reading ${re}`, async () => { const t = await said(); return re.test(t) && t; });
      await reading(/^9:2 major second \+ 2 octaves; 17\.\d cents sharp; turns every 0\.\d\d s; the tone 1000\.0 Hz$/);
      await engine.run("document.getElementById('note').focus()");
      await engine.keys(Array(14).fill('Right'));
      assert.equal(await engine.run("return document.getElementById('note-value').textContent"), 'B4 493.9 Hz');
      const b4 = await reading(/^2:1 octave; \d+\.\d cents sharp; turns every 0\.\d\d s; the tone 1000\.0 Hz$/);
      // 1000 Hz over twice 493.88 Hz: 21.31 cents.
      assert.ok(Math.abs(parseFloat(/([\d.]+) cents/.exec(b4)[1]) - 21.31) <= 0.5, b4);
      assert.equal(await engine.run("return document.getElementById('now').textContent"), b4);
      await engine.keys(['Escape']);
      await until('the tuning ended', () => engine.run("return document.getElementById('tuning').getAttribute('aria-pressed') === 'false' && !Module.tuning.stream"));
      assert.equal(await engine.run("return document.body.classList.contains('ended')"), false, 'Escape ended the program');
      assert.deepEqual(await engine.run('return window.__errors'), []);
    } finally {
      await engine.close();
    }
  });
});

// The videos the page makes, kept as it hands them to the download (run in the page).
const KEEP_VIDEOS = `window.videos = [];
  const make = URL.createObjectURL;
  URL.createObjectURL = (b) => { if (b instanceof Blob && /^video/.test(b.type)) window.videos.push(b); return make(b); };`;

describe('the video in Firefox and WebKit', () => {
  for (const e of ENGINES) {
    test(`${e.name}: a still figure, a moving one, and a still one with its sound, from the keyboard`, { skip: !e.there && `${e.name} is not installed` }, async () => {
      const server = await serve();
      servers.push(server);
      const engine = await e.open(`http://127.0.0.1:${server.address().port}/lissajous.html#a=3&b=2&p=0`);
      const said = () => engine.run("return document.querySelector('[role=status]').textContent");
      try {
        await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
        await engine.run(KEEP_VIDEOS);
        for (const [n, round] of ['still', 'moving', 'heard'].entries()) {
          const moving = round === 'moving';
          if (moving) await engine.run("document.getElementById('motion').click()");
          if (round === 'heard') {  // the sound on from the keyboard, as a user's press (a browser starts no sound otherwise)
            await engine.run("document.getElementById('motion').click(); document.getElementById('sound').focus()");
            await engine.keys(['Enter']);
            await until('the sound', () => engine.run("return !!(Module.sound.out && Module.sound.context.state === 'running')"));
          }
          await engine.run("document.getElementById('film').focus()");
          await engine.keys(['Enter']);
          await new Promise((r) => setTimeout(r, 1200));
          await engine.keys(['Enter']);
          if (e.name === 'WebKit') {
            // WebKitGTK's recorder gives no data here: the page says so, and saves nothing.
            await until('the failure said', async () => (await said()).startsWith('the recording failed: '));
            assert.equal(await engine.run('return window.videos.length'), 0);
            continue;
          }
          await until('the video', () => engine.run(`return window.videos.length > ${n}`));
          assert.match(await said(), /^video saved: lissajous-a3-b2-p\d+\.webm$/);
          const b64 = await engine.run(`return window.videos[${n}].arrayBuffer().then((buf) => {
            const bytes = new Uint8Array(buf);
            let s = '';
            for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
            return btoa(s);
          })`);
          const dir = mkdtempSync(join(tmpdir(), 'lissajous-video-'));
          const file = join(dir, 'v.webm');
          writeFileSync(file, Buffer.from(b64, 'base64'));
          const frames = execFileSync('/usr/bin/ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'packet=pts_time',
            '-of', 'csv=p=0', file]).toString().trim().split('\n').filter((l) => l !== '').length;
          const streams = execFileSync('/usr/bin/ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_type', '-of', 'csv=p=0', file])
            .toString().trim().split('\n');
          rmSync(dir, { recursive: true, force: true });
          assert.ok(frames >= 10, `${round}: a second of video holds ${frames} frames`);
          assert.deepEqual(streams.sort(), round === 'heard' ? ['audio', 'video'] : ['video'], `${round}: its streams`);
        }
        assert.deepEqual(await engine.run('return window.__errors'), []);
      } finally {
        await engine.close();
      }
    });
  }
});

describe('each key\'s main path in Firefox and WebKit', () => {
  for (const e of ENGINES) {
    test(`${e.name}: Tab round every key, the slider's keys, Opis shown, a moving link and its reload, axe-core while recording`, { skip: !e.there && `${e.name} is not installed` }, async () => {
      const server = await serve();
      servers.push(server);
      const url = `http://127.0.0.1:${server.address().port}/lissajous.html`;
      const engine = await e.open(url + '#a=3&b=2&p=90&ruch=60');
      try {
        // A link that moves: from its own state, the address saying so; a reload does the same.
        for (let load = 0; load < 2; ++load) {
          // (After the reload, the new page: the old one, marked, may still answer for a moment.)
          await until('the page', () => engine.run('return !window.reloading').catch(() => false));
          await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
          await until('the motion', () => engine.run("return document.getElementById('motion').getAttribute('aria-pressed') === 'true'"));
          assert.equal(await engine.run('return location.hash'), '#a=3&b=2&p=90&ruch=60');
          const p = await engine.run('return Module._lissajous_phase()');
          assert.ok(p >= 90 && p < 150, `it moves from ${p}, not from 90`);
          if (load === 0) await engine.run('window.reloading = true; location.reload()');
        }
        await engine.run("document.getElementById('motion').click()");
        // Tab from the picture round every key that shows, in their order, and back.
        const order = JSON.parse(await engine.run(`return JSON.stringify([...document.querySelectorAll('#keys button, #keys input')]
          .filter((el) => !el.disabled && el.getClientRects().length && getComputedStyle(el).visibility !== 'hidden')
          .map((el) => el.id || el.getAttribute('data-key')))`));
        await engine.run("document.getElementById('screen').focus()");
        const visited = [];
        for (let i = 0; i <= order.length; ++i) {
          await engine.keys(['Tab']);
          visited.push(await engine.run("const el = document.activeElement; return el.id || el.getAttribute('data-key')"));
        }
        assert.deepEqual(visited, [...order, 'screen']);
        // The slider's own keys.
        await engine.run("document.getElementById('speed').focus()");
        const b = await engine.run('return Module._lissajous_b()');
        await engine.keys(['End']);
        assert.equal(await engine.run("return document.getElementById('speed').value"), '120');
        await engine.keys(['Home']);
        assert.equal(await engine.run("return document.getElementById('speed').value"), '1');
        await engine.keys(['Right']);
        assert.equal(await engine.run("return document.getElementById('speed').value"), '2');
        assert.equal(await engine.run('return Module._lissajous_b()'), b, 'a key on the slider reached the program');
        // Opis: the description shown where the state stands.
        await engine.run("document.getElementById('describe').focus()");
        await engine.keys(['Enter']);
        assert.equal(await engine.run("return document.getElementById('now').textContent"),
          await engine.run("return document.getElementById('description').textContent"));
        // axe-core while recording (or after the recording failed, in WebKit).
        await engine.run("document.getElementById('film').focus()");
        await engine.keys(['Enter']);
        await engine.run(readFileSync(AXE, 'utf8') + '; return 1');
        const found = await engine.run(`return axe.run(document, { runOnly: { type: 'tag',
          values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } }).then((r) => JSON.stringify(r.violations.map((v) => v.id)))`);
        assert.deepEqual(JSON.parse(found), []);
        await engine.keys(['Enter']);
        assert.deepEqual(await engine.run('return window.__errors'), []);
      } finally {
        await engine.close();
      }
    });
  }
});

// Every key of the page as it shows: on screen, unobscured, at least 44x44 (run in the page).
const KEYS_SHOWN = `return JSON.stringify([...document.querySelectorAll('#keys button:not([hidden]), #keys .speed input')].map((k) => {
  const box = k.getBoundingClientRect(), hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  return { name: k.id || k.getAttribute('data-key'), w: box.width, h: box.height, on: box.left >= 0 && box.top >= 0 &&
    box.right <= innerWidth && box.bottom <= innerHeight, seen: !!hit && k.contains(hit) };
}))`;

describe('every key on every screen in Firefox and WebKit', () => {
  for (const e of ENGINES) {
    test(`${e.name}: a phone both ways, every key on screen; full screen's toggle and Esc`, { skip: !e.there && `${e.name} is not installed` }, async () => {
      const server = await serve();
      servers.push(server);
      const engine = await e.open(`http://127.0.0.1:${server.address().port}/lissajous.html`);
      try {
        await until('caption', async () => (await engine.run('return document.title')) === CAPTION);
        // (MiniBrowser's window is at least 447 wide: WebKit's phone upright is 460 wide.)
        for (const [w, h] of [[844, 390], [e.name === 'WebKit' ? 460 : 390, 844]]) {
          await engine.size(w, h);
          await until(`a viewport of ${w}x${h}`, async () => (await engine.run('return innerWidth + "x" + innerHeight')) === `${w}x${h}`);
          const keys = JSON.parse(await engine.run(KEYS_SHOWN));
          assert.equal(keys.length, 17);
          for (const k of keys) assert.ok(k.on && k.seen && k.w >= 44 && k.h >= 44, `${w}x${h}: ${JSON.stringify(k)}`);
        }
        if (await engine.run("return !document.getElementById('full').hidden")) {
          await engine.size(1280, 800);
          for (const leave of ['full', 'Esc']) {
            await engine.run("document.getElementById('full').focus()");
            await engine.keys(['Enter']);
            await until('full screen', () => engine.run("return document.body.classList.contains('full')"));
            await engine.run(leave === 'full' ? "document.getElementById('full').focus()"
              : "document.querySelector('#keys [data-key=Escape]').focus()");
            await engine.keys(['Enter']);
            await until('full screen left', () => engine.run("return !document.body.classList.contains('full')"));
            assert.equal(await engine.run("return document.body.classList.contains('ended')"), false, `${leave} ended the program`);
          }
        }
        assert.deepEqual(await engine.run('return window.__errors'), []);
      } finally {
        await engine.close();
      }
    });
  }
});

