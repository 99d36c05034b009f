// The shape in words on the page: the picture's description follows the
// state, and "Opis" reads it into the status.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { axeViolations, Browser, headlessFrame, KEYS, tap, waitForFrame } from './harness.mjs';

const DEADLINE_MS = 30000;
let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

describe('the shape in words', () => {
  test('the description follows the state, and Opis says it', async () => {
    const page = await browser.page({ hash: '#a=3&b=2&p=20' });
    await page.waitForFunction(() => document.getElementById('description').textContent !== '', { timeout: DEADLINE_MS });
    const read = () => page.evaluate(() => {
      const c = document.getElementById('screen');
      return document.getElementById(c.getAttribute('aria-describedby')).textContent;
    });
    assert.equal(await read(), 'Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 2 razy, przecina się 7 razy; 3:2 kwinta.');
    await page.focus('#screen');
    await tap(page, KEYS.Left);
    await page.waitForFunction(() => location.hash === '#a=3&b=1&p=20', { timeout: DEADLINE_MS });
    assert.equal(await read(), 'Krzywa zamknięta: dotyka boków po 3 razy, góry i dołu po 1 razie, przecina się 2 razy; 3:1 kwinta + oktawa.');
    await page.click('#describe');
    assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').textContent), await read());
    // Shown where the state stands, until the state changes; in English too.
    const large = () => page.evaluate(() => document.getElementById('now').textContent);
    assert.equal(await large(), await read());
    assert.deepEqual(await axeViolations(page), [], 'axe-core with the description shown');
    await page.click('#language');
    await page.waitForFunction(() => document.documentElement.lang === 'en', { timeout: DEADLINE_MS });
    assert.equal(await large(), 'A closed curve: it touches the sides 3 times each and the top and bottom once each, and crosses itself twice; 3:1 perfect fifth + octave.');
    await tap(page, KEYS.Right);
    await page.waitForFunction(() => document.getElementById('now').textContent.startsWith('a = 3, b = 2'), { timeout: DEADLINE_MS });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
