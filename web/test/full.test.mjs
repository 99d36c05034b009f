// The page full screen, in Chromium, as on a projector: the picture in exact
// whole blocks as large as fit, centred on black; the keys at hand while the
// pointer moves; Escape leaves full screen before it reaches the program.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, canvasIndices, decodePng, equal, headlessFrame, tap, waitForFrame } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');
const DEADLINE_MS = 30000;

let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

async function goFull(page) {
  await page.click('#full');
  await page.waitForFunction(() => document.body.classList.contains('full') && !!document.fullscreenElement,
    { timeout: DEADLINE_MS });
}

// The screen as colour indices, once the keys have hidden themselves.
async function screenWhenStill(page) {
  await page.waitForFunction(() => getComputedStyle(document.getElementById('keys')).visibility === 'hidden',
    { timeout: DEADLINE_MS });
  return decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
}

// How the screen differs from the frame as n x n blocks at (left, top) on
// black: the first pixel that does, or null.
function offBlocks(shot, frame, n, left, top) {
  for (let y = 0; y < shot.h; ++y) {
    for (let x = 0; x < shot.w; ++x) {
      const u = x - left, v = y - top;
      const inside = u >= 0 && v >= 0 && u < 640 * n && v < 480 * n;
      const want = inside ? frame[Math.floor(v / n) * 640 + Math.floor(u / n)] : 0;
      if (shot.px[y * shot.w + x] !== want) return { x, y, got: shot.px[y * shot.w + x], want };
    }
  }
  return null;
}

describe('the page full screen', () => {
  // The screen in CSS pixels and device pixels to each.
  for (const s of [{ width: 1920, height: 1080, scale: 1, n: 2 }, { width: 3840, height: 2160, scale: 1, n: 4 },
    { width: 1920, height: 1080, scale: 2, n: 4 }]) {
    test(`${s.width}x${s.height} at ${s.scale}x: the picture in exact ${s.n}x${s.n} blocks, centred on black`, async () => {
      const page = await browser.page({ width: s.width, height: s.height, scale: s.scale });
      assert.ok(await waitForFrame(page, headlessFrame([])));
      await goFull(page);
      const shot = await screenWhenStill(page);
      assert.equal(shot.w, s.width * s.scale);
      const left = (shot.w - 640 * s.n) / 2, top = (shot.h - 480 * s.n) / 2;
      assert.equal(offBlocks(shot, headlessFrame([]), s.n, left, top), null);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering), 'pixelated');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('keys in full screen, the on-screen keys while the pointer moves, Escape leaves it first', async () => {
    const page = await browser.page({ width: 1920, height: 1080 });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    const desktop = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
    await goFull(page);
    await tap(page, KEYS.Right);
    assert.ok(await waitForFrame(page, headlessFrame([0, 77])), 'the keyboard in full screen');
    // Still: the keys hide; the pointer moves: they show, and work.
    await screenWhenStill(page);
    await page.mouse.move(900, 500);
    await page.mouse.move(1000, 520);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('keys')).visibility === 'visible',
      { timeout: DEADLINE_MS });
    await page.click('#keys button[data-key="a"]');
    assert.ok(await waitForFrame(page, headlessFrame([0, 77, 97])), 'an on-screen key in full screen');
    const keys = await page.evaluate(() => document.getElementById('keys').getBoundingClientRect().toJSON());
    assert.ok(keys.left >= 1600 && keys.right <= 1920, `the keys cover the picture: ${JSON.stringify(keys)}`);
    // Every key, the input, the speed, the video and the language too: on
    // screen, unobscured, at least 44x44.
    const each = await page.evaluate(() => [...document.querySelectorAll('#keys button:not([hidden]), #keys .speed input')].map((k) => {
      const box = k.getBoundingClientRect(), hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
      return { name: k.id || k.getAttribute('data-key'), w: box.width, h: box.height, top: box.top, bottom: box.bottom,
        shown: !!hit && k.contains(hit) };
    }));
    assert.equal(each.length, 17);
    for (const k of each) {
      assert.ok(k.shown && k.w >= 44 && k.h >= 44 && k.top >= 0 && k.bottom <= 1080, `key in full screen: ${JSON.stringify(k)}`);
    }

    // axe-core finds nothing in full screen either.
    await page.addScriptTag({ content: readFileSync(AXE, 'utf8') });
    const found = await page.evaluate(async () => (await axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    })).violations.map((v) => v.id));
    assert.deepEqual(found, []);

    // Escape leaves full screen, and the layout is as it was; the program
    // goes on, and the next Escape is its own.
    await page.focus('#screen');
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => !document.fullscreenElement && !document.body.classList.contains('full'),
      { timeout: DEADLINE_MS });
    const back = await page.evaluate(() => ({
      rect: document.getElementById('screen').getBoundingClientRect().toJSON(),
      ended: document.body.classList.contains('ended'),
      keys: getComputedStyle(document.getElementById('keys')).visibility,
    }));
    assert.deepEqual(back.rect, desktop);
    assert.equal(back.ended, false, 'Escape in full screen reached the program');
    assert.equal(back.keys, 'visible');
    assert.ok(equal(await canvasIndices(page), headlessFrame([0, 77, 97])));
    // The key toggles; the on-screen Esc leaves full screen first, as the
    // keyboard's does.
    await goFull(page);
    await page.click('#full');
    await page.waitForFunction(() => !document.fullscreenElement && !document.body.classList.contains('full'),
      { timeout: DEADLINE_MS });
    await goFull(page);
    await page.click('#keys button[data-key="Escape"]');
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: DEADLINE_MS });
    assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false, 'the on-screen Esc ended the program');
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: DEADLINE_MS });
    assert.ok(await waitForFrame(page, headlessFrame([0, 77, 97, 27])));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a phone upright: as wide as the screen, not smaller than the page shows it, the keys below', async () => {
    const page = await browser.page({ width: 390, height: 844, scale: 3, mobile: true });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await goFull(page);
    const r = await page.evaluate(() => ({
      rect: document.getElementById('screen').getBoundingClientRect().toJSON(),
      keys: [...document.querySelectorAll('#keys button:not([hidden])')].filter((k) => getComputedStyle(k).display !== 'none')
        .map((k) => k.getBoundingClientRect().toJSON()),
    }));
    // 3 device pixels a CSS pixel: only 1x of device pixels would fit, a
    // third of the screen; the largest fit is its whole width.
    assert.ok(Math.abs(r.rect.width - 390) < 0.5 && Math.abs(r.rect.height - 292.5) < 0.5, JSON.stringify(r.rect));
    for (const k of r.keys) {
      assert.ok(k.top >= r.rect.bottom && k.bottom <= 844 && k.left >= 0 && k.right <= 390, `a key at ${JSON.stringify(k)}`);
    }
    await page.close();
  });

  test('a screen smaller than the picture: the largest fit, smoothed', async () => {
    const page = await browser.page({ width: 600, height: 400 });
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await goFull(page);
    const r = await page.evaluate(() => ({
      rect: document.getElementById('screen').getBoundingClientRect().toJSON(),
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    }));
    assert.equal(r.rendering, 'auto');
    assert.ok(Math.abs(r.rect.height - 400) <= 1 && Math.abs(r.rect.width - 533) <= 1, JSON.stringify(r.rect));
    assert.ok(Math.abs(r.rect.left - (600 - r.rect.width) / 2) <= 1 && r.rect.top >= 0, JSON.stringify(r.rect));
    await page.close();
  });
});
