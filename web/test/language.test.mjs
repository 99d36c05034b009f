// The page in Polish and in English: chosen by the browser's language, the
// link's &lang= winning, switched at once by its key; every text from the
// one table, the picture the program's own in both; axe-core clean in both.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { Browser, KEYS, headlessFrame, tap, waitForFrame } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');
const DEADLINE_MS = 30000;
let browser;
before(async () => { browser = await Browser.open(); });
after(async () => { await browser?.close(); });

const texts = (page) => page.evaluate(() => ({
  lang: document.documentElement.lang,
  label: document.getElementById('screen').getAttribute('aria-label'),
  description: document.getElementById('description').textContent,
  sound: document.querySelector('#sound .what').textContent,
  input: document.querySelector('#input .what').textContent,
  motion: document.querySelector('#motion .what').textContent,
  film: document.querySelector('#film .what').textContent,
  describe: document.querySelector('#describe .what').textContent,
  end: document.querySelector('[data-key="Escape"] .what').textContent,
  save: document.querySelector('#save .what').textContent,
  full: document.querySelector('#full .what').textContent,
  help: document.getElementById('help').textContent.replace(/\s+/g, ' ').trim(),
  switchShows: document.querySelector('#language [aria-hidden]').textContent,
  switchName: document.getElementById('language').textContent.replace(/^(PL|EN)/, ''),
}));

const POLISH = {
  lang: 'pl', label: 'a = 5, b = 8, fi_st = 0; 8:5 seksta mała',
  description: 'Krzywa zamknięta: dotyka boków po 5 razy, góry i dołu po 8 razy, przecina się 67 razy; 8:5 seksta mała.',
  sound: 'Dźwięk', input: 'Wejście', motion: 'Ruch', film: 'Film', describe: 'Opis', end: 'koniec', save: 'zapisz',
  full: 'Pełny ekran', help: 'Strzałki - zmiana a / b A / Z - zmiana fi_st ESC - koniec pokazu', switchShows: 'EN', switchName: 'English',
};
const ENGLISH = {
  lang: 'en', label: 'a = 5, b = 8, fi_st = 0; 8:5 minor sixth',
  description: 'A closed curve: it touches the sides 5 times each and the top and bottom 8 times each, and crosses itself 67 times; 8:5 minor sixth.',
  sound: 'Sound', input: 'Input', motion: 'Motion', film: 'Video', describe: 'Describe', end: 'end', save: 'save',
  full: 'Full screen', help: 'Arrows - change a / b A / Z - change fi_st ESC - end of the show', switchShows: 'PL', switchName: 'Polski',
};

async function axeFinds(page) {
  await page.addScriptTag({ content: readFileSync(AXE, 'utf8') });
  return page.evaluate(async () => (await axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
  })).violations.map((v) => v.id));
}

async function opened(options) {
  const page = await browser.page(options);
  assert.ok(await waitForFrame(page, headlessFrame([])), 'the picture is the program\'s own in both');
  await page.waitForFunction(() => document.getElementById('description').textContent !== '', { timeout: DEADLINE_MS });
  return page;
}

describe('the page in two languages', () => {
  for (const [what, languages, want] of [['a Polish browser', ['pl-PL', 'pl'], POLISH],
    ['an English browser', ['en-US', 'en'], ENGLISH], ['a German one', ['de-DE', 'de'], ENGLISH]]) {
    test(`${what} gets the ${want.lang === 'pl' ? 'Polish' : 'English'} page`, async () => {
      const page = await opened({ languages });
      assert.deepEqual(await texts(page), want);
      assert.deepEqual(await axeFinds(page), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the switch changes every text at once, and the link keeps it; the link wins over the browser', async () => {
    const page = await opened({ languages: ['en-US'] });
    await page.click('#language');
    assert.deepEqual(await texts(page), POLISH);
    assert.match(await page.evaluate(() => location.hash), /&lang=pl$/);
    // A key: the status and the name in the page's language.
    await page.focus('#screen');
    await tap(page, KEYS.Right);
    await page.waitForFunction(() => document.querySelector('[role="status"]').textContent === 'a = 5, b = 9, fi_st = 0; 9:5 septyma mała',
      { timeout: DEADLINE_MS });
    assert.equal(await page.evaluate(() => location.hash), '#a=5&b=9&p=0&lang=pl');
    await page.click('#language');
    assert.equal(await page.evaluate(() => document.getElementById('screen').getAttribute('aria-label')),
      'a = 5, b = 9, fi_st = 0; 9:5 minor seventh');
    assert.deepEqual(await axeFinds(page), []);
    await page.close();
    // &lang=pl in the link wins over an English browser, and &lang=en over a Polish one.
    for (const [hash, languages, want] of [['#lang=pl', ['en-US'], 'pl'], ['#lang=en', ['pl-PL'], 'en']]) {
      const linked = await opened({ hash, languages });
      assert.equal(await linked.evaluate(() => document.documentElement.lang), want, hash);
      await linked.close();
    }
  });

  test('a status of the input in English', async () => {
    const page = await opened({ languages: ['en-US'] });
    await page.evaluate(() => { navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('no', 'NotAllowedError')); });
    await page.click('#input');
    await page.waitForFunction(() => document.querySelector('[role="status"]').textContent === 'no access to the microphone',
      { timeout: DEADLINE_MS });
    await page.click('#describe');
    assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').textContent), ENGLISH.description);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the video\'s statuses in English, and why there is none without MediaRecorder', async () => {
    const page = await opened({ languages: ['en-US'] });
    await page.cdp.send('Browser.setDownloadBehavior', { behavior: 'deny' });
    const said = () => page.evaluate(() => document.querySelector('[role="status"]').textContent);
    await page.click('#film');
    assert.equal(await said(), 'recording a video');
    await new Promise((r) => setTimeout(r, 1000));
    await page.click('#film');
    await page.waitForFunction(() => document.querySelector('[role="status"]').textContent === 'video saved: lissajous-a5-b8-p0.webm',
      { timeout: DEADLINE_MS });
    await page.evaluateOnNewDocument(() => { delete window.MediaRecorder; });
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('film').getAttribute('aria-disabled') === 'true', { timeout: DEADLINE_MS });
    assert.equal(await page.evaluate(() => document.getElementById('film-why').textContent),
      'this browser records no video (it has no MediaRecorder)');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
