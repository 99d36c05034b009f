// harness.mjs - the page in headless Chromium, as a user keeps it: the one
// file copied alone into an empty folder and opened from file://. Frames
// are read back from the canvas as colour indices and compared with the
// headless viewer's, drawn by lissajous-snapshot.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const PAGE = process.env.LISSAJOUS_PAGE;
export const SNAPSHOT = process.env.LISSAJOUS_SNAPSHOT;
export const CAPTION = 'Krzywe Lissajous z wykorzystaniem WinBGI i trevin';
export const PALETTE = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x606060, 0x5555ff, 0x55ff55, 0xc0ffff, 0xff5555, 0xff55ff, 0xffff00, 0xffffff];
export const DEADLINE_MS = 30000;  // "broken", never "slow": waits end as soon as the thing is there

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      try {
        execFileSync('test', ['-x', join(dir, name)]);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (or set CHROMIUM)');
}

// Colour indices of a PNG: 8-bit palette (the snapshot tool's), RGB or RGBA
// (a canvas's); 255 for a colour outside the palette.
export function decodePng(buf) {
  let at = 8, w = 0, h = 0, type = 0, plte = null;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), kind = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || ![2, 3, 6].includes(type) || data[12] !== 0) throw new Error('an unexpected kind of PNG');
    } else if (kind === 'PLTE') plte = data;
    else if (kind === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const bpp = type === 3 ? 1 : type === 2 ? 3 : 4, stride = w * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const bytes = new Uint8Array(stride * h);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const o = y * stride + i;
      const a = i >= bpp ? bytes[o - bpp] : 0, b = y ? bytes[o - stride] : 0, c = i >= bpp && y ? bytes[o - stride - bpp] : 0;
      let v = row[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      bytes[o] = v & 255;
    }
  }
  const index = new Map(PALETTE.map((rgb, i) => [rgb, i]));
  const px = new Uint8Array(w * h);
  for (let i = 0; i < w * h; ++i) {
    let rgb;
    if (type === 3) rgb = (plte[3 * bytes[i]] << 16) | (plte[3 * bytes[i] + 1] << 8) | plte[3 * bytes[i] + 2];
    else rgb = (bytes[bpp * i] << 16) | (bytes[bpp * i + 1] << 8) | bytes[bpp * i + 2];
    const opaque = type !== 6 || bytes[bpp * i + 3] === 255;
    const k = index.get(rgb);
    px[i] = opaque && k !== undefined ? k : 255;
  }
  return { w, h, px };
}

// The frame the snapshot tool draws for these options (-a 3 -b 2 -p 90 ...).
export function snapshotFrame(args) {
  return decodePng(execFileSync(SNAPSHOT, args, { maxBuffer: 1 << 24 })).px;
}

// The headless viewer's last frame after these key codes.
export function headlessFrame(codes) {
  const png = execFileSync(SNAPSHOT, ['--keys'], { input: Buffer.from(codes), maxBuffer: 1 << 24 });
  return decodePng(png).px;
}

export class Browser {
  // more: Chromium's flags beyond these (a fake microphone, say).
  static async open({ more = [] } = {}) {
    const b = new Browser();
    b.dir = mkdtempSync(join(tmpdir(), 'lissajous-page-'));
    b.file = join(b.dir, 'lissajous.html');
    copyFileSync(PAGE, b.file);
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root without it
    args.push(...more);
    b.browser = await puppeteer.launch({
      executablePath: chromiumPath(), headless: true, args,
      userDataDir: join(b.dir, 'profile'), protocolTimeout: DEADLINE_MS,
    });
    return b;
  }

  // A new tab with the page (and a fragment, on a screen of that size and
  // density; mobile: a phone's touch screen; url: where else it is served);
  // console errors and page errors are collected.
  // languages: the browser's (Polish unless told).
  async page({ width = 800, height = 700, hash = '', scale = 1, mobile = false, url = 'file://' + this.file,
    languages = ['pl-PL', 'pl'] } = {}) {
    const page = await this.browser.newPage();
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, 'languages', { get: () => l });
      Object.defineProperty(navigator, 'language', { get: () => l[0] });
    }, languages);
    page.errors = [];
    page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile });
    page.cdp = await page.createCDPSession();
    await page.goto(url + hash, { waitUntil: 'load', timeout: DEADLINE_MS });
    await page.waitForFunction((c) => document.title === c, { timeout: DEADLINE_MS }, CAPTION);
    return page;
  }

  async close() {
    await this.browser?.close();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// The canvas as colour indices (255 for any other colour).
export async function canvasIndices(page) {
  const b64 = await page.evaluate((palette) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const lookup = new Map(palette.map((rgb, i) => [rgb, i]));
    const out = new Uint8Array(d.length / 4);
    for (let i = 0; i < out.length; ++i) {
      const v = lookup.get((d[4 * i] << 16) | (d[4 * i + 1] << 8) | d[4 * i + 2]);
      out[i] = v === undefined ? 255 : v;
    }
    let s = '';
    for (let i = 0; i < out.length; i += 8192) s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
    return btoa(s);
  }, PALETTE);
  return new Uint8Array(Buffer.from(b64, 'base64'));
}

export function equal(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// Waits until the canvas shows the frame; false at the deadline.
export async function waitForFrame(page, want) {
  const end = Date.now() + DEADLINE_MS;
  for (;;) {
    if (equal(await canvasIndices(page), want)) return true;
    if (Date.now() > end) return false;
    await new Promise((r) => setTimeout(r, 5));
  }
}

// One real key event through the DevTools protocol.
export async function key(page, type, init) {
  await page.cdp.send('Input.dispatchKeyEvent', { type, ...init });
}

// What a keyboard sends for a key: keydown (with its text), keyup.
export async function tap(page, init) {
  const text = init.text;
  await key(page, text ? 'keyDown' : 'rawKeyDown', init);
  await key(page, 'keyUp', { ...init, text: undefined });
}

export const KEYS = {
  Up: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
  Down: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
  Left: { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  Right: { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 },
  Home: { key: 'Home', code: 'Home', windowsVirtualKeyCode: 36 },
  F1: { key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 },
  F11: { key: 'F11', code: 'F11', windowsVirtualKeyCode: 122 },
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 },
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
  Space: { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
  Shift: { key: 'Shift', code: 'ShiftLeft', windowsVirtualKeyCode: 16 },
  // The keypad with Num Lock off: its keys' names, and "Clear" in the centre.
  KP_Home: { key: 'Home', code: 'Numpad7', windowsVirtualKeyCode: 36, location: 3 },
  KP_Up: { key: 'ArrowUp', code: 'Numpad8', windowsVirtualKeyCode: 38, location: 3 },
  KP_Clear: { key: 'Clear', code: 'Numpad5', windowsVirtualKeyCode: 12, location: 3 },
};
export function char(c, shift = false) {
  const upper = c.toUpperCase();
  const code = /[a-z]/i.test(c) ? 'Key' + upper : /[0-9]/.test(c) ? 'Digit' + c : '';
  return { key: c, code, text: c, windowsVirtualKeyCode: upper.charCodeAt(0), modifiers: shift ? 8 : 0 };
}

// What axe-core finds on the page as it stands (WCAG 2.1 A and AA, and best practice).
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
export async function axeViolations(page) {
  if (!await page.evaluate(() => typeof axe !== 'undefined')) await page.addScriptTag({ content: readFileSync(AXE, 'utf8') });
  return page.evaluate(async () => (await axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
  })).violations.map((v) => v.id));
}
