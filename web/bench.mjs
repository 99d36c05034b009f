// bench.mjs - the page's figures for make bench, as rows of its table:
// start to first frame against a minimal page of our own, the page's size,
// key event to canvas updated, key event to the new state at the sound player,
// main-thread time while waiting for a key, and the tuning's reading against
// the input's.
// usage: node web/bench.mjs NATIVE_FRAME_US WASM_FRAME_US
import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Browser, CAPTION, KEYS, char, key, tap } from './test/harness.mjs';

const [nativeUs, wasmUs] = process.argv.slice(2).map(Number);
const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
const pct = (v, p) => [...v].sort((x, y) => x - y)[Math.min(v.length - 1, Math.floor(p * v.length))];

const browser = await Browser.open();
const minimal = join(browser.dir, 'minimal.html');
writeFileSync(minimal, `<!doctype html><canvas id="c" width="640" height="480"></canvas><script>
const ctx = document.getElementById('c').getContext('2d', { alpha: false });
const img = new ImageData(640, 480);
for (let i = 3; i < img.data.length; i += 4) img.data[i] = 255;
ctx.putImageData(img, 0, 0);
window.firstFrameAt = performance.now();
</script>`);

// Start to first frame: performance.now() counts from the navigation's
// start. The page is watched from outside: the first picture put on its
// canvas is its first frame.
const FIRST_PICTURE = () => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (!window.firstPictureAt && this.canvas.id === 'screen') window.firstPictureAt = performance.now();
    return put.apply(this, args);
  };
};
const ours = [], theirs = [];
for (let i = 0; i < 15; ++i) {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(FIRST_PICTURE);
  await page.goto('file://' + browser.file, { waitUntil: 'load' });
  await page.waitForFunction(() => window.firstPictureAt > 0);
  ours.push(await page.evaluate(() => window.firstPictureAt));
  await page.goto('file://' + minimal, { waitUntil: 'load' });
  theirs.push(await page.evaluate(() => window.firstFrameAt));
  await page.close();
}

// Key event to canvas updated, over 400 keys, from the page's own
// listener for keydown to the frame a key led to; then 3 s of waiting.
const page = await browser.browser.newPage();
await page.evaluateOnNewDocument(() => {
  const Made = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Made {
    constructor(...args) { super(...args); if (args[1] === 'lissajous-figure') window.playerNode = this; }
  };
});
page.cdp = await page.createCDPSession();
await page.goto('file://' + browser.file, { waitUntil: 'load' });
await page.waitForFunction((c) => document.title === c, { timeout: 30000 }, CAPTION);
await page.evaluate(() => {
  window.latencies = [];
  let at = 0;
  window.addEventListener('keydown', () => { at = performance.now(); }, true);
  const shown = Module.onFrame;
  Module.onFrame = (afterKey) => {
    if (afterKey && at) window.latencies.push(performance.now() - at), at = 0;
    if (shown) shown(afterKey);
  };
});
for (let i = 0; i < 400; ++i) await tap(page, i % 2 ? char('a') : char('z'));
const latencies = await page.evaluate(() => window.latencies);
// Key event to the new state handed to the player, over 200
// keys at a key repeat's pace with the sound on; the player starts it at its
// next block, which plays after the context's own latency.
await page.click('#sound');
await page.focus('#screen');
const ahead = await page.evaluate(async () => {
  // The player's node, once it is made (seen from outside the page).
  while (!window.playerNode) await new Promise((r) => setTimeout(r, 10));
  window.made = [];
  let at = 0;
  window.addEventListener('keydown', () => { at = performance.now(); }, true);
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    if (at) window.made.push(performance.now() - at), at = 0;
    return post.apply(this, args);
  };
  const c = window.playerNode.context;
  return 1000 * (128 / c.sampleRate + c.baseLatency + (c.outputLatency || 0));
});
for (let i = 0; i < 200; ++i) {
  await tap(page, i % 2 ? char('a') : char('z'));
  await new Promise((r) => setTimeout(r, 33));
}
const made = await page.evaluate(() => window.made);
await page.click('#sound');
await new Promise((r) => setTimeout(r, 100));
// Main-thread task time over 3 s of waiting, on our page and on the minimal
// one that does nothing at all (what the measuring itself costs).
async function idleMs(p) {
  const cdp = p.cdp || await p.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await metric();
  await new Promise((r) => setTimeout(r, 3000));
  return (await metric() - before) * 1000;
}
const busyMs = await idleMs(page);
// A second of input read, as the page reads it four times a second: the
// input's two channels (tones at 3:2) against the tuning's one (a voice's
// tone with two harmonics) against A3, each the median of 31 runs,
// alternating.
const readings = await page.evaluate(() => {
  const rate = 48000, two = new Float32Array(2 * rate), one = new Float32Array(rate), f = 440 * 2 ** (-5 / 12);
  for (let i = 0; i < rate; ++i) {
    const w = 2 * Math.PI * i / rate;
    two[2 * i] = 0.5 * Math.sin(330 * w);
    two[2 * i + 1] = 0.5 * Math.sin(220 * w + 1);
    one[i] = 0.4 * Math.sin(f * w) + 0.2 * Math.sin(2 * f * w) + 0.1 * Math.sin(3 * f * w);
  }
  const input = [], tuning = [];
  for (let k = 0; k < 31; ++k) {
    let at = performance.now();
    Module.HEAPF32.set(two, Module._lissajous_listen_buffer(rate) >> 2);
    JSON.parse(UTF8ToString(Module._lissajous_listen(rate, rate, 1)));
    input.push(performance.now() - at);
    at = performance.now();
    Module.HEAPF32.set(one, Module._lissajous_tune_buffer(rate) >> 2);
    JSON.parse(UTF8ToString(Module._lissajous_tune(rate, rate, 220, 1)));
    tuning.push(performance.now() - at);
  }
  return { input, tuning };
});
const quiet = await browser.browser.newPage();
await quiet.goto('file://' + minimal, { waitUntil: 'load' });
const quietMs = await idleMs(quiet);
await browser.close();

const size = statSync(process.env.LISSAJOUS_PAGE).size;
// A target, marked where this run missed it.
const target = (text, met) => (met ? text : `${text} **missed**`);
const rows = [
  `| page, from opening it (file://) to the first frame | ${median(ours).toFixed(1)} ms | a minimal page filling a 640×480 canvas: ${median(theirs).toFixed(1)} ms | ${(median(ours) / median(theirs)).toFixed(2)} | |`,
  `| size of the page | ${(size / 1024).toFixed(1)} KB, one file | | | ${target('≤ 150 KB', size <= 150 * 1024)} |`,
  `| one frame after a key, wasm in Node | ${wasmUs.toFixed(1)} µs | native, same code: ${nativeUs.toFixed(1)} µs | ${(wasmUs / nativeUs).toFixed(2)} | ${target('≤ 1.5', wasmUs / nativeUs <= 1.5)} |`,
  `| key event to canvas updated, page | median ${median(latencies).toFixed(2)} ms, p99 ${pct(latencies, 0.99).toFixed(2)} ms | | | ${target('p99 < 2 ms', pct(latencies, 0.99) < 2)} |`,
  `| key event to the new state at the player, page | median ${median(made).toFixed(2)} ms, p99 ${pct(made, 0.99).toFixed(2)} ms; heard from ${ahead.toFixed(1)} ms later (the player's next block and the context's latency), fading over 10 ms | | | ${target('p99 < 50 ms to heard', pct(made, 0.99) + ahead < 50)} |`,
  `| the tuning's reading of 1 s of one microphone (48 kHz), page | ${median(readings.tuning).toFixed(2)} ms | the input's reading of 1 s of two channels: ${median(readings.input).toFixed(2)} ms | ${(median(readings.tuning) / median(readings.input)).toFixed(2)} | ${target('≤ 1', median(readings.tuning) <= median(readings.input))} |`,
  `| main-thread time while the page waits for a key, 3 s | ${busyMs.toFixed(1)} ms | the minimal page, idle: ${quietMs.toFixed(1)} ms | | ${target('0 beyond the idle page\'s', busyMs <= quietMs + 1)} |`,
];
console.log(rows.join('\n'));
