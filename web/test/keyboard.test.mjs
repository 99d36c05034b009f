// The page from the keyboard alone, in Chromium: Tab and Shift+Tab go round
// the picture and every on-screen key that shows, in the order they show,
// each with a visible ring; a key pressed from the keyboard keeps the focus;
// the speed slider takes its own keys, and the program still gets its own
// from the picture.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, headlessFrame, key, tap, waitForFrame } from './harness.mjs';

let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

// The focused element, named as the test names it, and its ring.
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement, style = getComputedStyle(el);
  return { name: el.id || el.getAttribute('data-key') || el.tagName, ring: `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}` };
});
// What Tab should visit: the picture, then each key that shows, in the order they show (rows top to bottom).
const shownOrder = (page) => page.evaluate(() => {
  const all = [...document.querySelectorAll('#keys button, #keys input')]
    .filter((el) => !el.disabled && el.getClientRects().length && getComputedStyle(el).visibility !== 'hidden');
  const box = (el) => el.getBoundingClientRect();
  const sorted = [...all].sort((x, y) => (Math.abs(box(x).top - box(y).top) > 8 ? box(x).top - box(y).top : box(x).left - box(y).left));
  return { dom: all.map((el) => el.id || el.getAttribute('data-key')), shown: sorted.map((el) => el.id || el.getAttribute('data-key')) };
});
const shiftTab = async (page) => {
  await key(page, 'rawKeyDown', { ...KEYS.Shift, modifiers: 8 });
  await tap(page, { ...KEYS.Tab, modifiers: 8 });
  await key(page, 'keyUp', { ...KEYS.Shift, modifiers: 0 });
};

describe('the page from the keyboard', () => {
  for (const size of [{ width: 800, height: 700 }, { width: 844, height: 390, mobile: true }, { width: 390, height: 844, mobile: true }]) {
    test(`${size.width}x${size.height}: Tab and Shift+Tab go round every key in the order they show, each with a ring`, async () => {
      const page = await browser.page(size);
      assert.ok(await waitForFrame(page, headlessFrame([])));
      const { dom, shown } = await shownOrder(page);
      assert.deepEqual(dom, shown, 'the keys do not show in their order');
      await page.focus('#screen');
      const visited = [];
      for (let i = 0; i <= dom.length; ++i) {
        await tap(page, KEYS.Tab);
        const f = await focused(page);
        visited.push(f.name);
        assert.equal(f.ring, 'solid 3px rgb(255, 255, 0)', `${f.name} shows no ring`);
      }
      assert.deepEqual(visited, [...dom, 'screen']);
      const back = [];
      for (let i = 0; i <= dom.length; ++i) {
        await shiftTab(page);
        back.push((await focused(page)).name);
      }
      assert.deepEqual(back, [...dom].reverse().concat(['screen']));
      assert.ok(await waitForFrame(page, headlessFrame([])), 'Tab reached the program');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a key pressed from the keyboard keeps the focus; the slider takes its own keys; the picture sends the program its own', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    await page.focus('#motion');
    await tap(page, KEYS.Enter);
    await page.waitForFunction(() => document.getElementById('motion').getAttribute('aria-pressed') === 'true');
    assert.equal((await focused(page)).name, 'motion', 'the focus left the key pressed');
    await tap(page, KEYS.Enter);
    await page.waitForFunction(() => document.getElementById('motion').getAttribute('aria-pressed') === 'false');
    const b = await page.evaluate(() => Module._lissajous_b());
    await tap(page, KEYS.Tab);
    assert.equal((await focused(page)).name, 'speed');
    const speed = () => page.evaluate(() => [document.getElementById('speed').value, document.getElementById('speed-value').textContent]);
    for (const [k, want] of [[{ key: 'End', code: 'End', windowsVirtualKeyCode: 35 }, '120'], [KEYS.Home, '1'], [KEYS.Right, '2'], [KEYS.Up, '3'], [KEYS.Left, '2'],
      [{ key: 'PageUp', code: 'PageUp', windowsVirtualKeyCode: 33 }, null]]) {
      await tap(page, k);
      const [value, shown] = await speed();
      if (want) assert.equal(value, want, `${k.key} on the slider`);
      else assert.ok(Number(value) > 2, 'Page Up on the slider');
      assert.equal(shown, value);
    }
    assert.equal(await page.evaluate(() => Module._lissajous_b()), b, 'a key on the slider reached the program');
    // From the picture, the arrows are the program's.
    await page.focus('#screen');
    await tap(page, KEYS.Right);
    await page.waitForFunction((b) => Module._lissajous_b() === b + 1, {}, b);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
