// The figure in motion and on film, in Chromium: "Ruch" moves the phase by
// itself at the speed asked, every frame the program's exact frame of the
// state in its name, the keys still working, the sound gliding with no
// click; "Film" records the canvas (and the sound) and downloads a video
// named after the state it began at.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Browser, CAPTION, KEYS, PALETTE, axeViolations, char, equal, headlessFrame, snapshotFrame, tap, waitForFrame } from './harness.mjs';

const DEADLINE_MS = 30000;
let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

const phase = (page) => page.evaluate(() => ({ p: Module._lissajous_phase(), a: Module._lissajous_a(), t: performance.now() }));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Degrees a second between two readings, the phase unwrapped past 360.
function speedOf(one, two) {
  let d = (two.p % 360) - (one.p % 360);
  if (d < 0) d += 360;
  return d / ((two.t - one.t) / 1000);
}

describe('the figure in motion', () => {
  test('it moves at 30 degrees a second, each frame exact, the keys working, and stops', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    assert.equal(await page.evaluate(() => document.getElementById('motion').getAttribute('aria-pressed')), 'false');
    await page.click('#motion');
    assert.equal(await page.evaluate(() => document.getElementById('motion').getAttribute('aria-pressed')), 'true');
    await sleep(300);
    const one = await phase(page);
    await sleep(2000);
    const two = await phase(page);
    const v = speedOf(one, two);
    assert.ok(Math.abs(v - 30) <= 5, `it moves at ${v} degrees a second`);
    // Frames taken while it moves, each with the name it has at that moment
    // (one task of the page's), are the program's exact frames of those states.
    for (let i = 0; i < 3; ++i) {
      const shot = await page.evaluate((palette) => {
        const c = document.getElementById('screen'), d = c.getContext('2d').getImageData(0, 0, 640, 480).data;
        const lookup = new Map(palette.map((rgb, k) => [rgb, k])), px = [];
        for (let k = 0; k < 640 * 480; ++k) {
          const v = lookup.get((d[4 * k] << 16) | (d[4 * k + 1] << 8) | d[4 * k + 2]);
          px.push(v === undefined ? 255 : v);
        }
        return { label: c.getAttribute('aria-label'), px };
      }, PALETTE);
      const [, a, b, p] = shot.label.match(/a = (\d+), b = (\d+), fi_st = (\d+)/);
      assert.ok(equal(Uint8Array.from(shot.px), snapshotFrame(['-a', a, '-b', b, '-p', p])), `not the frame of ${shot.label}`);
      await sleep(150);
    }
    // Up while it moves: a changes, the phase goes on moving.
    await page.focus('#screen');
    await tap(page, KEYS.Up);
    await page.waitForFunction(() => Module._lissajous_a() === 4, { timeout: DEADLINE_MS });
    const three = await phase(page);
    await sleep(1000);
    const four = await phase(page);
    assert.equal(four.a, 4);
    assert.ok(Math.abs(speedOf(three, four) - 30) <= 6, 'the phase stopped moving after a key');
    // A second press stops it: nothing moves after that.
    await page.click('#motion');
    const stopped = await phase(page);
    await sleep(500);
    assert.equal((await phase(page)).p, stopped.p, 'it moved after it was stopped');
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '4', '-b', '8', '-p', String(stopped.p)])));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Escape stops the motion first; a link with &ruch=N opens moving at N', async () => {
    const page = await browser.page({ hash: '#a=3&b=2&p=10&ruch=60' });
    await page.waitForFunction(() => document.getElementById('motion').getAttribute('aria-pressed') === 'true',
      { timeout: DEADLINE_MS });
    await sleep(300);
    const one = await phase(page);
    await sleep(1500);
    const two = await phase(page);
    assert.ok(Math.abs(speedOf(one, two) - 60) <= 8, `the link's speed: ${speedOf(one, two)}`);
    assert.match(await page.evaluate(() => location.hash), /&ruch=60$/);
    assert.equal(one.a, 3, 'the motion started before the link\'s state');
    await page.focus('#screen');
    await tap(page, KEYS.Escape);
    assert.equal(await page.evaluate(() => document.getElementById('motion').getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false, 'Escape ended the program');
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: DEADLINE_MS });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link with &ruch=N moves from the link\'s state, the address says so from its first frame, and a reload does the same', async () => {
    const page = await browser.page({ hash: '#a=3&b=2&p=90&ruch=60' });
    for (let load = 0; load < 2; ++load) {
      // Every frame from the first one the motion makes, as the page shows it.
      await page.waitForFunction(() => document.getElementById('motion').getAttribute('aria-pressed') === 'true',
        { timeout: DEADLINE_MS });
      assert.equal(await page.evaluate(() => location.hash), '#a=3&b=2&p=90&ruch=60', 'the address when it starts');
      const one = await phase(page);
      assert.equal(one.a, 3);
      assert.ok(one.p >= 90 && one.p < 120, `it moves from ${one.p}, not from 90`);
      await sleep(500);
      const two = await phase(page);
      assert.ok(two.p > one.p && two.p < 150, `it moved from ${one.p} to ${two.p}`);
      if (load === 0) await page.reload({ waitUntil: 'load', timeout: DEADLINE_MS });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('with the sound on, the phase glides with no click', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#sound');
    // A tap on the sound's own thread, each block with its frame number:
    // where the browser skipped rendering (a loaded machine), the step
    // across the gap is not the page's.
    await page.evaluate(async () => {
      await Module.sound.ready;
      const ctx = Module.sound.context;
      const source = `registerProcessor('steps', class extends AudioWorkletProcessor {
        process(inputs) {
          const i = inputs[0];
          if (i.length > 1) this.port.postMessage([currentFrame, i[0].slice(), i[1].slice()]);
          return true;
        }
      });`;
      await ctx.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(source));
      const tap = new AudioWorkletNode(ctx, 'steps', { numberOfInputs: 1, numberOfOutputs: 0 });
      window.steps = { worst: 0, samples: 0, next: -1, last: [0, 0] };
      tap.port.onmessage = (e) => {
        const [frame, left, right] = e.data, joined = steps.next === frame;
        [left, right].forEach((d, c) => {
          for (let i = 0; i < d.length; ++i) {
            if ((i > 0 || joined) && steps.samples > ctx.sampleRate / 5) {
              steps.worst = Math.max(steps.worst, Math.abs(d[i] - (i ? d[i - 1] : steps.last[c])));
            }
          }
          steps.last[c] = d[d.length - 1];
        });
        steps.next = frame + left.length;
        steps.samples += left.length;
      };
      Module.sound.out.connect(tap);
    });
    await page.click('#motion');
    await page.waitForFunction(() => steps.samples > Module.sound.context.sampleRate * 2, { timeout: DEADLINE_MS });
    const rate = await page.evaluate(() => Module.sound.context.sampleRate);
    const worst = await page.evaluate(() => steps.worst);
    // The steepest of 5 : 8 is 0.5 sin(8 t); the glide adds nothing to it.
    assert.ok(worst < 1.15 * 0.5 * 8 * 2 * Math.PI * 100 / rate, `a click while it moves: a step of ${worst}`);
    await page.click('#motion');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the figure on film', () => {
  for (const withSound of [false, true]) {
    test(`Film records ${withSound ? 'the canvas and the sound' : 'the canvas'} and downloads it by the state's name`, async () => {
      const page = await browser.page({ hash: '#a=3&b=2&p=0' });
      assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '0'])));
      const dir = mkdtempSync(join(tmpdir(), 'lissajous-film-'));
      await page.cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
      assert.equal(await page.evaluate(() => document.getElementById('film').getAttribute('aria-pressed')), 'false');
      if (withSound) {
        await page.click('#sound');
        await page.evaluate(async () => { await Module.sound.ready; });
      }
      await page.click('#film');
      assert.equal(await page.evaluate(() => document.getElementById('film').getAttribute('aria-pressed')), 'true');
      const started = Date.now();
      await page.click('#motion');
      await sleep(2000);
      await page.click('#film');
      const recorded = (Date.now() - started) / 1000;
      await page.click('#motion');
      const end = Date.now() + DEADLINE_MS;
      let files = [];
      while (Date.now() < end && !(files = readdirSync(dir)).some((f) => f.endsWith('.webm') || f.endsWith('.mp4'))) await sleep(50);
      const name = files.find((f) => /\.(webm|mp4)$/.test(f));
      assert.equal(name, 'lissajous-a3-b2-p0.webm');
      // Wait until the download is whole (no .crdownload beside it).
      while (Date.now() < end && readdirSync(dir).some((f) => f.endsWith('.crdownload'))) await sleep(50);
      const file = join(dir, name);
      const probe = execFileSync('/usr/bin/ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_type',
        '-of', 'compact=p=0:nk=1', file]).toString();
      assert.match(probe, /^video$/m);
      if (withSound) assert.match(probe, /^audio$/m, probe);
      else assert.doesNotMatch(probe, /^audio$/m, probe);
      // As long as the recording was: its last frame's time.
      const times = execFileSync('/usr/bin/ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'packet=pts_time',
        '-of', 'csv=p=0', file]).toString().trim().split('\n').map(Number).filter((v) => !Number.isNaN(v));
      const length = Math.max(...times) - Math.min(...times);
      assert.ok(Math.abs(length - recorded) < 0.5, `a video of ${length} s for a recording of ${recorded} s`);
      rmSync(dir, { recursive: true, force: true });
      assert.ok(page.errors.length === 0, page.errors.join('\n'));
      assert.ok(recorded > 1.5);
      await page.close();
    });
  }

  test('without MediaRecorder the key looks disabled and says why, pressed or focused', async () => {
    const page = await browser.page({ hash: '' });
    await page.evaluateOnNewDocument?.(() => { delete window.MediaRecorder; });
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction((c) => document.title === c, { timeout: DEADLINE_MS }, CAPTION);
    const why = 'ta przeglądarka nie nagrywa filmów (brak MediaRecorder)';
    const key = await page.evaluate(() => {
      const k = document.getElementById('film'), style = getComputedStyle(k);
      return { disabled: k.getAttribute('aria-disabled'), why: document.getElementById('film-why').textContent, border: style.borderStyle };
    });
    assert.deepEqual(key, { disabled: 'true', why, border: 'dashed' });
    await page.focus('#film');
    assert.equal(await page.evaluate(() => document.getElementById('now').textContent), why);
    await page.focus('#screen');
    await page.click('#film');
    assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').textContent), why);
    assert.equal(await page.evaluate(() => document.getElementById('now').textContent), why);
    assert.deepEqual(await axeViolations(page), [], 'axe-core with the key that cannot record');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The videos the page makes, kept as it hands them to the download.
  const KEEP_VIDEOS = () => {
    window.videos = [];
    const make = URL.createObjectURL;
    URL.createObjectURL = (b) => { if (b instanceof Blob && /^video/.test(b.type)) window.videos.push(b); return make(b); };
  };
  async function videosOf(page, count) {
    await page.waitForFunction((n) => window.videos.length >= n, { timeout: DEADLINE_MS }, count);
    const dir = mkdtempSync(join(tmpdir(), 'lissajous-videos-'));
    const all = await page.evaluate(async () => Promise.all(window.videos.map(async (b) => {
      const bytes = new Uint8Array(await b.arrayBuffer());
      let s = '';
      for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(s);
    })));
    const frames = all.map((b64, i) => {
      const file = join(dir, `${i}.webm`);
      writeFileSync(file, Buffer.from(b64, 'base64'));
      return execFileSync('/usr/bin/ffprobe', ['-v', 'error', '-select_streams', 'v', '-count_packets', '-show_entries',
        'stream=nb_read_packets', '-of', 'csv=p=0', file]).toString().trim();
    });
    rmSync(dir, { recursive: true, force: true });
    return frames.map(Number);
  }

  test('a still figure records a video with frames; Escape saves it first; a double press makes two whole files', async () => {
    const page = await browser.page({ hash: '#a=3&b=2&p=0' });
    await page.cdp.send('Browser.setDownloadBehavior', { behavior: 'deny' });
    await page.evaluate(KEEP_VIDEOS);
    // Still, with no sound: a second of it.
    await page.click('#film');
    await sleep(1000);
    await page.click('#film');
    let frames = await videosOf(page, 1);
    assert.ok(frames[0] >= 10, `a still second of video holds ${frames[0]} frames`);
    // Escape while recording: saved, and the program goes on.
    await page.click('#film');
    await sleep(700);
    await page.focus('#screen');
    await tap(page, KEYS.Escape);
    frames = await videosOf(page, 2);
    assert.ok(frames[1] >= 5, `${frames[1]} frames`);
    assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false, 'Escape ended the program');
    assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').textContent), 'film zapisany: lissajous-a3-b2-p0.webm');
    // Stopped and started again at once: two files, each whole.
    await page.click('#film');
    await sleep(700);
    await page.evaluate(() => { const k = document.getElementById('film'); k.click(); k.click(); });
    await sleep(700);
    await page.click('#film');
    frames = await videosOf(page, 4);
    assert.ok(frames[2] >= 5 && frames[3] >= 5, `the two files hold ${frames[2]} and ${frames[3]} frames`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A page whose recorder gives no data, its videos kept.
  const emptyRecordings = async () => {
    const page = await browser.page({ hash: '' });
    await page.evaluateOnNewDocument(() => {
      const Real = window.MediaRecorder;
      window.MediaRecorder = class extends Real {
        set ondataavailable(f) { super.ondataavailable = (e) => f({ data: new Blob([]) }); }
        get ondataavailable() { return super.ondataavailable; }
      };
    });
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction((c) => document.title === c, { timeout: DEADLINE_MS }, CAPTION);
    await page.evaluate(KEEP_VIDEOS);
    return page;
  };

  test('a recording with no data is not saved: the page says it failed', async () => {
    const page = await emptyRecordings();
    await page.click('#film');
    await sleep(500);
    await page.click('#film');
    const failed = 'nagranie nie powiodło się: przeglądarka nie dała żadnych danych';
    await page.waitForFunction((w) => document.querySelector('[role="status"]').textContent === w, { timeout: DEADLINE_MS }, failed);
    assert.equal(await page.evaluate(() => document.getElementById('now').textContent), failed);
    assert.equal(await page.evaluate(() => window.videos.length), 0);
    assert.deepEqual(await axeViolations(page), [], 'axe-core with the failure shown');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The figure moving by itself takes its steps as keys: the failure stands
  // through them for 5 s, for screen readers in the status too, and goes at
  // the user's own next key.
  test('a failed recording of a moving figure is seen for 5 s, or until the next key', async () => {
    const page = await emptyRecordings();
    await page.click('#motion');
    await page.click('#film');
    await sleep(500);
    await page.click('#film');
    const failed = 'nagranie nie powiodło się: przeglądarka nie dała żadnych danych';
    await page.waitForFunction((w) => document.getElementById('now').textContent === w, { timeout: DEADLINE_MS }, failed);
    const since = Date.now(), phase = await page.evaluate(() => Module._lissajous_phase());
    for (let left = 4000; Date.now() - since < left; await sleep(200))
      assert.equal(await page.evaluate(() => document.getElementById('now').textContent), failed, `gone after ${Date.now() - since} ms`);
    assert.notEqual(await page.evaluate(() => Module._lissajous_phase()), phase, 'the figure did not move meanwhile');
    assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').textContent), failed);
    await page.waitForFunction((w) => document.getElementById('now').textContent !== w, { timeout: DEADLINE_MS }, failed);
    assert.ok(Date.now() - since >= 4500, 'gone before 5 s');
    // Again, and the user's own key takes it at once.
    await page.click('#film');
    await sleep(500);
    await page.click('#film');
    await page.waitForFunction((w) => document.getElementById('now').textContent === w, { timeout: DEADLINE_MS }, failed);
    await page.focus('#screen');
    await tap(page, char('a'));
    await page.waitForFunction((w) => document.getElementById('now').textContent !== w, { timeout: 2000 }, failed);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
