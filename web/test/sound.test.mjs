// The page heard, in Chromium: nothing until the sound key is pressed; then
// the figure's own samples, following the keys with no click, and silence
// when it is pressed again or the program ends. The state's interval is in
// the picture's name, the status and the large text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, PAGE, headlessFrame, tap, waitForFrame } from './harness.mjs';

// The page served over HTTP, with the recording tap's worklet beside it
// (a worklet does not load into a page from file://).
const HEARD = `registerProcessor('heard', class extends AudioWorkletProcessor {
  process(inputs) {
    const i = inputs[0], none = new Float32Array(128);  // nothing connected: silence
    this.port.postMessage([currentFrame, i.length ? i[0].slice() : none, i.length > 1 ? i[1].slice() : none]);
    return true;
  }
});`;
let browser, server, url;
before(async () => {
  browser = await Browser.open();
  const html = readFileSync(PAGE);
  server = createServer((req, res) => {
    if (req.url === '/lissajous.html') res.writeHead(200, { 'Content-Type': 'text/html' }).end(html);
    else if (req.url === '/heard.js') res.writeHead(200, { 'Content-Type': 'text/javascript' }).end(HEARD);
    else res.writeHead(404).end();
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  url = `http://127.0.0.1:${server.address().port}/lissajous.html`;
});
after(async () => {
  await browser?.close();
  server?.close();
});

const DEADLINE_MS = 30000;

// A tap on what the page sends to the speakers, recording both channels on
// the audio thread (an AudioWorklet), with each block's frame number: where
// the browser itself skipped rendering (a loaded machine), the step across
// the gap is not the page's.
function listen(page) {
  return page.evaluate(async () => {
    const ctx = Module.sound.context;
    await Module.sound.ready;
    await ctx.audioWorklet.addModule('/heard.js');
    const tap = new AudioWorkletNode(ctx, 'heard', { numberOfInputs: 1, numberOfOutputs: 0 });
    window.heard = { left: [], right: [], next: -1, gaps: [], blocks: [] };
    tap.port.onmessage = (e) => {
      const [frame, left, right] = e.data;
      if (heard.next >= 0 && frame !== heard.next) heard.gaps.push(heard.left.length);
      heard.blocks.push([heard.left.length, frame]);
      heard.next = frame + left.length;
      heard.left.push(...left);
      heard.right.push(...right);
    };
    Module.sound.out.connect(tap);
    window.heardTap = tap;
  });
}

// What the tap heard from sample `from` on: its loudest sample and its
// largest step from one sample to the next.
function heard(page, from = 0) {
  return page.evaluate((from) => {
    let loudest = 0, step = 0, at = 0;
    const gaps = new Set(heard.gaps);
    for (const ch of [heard.left, heard.right]) {
      for (let i = from; i < ch.length; ++i) {
        loudest = Math.max(loudest, Math.abs(ch[i]));
        if (i > from && !gaps.has(i) && Math.abs(ch[i] - ch[i - 1]) > step) {
          step = Math.abs(ch[i] - ch[i - 1]);
          at = i;
        }
      }
    }
    return { samples: heard.left.length, loudest, step, at };
  }, from);
}

async function waitForHeard(page, samples) {
  const end = Date.now() + DEADLINE_MS;
  while ((await heard(page)).samples < samples) {
    if (Date.now() > end) throw new Error(`not ${samples} samples heard within ${DEADLINE_MS} ms`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// Where sample 0 of the figure a, b, p falls among the context's frames
// (modulo a period), fitted to what the tap heard over [from, from + count),
// and how far the samples are from the figure there.
function figureTime(page, from, count, a, b, p) {
  return page.evaluate((from, count, a, b, p) => {
    const rate = Module.sound.context.sampleRate, period = rate / 100, w = 2 * Math.PI * 100 / rate;
    const frames = [];
    for (let j = 0; j < heard.blocks.length; ++j) {
      const [start, frame] = heard.blocks[j], end = j + 1 < heard.blocks.length ? heard.blocks[j + 1][0] : heard.left.length;
      for (let i = Math.max(start, from); i < Math.min(end, from + count); ++i) frames.push([i, frame + i - start]);
    }
    const off = (k) => {
      let worst = 0;
      for (const [i, f] of frames) {
        const t = w * (f - k);
        worst = Math.max(worst, Math.abs(heard.left[i] - 0.5 * Math.sin(a * t + p * Math.PI / 180)),
          Math.abs(heard.right[i] - 0.5 * Math.sin(b * t)));
      }
      return worst;
    };
    let best = 0;
    for (let k = 0; k < period; k += 0.5) if (off(k) < off(best)) best = k;
    for (let k = best - 0.5; k <= best + 0.5; k += 0.01) if (off(k) < off(best)) best = k;
    return { k: ((best % period) + period) % period, worst: off(best), period };
  }, from, count, a, b, p);
}

// Turns the sound off by its key or by Escape, then expects it to fade with
// no click (unless clicks is false) and the context to go to sleep only
// once the sound is silent.
// Until the context sleeps, and the tap has had all that was rendered until
// then, as its messages arrive (or, where the context's clock counted frames
// that reached no node, once they have stopped arriving: the context is
// asleep, so none is to come).
async function asleepAndAllHeard(page) {
  await page.waitForFunction(() => Module.sound.context.state === 'suspended', { timeout: DEADLINE_MS });
  const rendered = await page.evaluate(() => Math.floor(Module.sound.context.currentTime * Module.sound.context.sampleRate));
  await page.waitForFunction((f) => {
    const now = performance.now();
    if (heard.next !== window.lastNext) window.lastNext = heard.next, window.lastAt = now;
    return heard.next >= f - 128 || now - window.lastAt > 1000;
  }, { timeout: DEADLINE_MS, polling: 50 }, rendered);
}

async function expectFadedToSleep(page, rate, by, { clicks = true } = {}) {
  await page.evaluate((by) => {
    if (by === 'Escape') document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    else document.getElementById('sound').click();
  }, by);
  await asleepAndAllHeard(page);
  const end = await page.evaluate(() => {
    let last = -1;
    for (const ch of [heard.left, heard.right]) for (let i = ch.length - 1; i > last; --i) if (ch[i] !== 0) last = i;
    return { last, samples: heard.left.length };
  });
  assert.ok(end.last >= 0, 'nothing was heard');
  assert.ok(end.last < end.samples - 1, `the context slept before it was silent: sound at ${end.last} of ${end.samples} after ${by}`);
  const fading = await heard(page, Math.max(0, end.last - rate / 10));
  if (clicks) assert.ok(fading.step < 1.2 * 0.5 * 10 * 2 * Math.PI * 100 / rate + 0.01, `a click as it stopped: ${fading.step}`);
}

// Until what the tap heard last is the figure a, b, p (a crossfade is over).
async function waitForHeardFigure(page, a, b, p) {
  const end = Date.now() + DEADLINE_MS;
  for (;;) {
    const last = (await heard(page)).samples, is = await figureTime(page, last - 882, 882, a, b, p);
    if (is.worst < 5e-3) return is;
    if (Date.now() > end) throw new Error(`not ${a}, ${b}, ${p} heard within ${DEADLINE_MS} ms: ${JSON.stringify(is)}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

describe('the page heard', () => {
  // In an AudioWorklet; and where there are none (a page served over plain
  // HTTP), the same player on the page's thread, which a loaded machine can
  // starve: there only the samples and the silence are checked.
  for (const { player, exact } of [{ player: 'worklet', exact: true }, { player: 'script', exact: false }]) {
    test(`silent until pressed, the figure's samples after, following the keys, silent when off: ${player}`, async () => {
      const page = await browser.page({ url });
      assert.ok(await waitForFrame(page, headlessFrame([])));
      const key = () => page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed'));
      assert.equal(await key(), 'false');
      assert.equal(await page.evaluate(() => Module.sound.context), null, 'an AudioContext before the key');
      if (player === 'script') {
        await page.evaluate(() => {
          const worklets = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet');
          Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { configurable: true, get: () => undefined });
          window.worklets = () => Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', worklets);
        });
      }

      await page.click('#sound');
      assert.equal(await key(), 'true');
      assert.equal(await page.evaluate(async () => {
        await Module.sound.ready;
        window.worklets?.();  // back for the tap
        return Module.sound.kind;
      }), player);
      await listen(page);
      const rate = await page.evaluate(() => Module.sound.context.sampleRate);
      await waitForHeard(page, rate / 5);
      assert.ok((await heard(page)).loudest > 0.45, 'the figure is not heard');
      await waitForHeardFigure(page, 5, 8, 0);

      // Each key: the new state, crossfaded in with no click, also when the
      // next key comes in the middle of a crossfade.
      const before = (await heard(page)).samples;
      await tap(page, KEYS.Right);
      await page.evaluate(async () => {
        for (const key of ['a', 'a', 'a', 'z', 'ArrowUp']) {
          await new Promise((r) => setTimeout(r, 3));
          document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        }
      });
      const is = await waitForHeardFigure(page, 4, 9, 2);
      if (exact) {
        // The steepest of the figures heard is 0.5 sin(9 t): steps of at most
        // 0.5 * 9 * 2 pi * 100 / rate; a crossfade adds little, a switch in
        // mid-period adds up to the whole height.
        const across = await heard(page, before - 2048);
        assert.ok(across.step < 1.2 * 0.5 * 9 * 2 * Math.PI * 100 / rate + 0.01, `a click: a step of ${across.step} at sample ${across.at}, the keys at ${before}`);
        // The gains of a crossfade add up to one at most: never louder.
        assert.ok(across.loudest <= 0.5 + 1e-3, `louder than the figure: ${across.loudest}`);
        // One sample count from the start through every change: the figure
        // before the keys and after them is at the same place in time.
        const was = await figureTime(page, before - 2048, 882, 5, 8, 0);
        assert.ok(was.worst < 5e-3, `not the figure before the keys: ${JSON.stringify(was)}`);
        const drift = Math.abs(was.k - is.k);
        assert.ok(Math.min(drift, was.period - drift) < 0.1, `the figure's time moved by ${drift} samples: ${JSON.stringify([was, is])}`);
      }

      // Off: a fade, silence, and the context asleep.
      await expectFadedToSleep(page, rate, 'the sound key', { clicks: exact });
      assert.equal(await key(), 'false');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // The key pressed faster than the sound fades: the last press wins.
  for (const presses of [3, 4]) {
    test(`${presses} presses 5 ms apart: the key and the sound agree`, async () => {
      const page = await browser.page({ url });
      assert.ok(await waitForFrame(page, headlessFrame([])));
      await page.click('#sound');
      await listen(page);
      const rate = await page.evaluate(() => Module.sound.context.sampleRate);
      await waitForHeardFigure(page, 5, 8, 0);
      await page.evaluate(async (presses) => {
        for (let i = 0; i < presses; ++i) {
          document.getElementById('sound').click();
          await new Promise((r) => setTimeout(r, 5));
        }
      }, presses);
      const on = presses % 2 === 0;
      assert.equal(await page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed')), String(on));
      if (on) {
        // Still sounding a second later, at full loudness.
        const from = (await heard(page)).samples;
        await waitForHeard(page, from + rate);
        await waitForHeardFigure(page, 5, 8, 0);
        assert.ok((await heard(page, from + rate / 2)).loudest > 0.45, 'the key is on and the sound is not');
        assert.equal(await page.evaluate(() => Module.sound.context.state), 'running');
      } else {
        await asleepAndAllHeard(page);
        const end = await page.evaluate(() => heard.left.slice(-64).concat(heard.right.slice(-64)).some((v) => v !== 0));
        assert.equal(end, false, 'the key is off and the sound is not');
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // Off, then on while the off's silence is on its way to the page (the
  // page's thread busy meanwhile, so that the report waits behind the
  // press): the silence of an off that a press has overtaken puts nothing
  // to sleep.
  test('on again before the silence of the off arrives: it goes on sounding', async () => {
    const page = await browser.page({ url });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#sound');
    await listen(page);
    const rate = await page.evaluate(() => Module.sound.context.sampleRate);
    await waitForHeardFigure(page, 5, 8, 0);
    await page.evaluate(async () => {
      const key = document.getElementById('sound');
      key.click();
      await Promise.resolve();  // the off reaches the player
      for (const until = performance.now() + 100; performance.now() < until;) {}  // the fade ends, its report waits
      key.click();
      await Promise.resolve();
    });
    const from = (await heard(page)).samples;
    await waitForHeard(page, from + rate);
    assert.equal(await page.evaluate(() => Module.sound.context.state), 'running', 'put to sleep with the key on');
    assert.ok((await heard(page, from + rate / 2)).loudest > 0.45, 'the key is on and the sound is not');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The same, and off again: the first off's silence, arriving after the
  // second off, is not the second's; it sleeps once that one is silent.
  test('off, on and off before the first silence arrives: it sleeps once the last off is silent', async () => {
    const page = await browser.page({ url });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#sound');
    await listen(page);
    await waitForHeardFigure(page, 5, 8, 0);
    await page.evaluate(async () => {
      const key = document.getElementById('sound');
      key.click();
      await Promise.resolve();  // the off reaches the player
      for (const until = performance.now() + 100; performance.now() < until;) {}  // the fade ends, its report waits
      key.click();
      await Promise.resolve();
      for (const until = performance.now() + 20; performance.now() < until;) {}  // it sounds again
      key.click();
      await Promise.resolve();
    });
    await asleepAndAllHeard(page);
    const end = await page.evaluate(() => {
      let last = -1;
      for (const ch of [heard.left, heard.right]) for (let i = ch.length - 1; i > last; --i) if (ch[i] !== 0) last = i;
      return { last, samples: heard.left.length };
    });
    assert.ok(end.last < end.samples - 1, `asleep before the last off was silent: sound at ${end.last} of ${end.samples}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The page's player is the program's: a sequence of states gives the
  // samples of the WAV of the same frames, at the same rate.
  test('the same samples as the WAV of the same frames', async () => {
    const page = await browser.page({ url });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    const dir = mkdtempSync(join(tmpdir(), 'lissajous-sound-'));
    const wav = join(dir, 'frames.wav');
    // From 3,2,0: three phase steps and a + 1 (two codes), frames of 20 ms.
    execFileSync(process.env.LISSAJOUS_SNAPSHOT, ['--keys', '--from', '3,2,0', '--delay', '20', '--float', '-o', wav],
      { input: Buffer.from([97, 97, 97, 0, 80]) });
    const bytes = readFileSync(wav);
    rmSync(dir, { recursive: true });
    let at = 12;
    while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
    const samples = new Float32Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + bytes.readUInt32LE(at + 4)));
    const states = [[3, 2, 0], [3, 2, 1], [3, 2, 2], [3, 2, 3], [3, 2, 3], [4, 2, 3]];
    const played = await page.evaluate((states) => {
      const [a, b, p] = states[0], player = makePlayer(playerBytes(), 48000, { a, b, p }, true), out = [];
      for (const [a, b, p] of states) {
        player.receive({ a, b, p });
        const left = new Float32Array(960), right = new Float32Array(960);
        player.render(left, right);
        for (let i = 0; i < 960; ++i) out.push(left[i], right[i]);
      }
      return out;
    }, states);
    assert.equal(played.length, samples.length);
    let worst = 0;
    for (let i = 0; i < samples.length; ++i) worst = Math.max(worst, Math.abs(played[i] - samples[i]));
    assert.ok(worst < 1e-6, `the page's player is ${worst} from the WAV's`);
    await page.close();
  });

  test('Escape ends the sound with the program', async () => {
    const page = await browser.page({ url });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.click('#sound');
    await listen(page);
    const rate = await page.evaluate(() => Module.sound.context.sampleRate);
    await waitForHeard(page, rate / 10);
    await waitForHeardFigure(page, 5, 8, 0);
    await expectFadedToSleep(page, rate, 'Escape');
    assert.ok(await page.evaluate(() => document.body.classList.contains('ended')), 'the program did not end');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('with no Web Audio the key is disabled, with no error, and the program goes on', async () => {
    const page = await browser.page({ url });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.evaluate(() => { window.AudioContext = window.webkitAudioContext = undefined; });
    await page.click('#sound');
    const key = await page.evaluate(() => {
      const k = document.getElementById('sound');
      return { pressed: k.getAttribute('aria-pressed'), disabled: k.disabled };
    });
    assert.deepEqual(key, { pressed: 'false', disabled: true });
    await tap(page, KEYS.Right);
    assert.ok(await waitForFrame(page, headlessFrame([0, 77])));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the interval is named in the picture\'s name, the status and the large text', async () => {
    const page = await browser.page({ url, hash: '#a=3&b=2&p=90' });
    const read = () => page.evaluate(() => ({
      label: document.getElementById('screen').getAttribute('aria-label'),
      status: document.querySelector('[role="status"]').textContent,
      large: document.getElementById('now').textContent,
      size: parseFloat(getComputedStyle(document.getElementById('now')).fontSize),
    }));
    await page.waitForFunction(() => document.getElementById('now').textContent !== '', { timeout: DEADLINE_MS });
    const first = await read();
    assert.equal(first.label, 'a = 3, b = 2, fi_st = 90; 3:2 kwinta');
    assert.equal(first.large, first.label);
    assert.ok(first.size >= 24, `the large text is ${first.size}px`);
    for (const [init, want] of [[KEYS.Left, 'a = 3, b = 1, fi_st = 90; 3:1 kwinta + oktawa'],
      [KEYS.Up, 'a = 2, b = 1, fi_st = 90; 2:1 oktawa'], [KEYS.Right, 'a = 2, b = 2, fi_st = 90; 1:1 pryma']]) {
      await tap(page, init);
      await page.waitForFunction((w) => document.querySelector('[role="status"]').textContent === w,
        { timeout: DEADLINE_MS }, want);
      const now = await read();
      assert.equal(now.label, want);
      assert.equal(now.large, want);
    }
    await page.close();
  });
});
