// The page's tuning in Chromium, its fake microphone playing a take that
// ffmpeg made (a voice's tone with its harmonics and a little noise, not the
// program's own sound): one channel at E4, read against A3 as the
// equal-tempered fifth, 2 cents flat of 3:2, and in tune against E4, where
// the figure stands still; a two-channel take whose right is another tone,
// of which the left is taken. The note is chosen from the keyboard, the key
// and the note's slider are on a phone's screen both ways, Escape ends only
// the tuning, the input key and the tuning take each other's place, and
// quick presses end every track granted, late ones too.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, headlessFrame, tap, waitForFrame } from './harness.mjs';

const DEADLINE_MS = 30000;
const E4 = 440 * 2 ** (-5 / 12);
// A voice's tone at f: its fundamental, two harmonics and noise 40 dB down.
const voice = (f) => `0.4*sin(2*PI*${f}*t)+0.2*sin(4*PI*${f}*t)+0.1*sin(6*PI*${f}*t)+0.004*(random(0)-0.5)`;

let dir;
const browsers = [];
before(() => { dir = mkdtempSync(join(tmpdir(), 'lissajous-tuning-')); });
after(async () => {
  for (const b of browsers) await b.close();
  rmSync(dir, { recursive: true, force: true });
});

// A Chromium whose microphone plays 30 s of these channels' expressions.
async function microphone(name, channels) {
  const wav = join(dir, name + '.wav');
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `aevalsrc=${channels.join('|')}:s=48000:d=30`, '-y', wav]);
  const b = await Browser.open({ more: ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    `--use-file-for-fake-audio-capture=${wav}`] });
  browsers.push(b);
  return b;
}

// Run in the page: the microphone as one channel (Chromium's fake device
// gives every file as two), through an audio graph of its own.
const MONO = () => {
  const real = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = (c) => real(c).then((s) => {
    const ctx = new AudioContext(), out = ctx.createMediaStreamDestination();
    out.channelCount = 1;
    out.channelCountMode = 'explicit';
    ctx.createMediaStreamSource(s).connect(out);
    window.monoContext = ctx;
    return out.stream;
  });
};
// Until the microphone is granted: its track's channels.
async function granted(page) {
  await page.waitForFunction(() => Module.tuning.stream, { timeout: DEADLINE_MS });
  return page.evaluate(() => Module.tuning.stream.getAudioTracks()[0].getSettings().channelCount);
}

const status = (page) => page.evaluate(() => document.querySelector('[role="status"]').textContent);
async function waitForStatus(page, re) {
  await page.waitForFunction((s) => new RegExp(s).test(document.querySelector('[role="status"]').textContent),
    { timeout: DEADLINE_MS }, re.source);
  return status(page);
}
// The cents a reading names, sharp positive (0 in tune).
const cents = (text) => {
  if (/w stroju|in tune/.test(text)) return 0;
  const m = /(\d+[,.]\d) (?:cent\S*) (za wysoko|za nisko|sharp|flat)/.exec(text);
  return m ? parseFloat(m[1].replace(',', '.')) * (/wysoko|sharp/.test(m[2]) ? 1 : -1) : NaN;
};

// The lit pixels of the curve's square (any shade of the trace's yellow), as a set.
const litPixels = (page) => page.evaluate(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(160, 80, 321, 321).data, lit = [];
  for (let i = 0; i < d.length / 4; ++i) if (d[4 * i] > 100 && d[4 * i + 1] > 100 && d[4 * i + 2] < 60) lit.push(i);
  return lit;
});
// Of the pixels lit in b, the share lit within one pixel in a.
function sameTrace(a, b) {
  const seen = new Set(a);
  let near = 0;
  for (const i of b) {
    const x = i % 321, y = Math.floor(i / 321);
    let found = false;
    for (let dy = -1; dy <= 1 && !found; ++dy) for (let dx = -1; dx <= 1 && !found; ++dx) found = seen.has((y + dy) * 321 + x + dx);
    near += found;
  }
  return b.length ? near / b.length : 0;
}

// The figure once it has stood still (the notes passed on the way out of its
// glow): two looks a second apart the same thin curve. Its lit pixels.
async function standsStill(page) {
  const end = Date.now() + DEADLINE_MS;
  let before = await litPixels(page);
  for (;;) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = await litPixels(page), same = sameTrace(before, now);
    if (now.length > 200 && now.length < 0.1 * 321 * 321 && same > 0.9) return now;
    if (Date.now() > end) assert.fail(`the figure never stood still: ${now.length} pixels lit, ${same} of them as a second before`);
    before = now;
  }
}

// The note's slider moved from the keyboard to note (A3 is 57).
async function chooseNote(page, note) {
  await page.focus('#note');
  const from = Number(await page.$eval('#note', (n) => n.value));
  for (let i = from; i !== note; i += Math.sign(note - from)) await tap(page, note > from ? KEYS.Right : KEYS.Left);
  assert.equal(Number(await page.$eval('#note', (n) => n.value)), note);
}

describe('the tuning: one microphone against a reference note', () => {
  test('one channel: the fifth above A3 2 cents flat, in tune against E4 and standing still, in both languages', async () => {
    const page = await (await microphone('e4', [voice(E4)])).page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    assert.equal(await page.$eval('#note-value', (n) => n.textContent), 'A3 220,0 Hz');
    await page.evaluate(MONO);
    await page.click('#tuning');
    assert.equal(await page.$eval('#tuning', (k) => k.getAttribute('aria-pressed')), 'true');
    assert.notEqual(await granted(page), 2, 'a one-channel microphone');
    // Until a second is heard, the advice to use headphones.
    assert.match(await status(page), /^słuchawki na uszy/);
    // 3:2 less the equal-tempered fifth's 1.955 cents.
    const fifth = await waitForStatus(page, /^3:2 kwinta; \d,\d centa? za nisko; obrót co \d+,\d\d s; ton 329,6 Hz$/);
    assert.ok(Math.abs(cents(fifth) + 1.955) <= 0.5, fifth);
    assert.equal(await page.$eval('#now', (n) => n.textContent), fifth, 'the reading where the state stands');
    // E4 chosen from the keyboard, seven semitones up: in tune, and the figure stands still.
    await chooseNote(page, 64);
    assert.equal(await page.$eval('#note-value', (n) => n.textContent), 'E4 329,6 Hz');
    await waitForStatus(page, /^1:1 pryma; w stroju; ton 329,6 Hz$/);
    const still = await standsStill(page);
    // Against C4 it moves: the equal-tempered third, 13.7 cents sharp of 5:4, turns every 0.10 s.
    await chooseNote(page, 60);
    const third = await waitForStatus(page, /^5:4 tercja wielka; 13,\d centa za wysoko/);
    assert.ok(Math.abs(cents(third) - 13.686) <= 0.5, third);
    await page.waitForFunction(() => document.getElementById('now').textContent.startsWith('5:4'), { timeout: DEADLINE_MS });
    // Turning ten times a second, its glow of the last 0.3 s is no thin curve.
    const turning = await litPixels(page);
    assert.ok(turning.length > 3 * still.length, `a detuned figure stood still: ${turning.length} pixels lit`);
    // In English at once.
    await page.click('#language');
    const english = await waitForStatus(page, /^5:4 major third; 13\.\d cents sharp; turns every 0\.\d\d s; the tone 329\.6 Hz$/);
    assert.ok(Math.abs(cents(english) - 13.686) <= 0.5, english);
    assert.equal(await page.$eval('#note-value', (n) => n.textContent), 'C4 261.6 Hz');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Escape ends only the tuning: the microphone released, the exact frame back; the next Escape is the program\'s', async () => {
    const page = await (await microphone('e4', [voice(E4)])).page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#tuning');
    await waitForStatus(page, /^3:2 kwinta/);
    await page.focus('#screen');
    await tap(page, KEYS.Escape);
    assert.equal(await page.$eval('#tuning', (k) => k.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => Module.tuning.stream), null);
    assert.ok(await waitForFrame(page, headlessFrame([])), 'the program\'s frame over the scope');
    assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false, 'Escape ended the program');
    assert.equal(await page.$eval('#note-label', (n) => getComputedStyle(n).display), 'none', 'the note\'s slider stays');
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: DEADLINE_MS });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the input and the tuning take each other\'s place; the key and the note on a phone both ways', async () => {
    const page = await (await microphone('e4', [voice(E4)])).page({ width: 390, height: 844, scale: 3, mobile: true });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#tuning');
    await waitForStatus(page, /^3:2 kwinta/);
    for (const [width, height] of [[390, 844], [844, 390]]) {
      await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const keys = await page.evaluate(() => ['tuning', 'note', 'input'].map((id) => {
        const k = document.getElementById(id), box = k.getBoundingClientRect();
        const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        return { id, w: box.width, h: box.height, on: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
          seen: !!hit && k.contains(hit) };
      }));
      for (const k of keys) assert.ok(k.on && k.seen && k.w >= 44 && k.h >= 44, `${width}x${height}: ${JSON.stringify(k)}`);
    }
    // The input ends the tuning, and the tuning the input.
    await page.tap('#input');
    await page.waitForFunction(() => Module.input.stream, { timeout: DEADLINE_MS });
    assert.equal(await page.$eval('#tuning', (k) => k.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => Module.tuning.stream), null);
    assert.equal(await page.$eval('#note-label', (n) => getComputedStyle(n).display), 'none');
    await page.tap('#tuning');
    await waitForStatus(page, /^3:2 kwinta/);
    assert.equal(await page.$eval('#input', (k) => k.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => Module.input.stream), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('on, off and on at once, then off: every track granted ends, late grants too', async () => {
    const page = await (await microphone('e4', [voice(E4)])).page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    // Every grant arrives 300 ms late, and is kept to be looked at.
    await page.evaluate(() => {
      const real = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      window.granted = [];
      navigator.mediaDevices.getUserMedia = (c) => real(c).then((s) => new Promise((done) => setTimeout(() => {
        granted.push(s);
        done(s);
      }, 300)));
    });
    await page.evaluate(() => { const k = document.getElementById('tuning'); k.click(); k.click(); k.click(); });
    assert.equal(await page.$eval('#tuning', (k) => k.getAttribute('aria-pressed')), 'true');
    await waitForStatus(page, /^3:2 kwinta/);
    await page.click('#tuning');
    await page.waitForFunction(() => granted.length === 2 && granted.every((s) => s.getTracks().every((t) => t.readyState === 'ended')),
      { timeout: DEADLINE_MS });
    // On and off before any answer: the late answer ends too, and the note's slider goes.
    await page.evaluate(() => { const k = document.getElementById('tuning'); k.click(); k.click(); });
    await page.waitForFunction(() => granted.length === 3 && granted[2].getTracks().every((t) => t.readyState === 'ended'),
      { timeout: DEADLINE_MS });
    assert.equal(await page.$eval('#tuning', (k) => k.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => Module.tuning.stream), null);
    assert.equal(await page.$eval('#note-label', (n) => getComputedStyle(n).display), 'none');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('two channels: the left is the one read', async () => {
    const page = await (await microphone('two', [voice(E4), voice(400)])).page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#tuning');
    assert.equal(await granted(page), 2);
    const text = await waitForStatus(page, /^3:2 kwinta; \d,\d centa? za nisko; obrót co \d+,\d\d s; ton 329,6 Hz$/);
    assert.ok(Math.abs(cents(text) + 1.955) <= 0.5, text);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
