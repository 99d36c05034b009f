// The page in real Chromium: its frames after real key events equal the
// headless viewer's, pixel for pixel, and it behaves as a page should.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { Browser, CAPTION, DEADLINE_MS, KEYS, canvasIndices, char, equal, headlessFrame, key, tap, waitForFrame } from './harness.mjs';

let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

const press = (code) => [0, code];

// Each key, then the frame the headless viewer shows for all codes so far.
async function typeAndCompare(page, steps) {
  let sent = [];
  for (const [name, init, codes, shift] of steps) {
    sent = sent.concat(codes);
    if (shift) await key(page, 'rawKeyDown', { ...KEYS.Shift, modifiers: 8 });
    await tap(page, init);
    if (shift) await key(page, 'keyUp', KEYS.Shift);
    assert.ok(await waitForFrame(page, headlessFrame(sent)), `frame after ${name}`);
  }
  return sent;
}

describe('the page', () => {
  test('opens with the first frame, the caption as title and the canvas focused', async () => {
    const page = await browser.page();
    assert.ok(await waitForFrame(page, headlessFrame([])));
    assert.equal(await page.title(), CAPTION);
    const state = await page.evaluate(() => {
      const c = document.getElementById('screen'), r = c.getBoundingClientRect();
      return { focused: document.activeElement === c, w: c.width, h: c.height, x: r.left, y: r.top,
        cssW: r.width, cssH: r.height, rendering: getComputedStyle(c).imageRendering };
    });
    assert.deepEqual(state, { focused: true, w: 640, h: 480, x: 0, y: 0, cssW: 640, cssH: 480, rendering: 'pixelated' });
    // Focus lost, then a click on the picture: the keys reach the program again.
    await page.evaluate(() => document.getElementById('screen').blur());
    await page.mouse.click(300, 200);
    assert.ok(await page.evaluate(() => document.activeElement === document.getElementById('screen')));
    await tap(page, char('a'));
    assert.ok(await waitForFrame(page, headlessFrame([97])));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('works from a static web server too, with no error in the console', async () => {
    const html = readFileSync(browser.file);
    // Only the page is there: anything else the browser asks for is a 404.
    const server = createServer((req, res) => {
      if (req.url === '/lissajous.html') res.writeHead(200, { 'Content-Type': 'text/html' }).end(html);
      else res.writeHead(404).end();
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    try {
      const page = await browser.browser.newPage();
      const errors = [];
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(`http://127.0.0.1:${server.address().port}/lissajous.html`, { waitUntil: 'networkidle0' });
      await page.waitForFunction((c) => document.title === c, { timeout: 30000 }, CAPTION);
      await page.keyboard.press('ArrowRight');
      assert.ok(await waitForFrame(page, headlessFrame([0, 77])));
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      server.close();
    }
  });

  test('a browser that cannot unpack the program is told so, with no error in the console', async () => {
    for (const [languages, says] of [
      [['pl-PL'], 'ta przeglądarka jest za stara dla tej strony (brak DecompressionStream)'],
      [['en-GB'], 'this browser is too old for this page (it has no DecompressionStream)'],
    ]) {
      const page = await browser.page({ languages });
      await page.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction((s) => document.getElementById('status').textContent === s, { timeout: DEADLINE_MS }, says);
      assert.ok(page.errors.length === 0, page.errors.join('\n'));
      await page.close();
    }
  });

  test('real key events give the headless frames', async () => {
    const page = await browser.page();
    await typeAndCompare(page, [
      ['Up', KEYS.Up, press(72)], ['Right', KEYS.Right, press(77)], ['a', char('a'), [97]], ['a', char('a'), [97]],
      ['z', char('z'), [122]], ['Shift+A', char('A', true), [65], true], ['Shift+H', char('H', true), [72], true],
      ['Shift+K', char('K', true), [75], true], ['Shift+M', char('M', true), [77], true],
      ['Shift+P', char('P', true), [80], true], ['Down', KEYS.Down, press(80)], ['Left', KEYS.Left, press(75)],
      ['5', char('5'), [53]], ['Space', KEYS.Space, [32]], ['Enter', KEYS.Enter, [13]],
      ['F1', KEYS.F1, press(59)], ['Home', KEYS.Home, press(71)], ['KP_Home', KEYS.KP_Home, press(71)],
      ['KP_Up', KEYS.KP_Up, press(72)], ['KP_Clear', KEYS.KP_Clear, press(76)], ['h', char('h'), [104]],
      ['F11', KEYS.F11, []], ['Shift', KEYS.Shift, []], ['ł', { key: 'ł', text: 'ł', code: 'KeyL' }, [179]],
      ['€', { key: '€', text: '€', code: 'KeyE' }, [128]], ['Ж', { key: 'Ж', text: 'Ж', code: 'KeyX' }, []],
    ]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a held key repeats', async () => {
    const page = await browser.page();
    await key(page, 'keyDown', char('a'));
    for (let i = 0; i < 20; ++i) await key(page, 'keyDown', { ...char('a'), autoRepeat: true });
    await key(page, 'keyUp', char('a'));
    assert.ok(await waitForFrame(page, headlessFrame(Array(21).fill(97))));
    await page.close();
  });

  test('a burst of 300 keys is worked off exactly', async () => {
    const page = await browser.page();
    const keys = [[KEYS.Right, press(77)], [char('a'), [97]], [KEYS.Left, press(75)], [char('a'), [97]],
      [char('z'), [122]], [KEYS.Up, press(72)], [KEYS.Down, press(80)]];
    let sent = [];
    const pending = [];
    for (let i = 0; i < 300; ++i) {
      const [init, codes] = keys[(i * 5) % 7];
      sent = sent.concat(codes);
      // Not awaited one by one: the events arrive as fast as the protocol carries them.
      pending.push(key(page, init.text ? 'keyDown' : 'rawKeyDown', init), key(page, 'keyUp', { ...init, text: undefined }));
    }
    await Promise.all(pending);
    assert.ok(await waitForFrame(page, headlessFrame(sent)));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the keys the program uses do not act on the page; shortcuts stay the browser\'s', async () => {
    const page = await browser.page({ width: 400, height: 300 });  // small enough to scroll
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (e) => window.seen.push([e.key, e.defaultPrevented]));
    });
    for (const k of [KEYS.Down, KEYS.Down, KEYS.Right, KEYS.F1, KEYS.Space, KEYS.F11])
      await tap(page, k);
    await key(page, 'rawKeyDown', { key: 'r', code: 'KeyR', windowsVirtualKeyCode: 82, modifiers: 2 });
    const state = await page.evaluate(() => ({
      seen: window.seen, scroll: [window.scrollX, window.scrollY],
      focused: document.activeElement === document.getElementById('screen'),
    }));
    assert.deepEqual(state.seen, [['ArrowDown', true], ['ArrowDown', true], ['ArrowRight', true],
      ['F1', true], [' ', true], ['F11', false], ['r', false]]);
    assert.deepEqual(state.scroll, [0, 0]);
    assert.ok(state.focused, 'a key moved the focus');
    await page.close();
  });

  test('resizing a desktop window neither scales nor moves the picture', async () => {
    const page = await browser.page();
    await tap(page, KEYS.Up);
    const want = headlessFrame(press(72));
    // (Below about 660x540 the page fits the picture to the window instead.)
    for (const [width, height] of [[1600, 1200], [660, 540], [1024, 600]]) {
      await page.setViewport({ width, height });
      const r = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return [b.left, b.top, b.width, b.height];
      });
      assert.deepEqual(r, [0, 0, 640, 480], `at ${width}x${height}`);
      assert.ok(await waitForFrame(page, want));
    }
    await page.close();
  });

  test('the on-screen keys give exactly their keys\' codes, by mouse and by touch', async () => {
    const page = await browser.page();
    let sent = [];
    for (const [label, codes] of [['ArrowUp', press(72)], ['ArrowRight', press(77)], ['a', [97]], ['a', [97]],
      ['z', [122]], ['ArrowLeft', press(75)], ['ArrowDown', press(80)]]) {
      sent = sent.concat(codes);
      await page.click(`#keys button[data-key="${label}"]`);
      assert.ok(await waitForFrame(page, headlessFrame(sent)), `after the ${label} button`);
    }
    const box = await (await page.$('#keys button[data-key="a"]')).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    sent = sent.concat([97]);
    assert.ok(await waitForFrame(page, headlessFrame(sent)), 'after a tap');
    const layout = await page.evaluate(() => ({
      keysTop: document.getElementById('keys').getBoundingClientRect().top,
      focused: document.activeElement === document.getElementById('screen'),
    }));
    assert.ok(layout.keysTop >= 480, 'the keys lie over the drawing area');
    assert.ok(layout.focused, 'a button took the keyboard focus');
    await page.close();
  });

  test('Enter and Space on a focused on-screen key act as that key once; other keys still reach the program', async () => {
    const page = await browser.page();
    await page.focus('#keys button[data-key="ArrowUp"]');
    let sent = [];
    for (const [name, init, codes] of [['Enter', KEYS.Enter, press(72)], ['Space', KEYS.Space, press(72)],
      ['Right', KEYS.Right, press(77)], ['a', char('a'), [97]], ['Enter', KEYS.Enter, press(72)]]) {
      await tap(page, init);
      sent = sent.concat(codes);
      assert.ok(await waitForFrame(page, headlessFrame(sent)), `frame after ${name} on the focused key`);
    }
    // Tab moves on from a button, as on any page.
    await tap(page, KEYS.Tab);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-key')), 'ArrowDown');
    assert.ok(equal(await canvasIndices(page), headlessFrame(sent)), 'Tab on a button reached the program');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Escape draws one more frame, ends the program and offers to start it again', async () => {
    const page = await browser.page();
    await tap(page, char('a'));
    await tap(page, KEYS.Escape);
    const want = headlessFrame([97, 27]);
    assert.ok(await waitForFrame(page, want));
    await page.waitForFunction(() => getComputedStyle(document.getElementById('ended')).display !== 'none',
      { timeout: 30000 });
    await tap(page, char('a'));
    await page.click('#keys button[data-key="a"]').catch(() => {});  // hidden now
    // Once the page has shown two more frames, anything those keys drew is on
    // the canvas: it must still be Escape's frame.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.ok(equal(await canvasIndices(page), want), 'a key changed the picture after the end');
    assert.deepEqual(page.errors, []);
    await Promise.all([page.waitForNavigation({ timeout: 30000 }), page.click('#again')]);
    await page.waitForFunction((c) => document.title === c, { timeout: 30000 }, CAPTION);
    // From the state it ended in, which the link now holds.
    assert.ok(await waitForFrame(page, headlessFrame([97])), 'started again');
    await page.close();
  });
});
