// What every browser test stands on: the site served by tools/web/serve.mjs on a free 127.0.0.1 port,
// Debian's chromium (CHROMIUM or on PATH) driven by puppeteer-core, a phone's screen, the game's trace
// read from the console, and the rule that nothing logs an error.
import {existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, copyFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';
import assert from 'node:assert/strict';
import {after, before} from 'node:test';
import puppeteer from 'puppeteer-core';
import {serveChild} from '../../tools/web/serve_child.mjs';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(HERE, '../..');
export const SITE = path.resolve(ROOT, process.env.UNDERTOW_SITE || 'build-web/site');
export const ARTIFACTS = path.resolve(ROOT, process.env.UNDERTOW_WEB_ARTIFACTS || 'build-web/web-tests');

// A phone held sideways (CSS pixels), and the same phone upright.
export const PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};
export const UPRIGHT = {...PHONE, width: 390, height: 844, isLandscape: false};

// Where the game's buttons are on the 844x390 phone (CSS pixels; read off headless screenshots of the
// game at that size, where the view fills the screen).
export const SPOT = {
  play: [421, 215],       // start screen, the big round button
  grant: [806, 193],      // start screen with --dev: the developer coin button
  shop: [796, 342],       // start screen, bottom right: the shop
  leafBuy0: [293, 149],   // leaf shop, first card's price button (Seagrass, 500)
  pause: [804, 38],       // in a run, top right
  resume: [421, 201],     // pause panel, the big button
  surface: [421, 300],    // anywhere on the water: a held touch swims up
};

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  return '/usr/bin/chromium';
}

export function artifactDir(name) {
  const dir = path.join(ARTIFACTS, name);
  mkdirSync(dir, {recursive: true});
  return dir;
}

// ---- the server ------------------------------------------------------------------------------------
export async function serveSite(site = SITE, extraArguments = []) {
  assert.ok(existsSync(path.join(site, 'index.html')), `no site at ${site} (tools/web/make_site writes one)`);
  return serveChild(site, extraArguments);
}

// ---- the browser -----------------------------------------------------------------------------------
// For one suite (call it inside describe): the site served, and a browser on a fresh profile, both up
// before the suite's tests and gone after them; `use` receives {server, browser} once they are up.
export function serveAndLaunch(use) {
  let server;
  let profile;
  let browser;
  before(async () => {
    server = await serveSite();
    profile = newProfile();
    browser = await launch(profile);
    use({server, browser});
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    dropProfile(profile);
  });
}

export function newProfile() {
  return mkdtempSync(path.join(tmpdir(), 'undertow-profile-'));
}

export function dropProfile(dir) {
  rmSync(dir, {recursive: true, force: true});
}

export async function launch(userDataDir) {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    // Headless chromium's screen is 800x600: in fullscreen (the page asks on the first tap) its window
    // shrinks to that while the phone's emulated viewport stays 844 wide, and touches right of x=800
    // fall outside the compositor's layer, arrive uncancelable and make SDL's preventDefault log a
    // console error. A screen that holds the phone both ways round is what a phone has.
    '--screen-info={1920x1920}',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // More flags for an experiment, split at spaces, e.g. UNDERTOW_CHROMIUM_FLAGS='--enable-logging=stderr'.
  args.push(...(process.env.UNDERTOW_CHROMIUM_FLAGS || '').split(' ').filter(Boolean));
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true, // puppeteer 24: --headless=new
    userDataDir,
    args,
    protocolTimeout: 120000,
  });
}

// ---- the game in a page ----------------------------------------------------------------------------
// A page of the game: trace records (console.log lines that parse as JSON objects), every console error
// and page error, and waits on the trace.
export class Game {
  constructor(page) {
    this.page = page;
    this.records = [];
    this.errors = [];
    this.infos = [];
    this.waiters = [];
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'error') this.errors.push('console error: ' + text);
      else if (message.type() === 'log' && text.startsWith('{')) {
        let record = null;
        try {
          record = JSON.parse(text);
        } catch {
          // not a trace line
        }
        if (record && typeof record.t === 'string') this.addRecord(record);
      } else if (message.type() === 'info') this.infos.push(text);
    });
    page.on('pageerror', (error) => this.errors.push('page error: ' + (error.message || error)));
  }

  // A new page on `screen`; `init` runs in it before any of its scripts (evaluateOnNewDocument).
  static async open(browser, url, {screen = PHONE, init = null} = {}) {
    const page = await browser.newPage();
    await page.setViewport(screen);
    if (init) await page.evaluateOnNewDocument(init);
    const game = new Game(page);
    await page.goto(url, {waitUntil: 'load'});
    return game;
  }

  addRecord(record) {
    this.records.push(record);
    this.waiters = this.waiters.filter((w) => {
      if (!w.match(record)) return true;
      w.resolve(record);
      return false;
    });
  }

  // The first record from index `from` on that matches; waits up to `timeout` ms.
  waitFor(match, {timeout = 30000, from = 0, what = 'a trace record'} = {}) {
    const found = this.records.slice(from).find(match);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const waiter = {match, resolve};
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no ${what} within ${timeout / 1000} s; last records: ` +
          this.records.slice(-8).map((r) => JSON.stringify(r)).join(' | ')));
      }, timeout);
      waiter.resolve = (r) => {
        clearTimeout(timer);
        resolve(r);
      };
      this.waiters.push(waiter);
    });
  }

  event(name, options = {}) {
    return this.waitFor((r) => r.t === 'event' && r.name === name, {what: `event ${name}`, ...options});
  }

  panel(name, active = true, options = {}) {
    return this.waitFor((r) => r.t === 'panel' && r.name === name && r.active === active,
      {what: `panel ${name} active=${active}`, ...options});
  }

  has(match, from = 0) {
    return this.records.slice(from).some(match);
  }

  // The game's start screen is up: its menu event is in the trace and the page's loader has gone.
  async ready(options = {}) {
    await this.event('MenuManager.OnStartMenu', {timeout: 60000, ...options});
    await this.page.waitForFunction(() => document.getElementById('loader').hidden, {timeout: 10000});
    await this.frames(10);
  }

  // Waits for n animation frames of the page (the game draws one a frame).
  frames(n) {
    return this.page.evaluate((count) => new Promise((resolve) => {
      const step = () => (count-- <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async tap([x, y]) {
    await this.page.touchscreen.tap(x, y);
  }

  async hold([x, y], ms) {
    await this.page.touchscreen.touchStart(x, y);
    await new Promise((resolve) => setTimeout(resolve, ms));
    await this.page.touchscreen.touchEnd();
  }

  async screenshot(dir, name) {
    const file = path.join(dir, name + '.png');
    await this.page.screenshot({path: file});
    if (process.env.UNDERTOW_WEB_SCREENSHOTS === '1' && name.startsWith('web-')) {
      const docs = path.join(ROOT, 'docs/screenshots');
      mkdirSync(docs, {recursive: true});
      copyFileSync(file, path.join(docs, name + '.png'));
    }
    return file;
  }

  // What the store folder holds in IndexedDB (IDBFS's database for /undertow: named "/undertow" by
  // emscripten 3.1.6, "EM_FS_/undertow" by later ones), as text by path.
  storeFiles() {
    return this.page.evaluate(async () => {
      const names = (await indexedDB.databases()).map((d) => d.name);
      const name = ['/undertow', 'EM_FS_/undertow'].find((n) => names.includes(n));
      return name ? {name} : null;
    }).then((found) => (found === null ? {} : this.page.evaluate((name) => new Promise((resolve, reject) => {
      const open = indexedDB.open(name);
      open.onerror = () => reject(new Error('cannot open IDBFS database'));
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) {
          db.close();
          resolve({});
          return;
        }
        const files = {};
        const cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) {
            db.close();
            resolve(files);
            return;
          }
          if (c.value && c.value.contents) files[c.key] = new TextDecoder().decode(c.value.contents);
          c.continue();
        };
        cursor.onerror = () => reject(new Error('cannot read IDBFS database'));
      };
    }), found.name)));
  }

  assertNoErrors() {
    assert.deepEqual(this.errors, [], 'the page logged errors');
  }
}

// ---- pictures --------------------------------------------------------------------------------------
// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what Chromium's screenshots are).
export function decodePng(buffer) {
  assert.equal(buffer.toString('latin1', 1, 4), 'PNG', 'not a PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8];
      const colour = data[9];
      assert.equal(depth, 8, 'PNG depth');
      assert.equal(data[12], 0, 'interlaced PNG');
      channels = {2: 3, 6: 4}[colour];
      assert.ok(channels, 'PNG colour type ' + colour);
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      pixels[o] = line[x * channels];
      pixels[o + 1] = line[x * channels + 1];
      pixels[o + 2] = line[x * channels + 2];
      pixels[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return {width, height, pixels};
}

export function pixel(image, x, y) {
  const o = (Math.round(y) * image.width + Math.round(x)) * 4;
  return [image.pixels[o], image.pixels[o + 1], image.pixels[o + 2]];
}

// How many distinct colours (at 4 bits a channel) and the share of the commonest one.
export function colourSpread(image) {
  const counts = new Map();
  for (let o = 0; o < image.pixels.length; o += 4 * 7) {
    const key = (image.pixels[o] >> 4) << 8 | (image.pixels[o + 1] >> 4) << 4 | image.pixels[o + 2] >> 4;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const total = Math.ceil(image.pixels.length / (4 * 7));
  return {colours: counts.size, commonest: Math.max(...counts.values()) / total};
}

// The bounding box of pixels that pass `test` inside a box (image pixels).
export function boundingBox(image, [x0, y0, x1, y1], test) {
  let box = null;
  for (let y = Math.max(0, y0); y < Math.min(image.height, y1); ++y) {
    for (let x = Math.max(0, x0); x < Math.min(image.width, x1); ++x) {
      if (!test(pixel(image, x, y))) continue;
      if (!box) box = {left: x, top: y, right: x, bottom: y};
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return box;
}

export function writeJson(file, value) {
  writeFileSync(file, JSON.stringify(value, null, 2) + '\n');
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
