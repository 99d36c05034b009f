// The page on phones, for screen readers and by link: the picture fits any
// screen without scrolling and stays the exact frame, axe-core finds
// nothing, the state is told and kept in the link, and the picture can be
// saved as the exact frame.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, canvasIndices, char, decodePng, equal, headlessFrame, snapshotFrame, tap, waitForFrame }
  from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');

let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

const settled = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function layout(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen'), r = c.getBoundingClientRect();
    // Every key (the speed slider's box and the language switch included),
    // with whatever a tap at its centre would reach.
    const all = [...document.querySelectorAll('#keys button:not([hidden]), #keys .speed')];
    const shown = all.filter((k) => getComputedStyle(k).display !== 'none');
    const left = all.filter((k) => !shown.includes(k)).map((k) => k.id || k.getAttribute('data-key'));
    // The slider's own box too: the touch lands on it, not on its label.
    const keys = shown.flatMap((k) => (k.classList.contains('speed') ? [k, k.querySelector('input')] : [k])).map((k) => {
      const box = k.getBoundingClientRect(), hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
      return { ...box.toJSON(), name: k.id || k.getAttribute('data-key'), unobscured: !!hit && k.contains(hit) };
    });
    const captions = shown.flatMap((k) => [...k.querySelectorAll('.what')]).map((w) => ({
      text: w.textContent, box: w.getBoundingClientRect().toJSON(), key: w.closest('button, .speed').getBoundingClientRect().toJSON(),
      size: parseFloat(getComputedStyle(w).fontSize),
    }));
    const now = document.getElementById('now');
    return {
      vw: innerWidth, vh: innerHeight, canvas: r.toJSON(), keys, left, captions, rendering: getComputedStyle(c).imageRendering,
      now: { text: now.textContent, box: now.getBoundingClientRect().toJSON(), size: parseFloat(getComputedStyle(now).fontSize) },
      scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
      zoom: visualViewport.scale,
    };
  });
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('the page on any screen', () => {
  const screens = [
    // name, viewport, where the keys go, what share of the screen the picture
    // takes at least, the least size of the state's text
    { name: 'phone, portrait', width: 390, height: 844, scale: 3, mobile: true, side: 'below', widthShare: 0.9, nowSize: 24 },
    { name: 'phone, landscape', width: 844, height: 390, scale: 3, mobile: true, side: 'beside', heightShare: 0.85, nowSize: 16 },
    // (two columns of keys beside it: no room for the speed and the language)
    { name: 'small window', width: 600, height: 420, scale: 1, mobile: false, side: 'beside', heightShare: 0.85, nowSize: 12,
      without: ['speed-label', 'language'] },
    { name: 'desktop', width: 1280, height: 800, scale: 1, mobile: false, side: 'below', widthShare: 0.45, nowSize: 24 },
  ];
  for (const s of screens) {
    test(`${s.name}: the whole picture and every key on screen, nothing scrolls`, async () => {
      const page = await browser.page(s);
      assert.ok(await waitForFrame(page, headlessFrame([])), 'the canvas holds the exact frame');
      const l = await layout(page);
      assert.equal(l.zoom, 1, 'the page is not zoomed out');
      assert.equal(l.scrolls, false, 'the page scrolls');
      const c = l.canvas;
      assert.ok(c.left >= 0 && c.top >= 0 && c.right <= l.vw + 0.5 && c.bottom <= l.vh + 0.5, `picture off screen: ${JSON.stringify(c)}`);
      assert.ok(Math.abs(c.width / c.height - 4 / 3) < 0.01, `aspect ${c.width}x${c.height}`);
      if (s.widthShare) assert.ok(c.width >= s.widthShare * l.vw, `picture ${c.width} wide of ${l.vw}`);
      if (s.heightShare) assert.ok(c.height >= s.heightShare * l.vh, `picture ${c.height} high of ${l.vh}`);
      assert.deepEqual(l.left, s.without || [], 'keys left out');
      for (const k of l.keys) {
        assert.ok(k.width >= 44 && k.height >= 44, `key ${k.name} of ${k.width}x${k.height}`);
        assert.ok(k.unobscured, `key ${k.name} is covered`);
        assert.ok(k.left >= 0 && k.top >= 0 && k.right <= l.vw && k.bottom <= l.vh, `key off screen: ${JSON.stringify(k)}`);
        assert.ok(!overlaps(k, c), 'a key covers the picture');
        assert.ok(s.side === 'below' ? k.top >= c.bottom : k.left >= c.right, `key not ${s.side} the picture`);
      }
      // What each key does stays readable on it, in small type at least.
      for (const w of l.captions) {
        assert.ok(w.size >= 8 && w.box.width > 8, `"${w.text}" is hidden: ${w.size}px, ${w.box.width} wide`);
        assert.ok(w.box.left >= w.key.left - 0.5 && w.box.right <= w.key.right + 0.5, `"${w.text}" runs off its key`);
      }
      // The state and its interval in large type, in the free space.
      const n = l.now;
      assert.equal(n.text, 'a = 5, b = 8, fi_st = 0; 8:5 seksta mała');
      assert.ok(n.size >= s.nowSize, `the state's text is ${n.size}px`);
      assert.ok(n.box.top >= 0 && n.box.bottom <= l.vh + 0.5 && n.box.right <= l.vw + 0.5, `the state's text off screen: ${JSON.stringify(n.box)}`);
      assert.ok(!overlaps(n.box, c) && !l.keys.some((k) => overlaps(k, n.box)), 'the state\'s text covers the picture or a key');
      // Shown larger than its pixels it stays pixelated, smaller it is smoothed.
      const upscaled = c.width * s.scale >= 640;
      assert.equal(l.rendering, upscaled ? 'pixelated' : 'auto');
      // The on-screen keys work there too.
      await page.tap('#keys button[data-key="ArrowUp"]');
      assert.ok(await waitForFrame(page, headlessFrame([0, 72])), 'frame after the on-screen up arrow');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// Every text the page shows wraps within the screen: the description's
// long parts as well as the state's, in both languages, on every screen.
const WIDER = () => [...document.querySelectorAll('body *')].filter((e) => {
  const box = e.getBoundingClientRect(), style = getComputedStyle(e);
  return box.width > 1 && style.visibility !== 'hidden' && !e.closest('.hidden-text') &&
    (box.left < -0.5 || box.right > innerWidth + 0.5);
}).map((e) => `${e.tagName}#${e.id} "${e.textContent.slice(0, 40)}" ${Math.round(e.getBoundingClientRect().width)} wide`);

describe('every text within the screen', () => {
  for (const s of [{ name: 'phone, portrait', width: 390, height: 844, scale: 3, mobile: true },
    { name: 'phone, landscape', width: 844, height: 390, scale: 3, mobile: true }, { name: 'desktop', width: 1280, height: 800 }]) {
    for (const lang of ['pl', 'en']) {
      test(`${s.name}, ${lang}: the description wraps, nothing is wider than the screen`, async () => {
        const page = await browser.page({ ...s, hash: `#a=8&b=5&p=0&lang=${lang}` });
        await page.waitForFunction(() => Module.bgi && document.getElementById('now').textContent !== '', { timeout: 30000 });
        await page.click('#describe');
        await page.waitForFunction((start) => document.getElementById('now').textContent.startsWith(start), { timeout: 30000 },
          lang === 'pl' ? 'Krzywa zamknięta' : 'A closed curve');
        await settled(page);
        assert.deepEqual(await page.evaluate(WIDER), []);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true, 'the page scrolls sideways');
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  }
});

describe('the page for screen readers', () => {
  for (const s of [{ name: 'desktop' }, { name: 'phone', width: 390, height: 844, scale: 3, mobile: true }]) {
    test(`${s.name}: axe-core finds no violation`, async () => {
      const page = await browser.page(s);
      assert.ok(await waitForFrame(page, headlessFrame([])));
      await page.addScriptTag({ content: readFileSync(AXE, 'utf8') });
      const result = await page.evaluate(() => axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      }));
      const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      assert.deepEqual(found, []);
      await page.close();
    });
  }

  test('the picture is named as the panel reads, and a polite status tells every key', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    const read = () => page.evaluate(() => ({
      label: document.getElementById('screen').getAttribute('aria-label'),
      role: document.getElementById('screen').getAttribute('role'),
      status: document.querySelector('[role="status"]').textContent,
      live: document.querySelector('[role="status"]').getAttribute('aria-live'),
      help: document.getElementById('help').textContent.replace(/\s+/g, ' ').trim(),
    }));
    const first = await read();
    assert.equal(first.role, 'img');
    assert.equal(first.label, 'a = 5, b = 8, fi_st = 0; 8:5 seksta mała');
    assert.equal(first.live, 'polite');
    assert.equal(first.help, 'Strzałki - zmiana a / b A / Z - zmiana fi_st ESC - koniec pokazu');
    await tap(page, KEYS.Right);
    await tap(page, char('a'));
    assert.ok(await waitForFrame(page, headlessFrame([0, 77, 97])));
    const now = await read();
    assert.equal(now.label, 'a = 5, b = 9, fi_st = 1; 9:5 septyma mała');
    assert.equal(now.status, 'a = 5, b = 9, fi_st = 1; 9:5 septyma mała');
    await page.close();
  });
});

describe('the page by link', () => {
  test('#a=3&b=2&p=90 starts there, keys keep the link, a reload keeps the state', async () => {
    const page = await browser.page({ hash: '#a=3&b=2&p=90' });
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '90'])), 'first frame');
    const entries = await page.evaluate(() => history.length);
    await tap(page, char('a'));
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '91'])));
    assert.equal(await page.evaluate(() => location.hash), '#a=3&b=2&p=91');
    assert.equal(await page.evaluate(() => history.length), entries, 'a key added a history entry');
    await page.reload({ waitUntil: 'load' });
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '91'])), 'after reload');
    // Escape, then "start again": from the link's state.
    await tap(page, KEYS.Escape);
    await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: 30000 });
    await Promise.all([page.waitForNavigation({ timeout: 30000 }), page.click('#again')]);
    assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '2', '-p', '91'])), 'started again there');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a bad fragment stops at the limits or is ignored, with no error', async () => {
    const cases = [
      ['#a=99&b=0', ['-a', '10', '-b', '1']],
      ['#a=-4&b=11&p=400', ['-a', '1', '-b', '10', '-p', '360']],
      ['#p=x', []],
      ['#a=3.5&b=2e1&p=', []],
      ['#%zz&&==&a', []],
      ['#b=2&b=3', ['-b', '2']],
    ];
    for (const [hash, args] of cases) {
      const page = await browser.page({ hash });
      assert.ok(await waitForFrame(page, snapshotFrame(args)), hash);
      assert.deepEqual(page.errors, [], hash);
      await page.close();
    }
  });
});

describe('saving the picture', () => {
  test('#save downloads the exact frame as lissajous-a<A>-b<B>-p<P>.png', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'lissajous-save-'));
    try {
      const page = await browser.page({ hash: '#a=3&b=2&p=90' });
      await page.cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
      await tap(page, char('a'));
      const want = snapshotFrame(['-a', '3', '-b', '2', '-p', '91']);
      assert.ok(await waitForFrame(page, want));
      await page.click('#save');
      const name = 'lissajous-a3-b2-p91.png';
      const end = Date.now() + 30000;
      while (!readdirSync(dir).includes(name) && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
      assert.deepEqual(readdirSync(dir), [name]);
      const saved = decodePng(readFileSync(join(dir, name)));
      assert.equal(saved.w, 640);
      assert.equal(saved.h, 480);
      assert.ok(equal(saved.px, want), 'the saved picture is not the frame');
      // The focus is on the button now; the keys still reach the program.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'save');
      await tap(page, KEYS.Right);
      assert.ok(await waitForFrame(page, snapshotFrame(['-a', '3', '-b', '3', '-p', '91'])), 'a key after saving');
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
