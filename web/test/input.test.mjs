// The page's input as an XY scope, in Chromium, its fake microphone playing
// 30 s of the snapshot tool's WAV (whole periods, so it loops with no seam):
// the reading shows where the state's large text stands and in the status
// within 4 s, the trace lies on the heard curve, stopping once the reading
// has held leaves the program's exact frame of the state read and ends the
// tracks, stopping before leaves the state as it was, Escape ends only the
// listening, a refusal or one channel is a visible status, never an error;
// a 192 kHz context, the input before the sound, quick presses, a track
// that does not tell its channels, and the language switch.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, SNAPSHOT, char, headlessFrame, snapshotFrame, tap, waitForFrame } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');
const DEADLINE_MS = 30000;
const STATE = 'a = 3, b = 2, fi_st = 37; 3:2 kwinta';
// The reading of it: the state, then the lab's numbers.
const HEARD = /^a = 3, b = 2, fi_st = 37; 3:2 kwinta; faza 3[67],\d° ± \d+,\d+°; y\/x [−+]?\d+,\d dB$/;

// A text as wanted: equal to a string, or matching a pattern; in a form
// that passes into the page.
const wanted = (want) => (want instanceof RegExp ? { re: want.source } : { s: want });

let browser, dir;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'lissajous-input-'));
  const wav = join(dir, 'take.wav');
  execFileSync(SNAPSHOT, ['-a', '3', '-b', '2', '-p', '37', '--seconds', '30', '--rate', '44100', '-o', wav]);
  browser = await Browser.open({ more: ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    `--use-file-for-fake-audio-capture=${wav}`] });
});
after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

const pressed = (page) => page.evaluate(() => document.getElementById('input').getAttribute('aria-pressed'));
// The large text as it shows, and whether it shows at all.
const largeText = (page) => page.evaluate(() => {
  const now = document.getElementById('now'), box = now.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(now).visibility === 'visible' ? now.textContent : null;
});

async function waitForStatus(page, want, ms = DEADLINE_MS) {
  await page.waitForFunction((w) => {
    const t = document.querySelector('[role="status"]').textContent;
    return w.re ? new RegExp(w.re).test(t) : t === w.s;
  }, { timeout: ms }, wanted(want));
}

// Run in the page: the microphone refused.
const REFUSE = () => { navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('no', 'NotAllowedError')); };
// Run in the page: every track granted reports its settings with channelCount as given (undefined: none).
const CHANNELS = (count) => {
  const real = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = (c) => real(c).then((s) => {
    for (const t of s.getAudioTracks()) {
      const settings = t.getSettings.bind(t);
      t.getSettings = () => { const all = { ...settings(), channelCount: count }; if (count === undefined) delete all.channelCount; return all; };
    }
    window.stubbed = s;
    return s;
  });
};

// Until the reading has held (its large text no longer in italics).
async function waitForHeld(page, want) {
  await page.waitForFunction((w) => {
    const now = document.getElementById('now'), t = now.textContent;
    return (w.re ? new RegExp(w.re).test(t) : t === w.s) && !now.classList.contains('unsettled');
  }, { timeout: DEADLINE_MS }, wanted(want));
}

// Of the lit pixels in the curve's square (the trace, any shade of the
// curve's yellow), the share within two pixels of the program's own curve.
async function traceOnCurve(page, curve) {
  return page.evaluate((curve) => {
    const c = document.getElementById('screen'), d = c.getContext('2d').getImageData(0, 0, 640, 480).data;
    let lit = 0, near = 0;
    for (let y = 80; y <= 400; ++y) {
      for (let x = 160; x <= 480; ++x) {
        const o = 4 * (y * 640 + x);
        if (!(d[o] > 100 && d[o + 1] > 100 && d[o + 2] < 60)) continue;
        ++lit;
        let found = false;
        for (let dy = -2; dy <= 2 && !found; ++dy)
          for (let dx = -2; dx <= 2 && !found; ++dx) found = curve[(y + dy) * 640 + x + dx] === 14;
        near += found;
      }
    }
    return { lit, share: lit ? near / lit : 0 };
  }, curve);
}

describe('the input as a scope', () => {
  test('the reading, the trace on the heard curve, and the exact frame after', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    assert.equal(await pressed(page), 'false');
    assert.equal(await page.evaluate(() => !!Module.input.stream), false, 'the microphone before the key');
    await page.click('#input');
    assert.equal(await pressed(page), 'true');
    const started = Date.now();
    await waitForStatus(page, HEARD);
    assert.ok(Date.now() - started < 4000 + 2000, `the reading took ${Date.now() - started} ms`);
    // Where the state's large text stands, the reading, as it reads.
    await waitForHeld(page, HEARD);
    assert.match(await largeText(page), HEARD);
    // The trace: on the curve of 3 : 2 at 37 degrees.
    const curve = Array.from(snapshotFrame(['-a', '3', '-b', '2', '-p', '37']));
    const end = Date.now() + DEADLINE_MS;
    let trace;
    do trace = await traceOnCurve(page, curve);
    while ((trace.lit < 500 || trace.share < 0.95) && Date.now() < end && await new Promise((r) => setTimeout(r, 50)) === undefined);
    assert.ok(trace.lit >= 500 && trace.share >= 0.95, `the trace is not on the heard curve: ${JSON.stringify(trace)}`);
    // axe-core finds nothing with the key on.
    await page.addScriptTag({ content: readFileSync(AXE, 'utf8') });
    const found = await page.evaluate(async () => (await axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    })).violations.map((v) => v.id));
    assert.deepEqual(found, []);
    // Pressed again: the tracks end, and the program is in the state read,
    // its exact frame shown, its name and link following.
    const tracks = await page.evaluate(() => { window.tracks = Module.input.stream.getTracks(); return tracks.length; });
    assert.ok(tracks >= 1);
    await page.click('#input');
    assert.equal(await pressed(page), 'false');
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '37'])), 'not the frame of the state read');
    assert.deepEqual(await page.evaluate(() => tracks.map((t) => t.readyState)), Array(tracks).fill('ended'));
    assert.equal(await page.evaluate(() => document.getElementById('screen').getAttribute('aria-label')), STATE);
    assert.equal(await page.evaluate(() => location.hash), '#a=3&b=2&p=37');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Escape ends only the listening; the next Escape is the program\'s', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#input');
    await waitForHeld(page, HEARD);
    await page.focus('#screen');
    await tap(page, KEYS.Escape);
    assert.equal(await pressed(page), 'false');
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '37'])));
    assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false, 'the program ended');
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: DEADLINE_MS });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  for (const { what, stub, says } of [
    { what: 'no permission', says: 'brak dostępu do mikrofonu', stub: [REFUSE] },
    { what: 'one channel', says: 'potrzebne dwa kanały: lewy to x, prawy to y', stub: [CHANNELS, 1] },
  ]) {
    test(`${what}: a status, the key off, nothing else changes`, async () => {
      const page = await browser.page();
      assert.ok(await waitForFrame(page, headlessFrame([])));
      await page.evaluate(...stub);
      await page.click('#input');
      await waitForStatus(page, says);
      assert.equal(await largeText(page), says, 'the refusal is not shown');
      assert.equal(await pressed(page), 'false');
      if (what === 'one channel')
        assert.deepEqual(await page.evaluate(() => stubbed.getTracks().map((t) => t.readyState)), ['ended']);
      assert.ok(await waitForFrame(page, headlessFrame([])), 'the frame changed');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('stopped before the reading has held: the state stays as it was, and the page says so', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    // Stopped at the first reading, from inside the page, so that no second one can come first.
    await page.evaluate(() => {
      const status = document.querySelector('[role="status"]');
      new MutationObserver((_, watch) => {
        if (!status.textContent.startsWith('a = ')) return;
        watch.disconnect();
        document.getElementById('input').click();
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    await page.click('#input');
    await waitForStatus(page, 'odczyt się nie ustalił: stan bez zmian');
    assert.equal(await pressed(page), 'false');
    assert.equal(await largeText(page), 'odczyt się nie ustalił: stan bez zmian');
    assert.ok(await waitForFrame(page, headlessFrame([])), 'the state changed');
    assert.equal(await page.evaluate(() => location.hash), '');
    // The next key shows the state again.
    await page.focus('#screen');
    await tap(page, KEYS.Up);
    await page.waitForFunction(() => document.getElementById('now').textContent.startsWith('a = 4, b = 8'), { timeout: DEADLINE_MS });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // 768 kHz, the highest Chromium opens, is read at half the rate.
  for (const rate of [192000, 768000]) test(`a ${rate / 1000} kHz context reads, and the keys work after`, async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.evaluate((rate) => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real { constructor(o) { super({ ...(o || {}), sampleRate: rate }); } };
    }, rate);
    await page.click('#input');
    await waitForHeld(page, HEARD);
    assert.equal(await page.evaluate(() => Module.input.rate), rate);
    await page.click('#input');
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '37'])));
    await page.focus('#screen');
    await tap(page, char('a'));
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '38'])), 'the keys stopped');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  for (const refused of [false, true]) {
    test(`the input${refused ? ' refused' : ''}, then the sound: the sound plays`, async () => {
      const page = await browser.page();
      assert.ok(await waitForFrame(page, headlessFrame([])));
      if (refused)
        await page.evaluate(REFUSE);
      await page.click('#input');
      if (refused) {
        await waitForStatus(page, 'brak dostępu do mikrofonu');
      } else {
        await waitForHeld(page, HEARD);
        await page.click('#input');
        assert.equal(await pressed(page), 'false');
      }
      await page.click('#sound');
      await page.waitForFunction(() => Module.sound.out && Module.sound.context.state === 'running', { timeout: DEADLINE_MS });
      assert.equal(await page.evaluate(() => document.getElementById('sound').disabled), false);
      assert.equal(await page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed')), 'true');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('on, off and on at once, then off: every track granted ends, late grants too', async () => {
    const page = await browser.page();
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
    await page.evaluate(() => { const k = document.getElementById('input'); k.click(); k.click(); k.click(); });
    assert.equal(await pressed(page), 'true');
    await waitForHeld(page, HEARD);
    await page.click('#input');
    await page.waitForFunction(() => granted.length === 2, { timeout: DEADLINE_MS });
    await page.waitForFunction(() => granted.every((s) => s.getTracks().every((t) => t.readyState === 'ended')),
      { timeout: DEADLINE_MS });
    // On and off before any answer: the late answer ends too.
    await page.evaluate(() => { const k = document.getElementById('input'); k.click(); k.click(); });
    await page.waitForFunction(() => granted.length === 3, { timeout: DEADLINE_MS });
    await page.waitForFunction(() => granted[2].getTracks().every((t) => t.readyState === 'ended'), { timeout: DEADLINE_MS });
    assert.equal(await pressed(page), 'false');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a track whose settings give no channel count: its channels are counted from the stream', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.evaluate(CHANNELS, undefined);
    await page.click('#input');
    await waitForHeld(page, HEARD);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the language switched after a refusal: the refusal in the new language', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.evaluate(REFUSE);
    await page.click('#input');
    await waitForStatus(page, 'brak dostępu do mikrofonu');
    await page.click('#language');
    await waitForStatus(page, 'no access to the microphone');
    assert.equal(await largeText(page), 'no access to the microphone');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
