// What every browser test stands on: the site served by tools/web/serve.mjs on a free 127.0.0.1 port
// (behind a small proxy where a test answers some requests itself), the engine UNDERTOW_ENGINE names
// (engines.mjs) on a phone's screen, the game's trace read from the page's own buffer, and the rule that
// nothing logs an error.
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer, request} from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';
import assert from 'node:assert/strict';
import {after, before} from 'node:test';
import {serveChild} from '../../tools/web/serve_child.mjs';
import {ENGINE, adopt} from './engines.mjs';

export {ENGINE};
export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(HERE, '../..');
export const SITE = path.resolve(ROOT, process.env.UNDERTOW_SITE || 'build-web/site');
export const ARTIFACTS = path.resolve(ROOT, process.env.UNDERTOW_WEB_ARTIFACTS || 'build-web/web-tests');

// A phone held sideways (CSS pixels), and the same phone upright.
export const PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};
export const UPRIGHT = {...PHONE, width: 390, height: 844, isLandscape: false};

// Where the game's buttons are, as fractions of the page's width and height (read off headless
// screenshots of the game at 844x390, where the view fills the screen): a page that grows, as in
// fullscreen, keeps its taps on the buttons.
const at = (x, y) => [x / 844, y / 390];
export const SPOT = {
  play: at(421, 215),       // start screen, the big round button
  grant: at(806, 193),      // start screen with --dev: the developer coin button
  shop: at(796, 342),       // start screen, bottom right: the shop
  leafBuy0: at(293, 149),   // leaf shop, first card's price button (Seagrass, 500)
  pause: at(804, 38),       // in a run, top right
  resume: at(421, 201),     // pause panel, the big button
  surface: at(421, 300),    // anywhere on the water: a held touch swims up
  water: at(211, 234),      // start screen, open water left of the play button: no button there
};

// For a test or step that needs abilities the engine may lack: node:test options that skip it, naming
// what is missing and why, or none.
export function needs(...abilities) {
  const missing = abilities.filter((a) => !ENGINE.has(a));
  return missing.length === 0 ? {} : {skip: `${ENGINE.name} cannot: ` + missing.map((a) => `${a} (${ENGINE.cannot[a]})`).join('; ')};
}

// A step inside a test (a subtest), run or skipped by name when the engine lacks what it needs.
export function step(t, name, abilities, body) {
  return t.test(name, needs(...abilities), body);
}

export function artifactDir(name) {
  const dir = path.join(ARTIFACTS, ENGINE.name, name);
  mkdirSync(dir, {recursive: true});
  return dir;
}

// ---- the server ------------------------------------------------------------------------------------
// The site served; with `answer`, each request's path is first shown to it, and it may refuse the
// request (a dropped connection, as a network that fails) or answer {status, type, body} itself.
// `args`: more of tools/web/serve.mjs's options; `answer`: see below.
export async function serveSite(site = SITE, {answer = null, args = []} = {}) {
  assert.ok(existsSync(path.join(site, 'index.html')), `no site at ${site} (tools/web/make_site writes one)`);
  const server = await serveChild(site, args);
  if (!answer) return server;
  const upstream = new URL(server.url);
  const proxy = createServer((incoming, outgoing) => {
    const decision = answer(new URL(incoming.url, server.url).pathname);
    if (decision === 'refuse') {
      incoming.socket.destroy();
    } else if (decision) {
      outgoing.writeHead(decision.status || 200, {'content-type': decision.type, 'cache-control': 'no-cache'});
      outgoing.end(decision.body);
    } else {
      const forward = request({host: upstream.hostname, port: upstream.port, path: incoming.url,
        method: incoming.method, headers: incoming.headers}, (answered) => {
        outgoing.writeHead(answered.statusCode, answered.headers);
        answered.pipe(outgoing);
      });
      forward.on('error', () => incoming.socket.destroy());
      incoming.pipe(forward);
    }
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${proxy.address().port}/`,
    async stop() {
      proxy.closeAllConnections?.();
      await new Promise((resolve) => proxy.close(resolve));
      await server.stop();
    },
  };
}

// ---- the browser -----------------------------------------------------------------------------------
// For one suite (call it inside describe): the site served, and a browser on a fresh profile, both up
// before the suite's tests and gone after them; `use` receives {server, browser} once they are up.
export function serveAndLaunch(use, options = {}) {
  let server;
  let profile;
  let browser;
  before(async () => {
    server = await serveSite();
    profile = newProfile();
    browser = await launch(profile, options);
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
  if (dir) rmSync(dir, {recursive: true, force: true});
}

export function launch(profile, options = {}) {
  return ENGINE.launch(profile, options);
}

// Runs `body(context)` in a context of its own (fresh storage, no worker or lock of another test).
export async function inContext(browser, body) {
  const context = await browser.newContext();
  try {
    return await body(context);
  } finally {
    await context.close();
  }
}

// In the page: what the store folder holds in IndexedDB (IDBFS's database for /undertow: named "/undertow"
// by emscripten 3.1.6, "EM_FS_/undertow" by later ones), by path, each file as text or as hex bytes.
export async function readStoreInPage(asHex) {
  const names = (await indexedDB.databases()).map((d) => d.name);
  const name = ['/undertow', 'EM_FS_/undertow'].find((n) => names.includes(n));
  if (!name) return {};
  return new Promise((resolve, reject) => {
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
        if (c.value && c.value.contents) {
          files[c.key] = asHex ? Array.from(c.value.contents, (b) => b.toString(16).padStart(2, '0')).join('')
            : new TextDecoder().decode(c.value.contents);
        }
        c.continue();
      };
      cursor.onerror = () => reject(new Error('cannot read IDBFS database'));
    };
  });
}

// The game's settings file as IndexedDB holds it, parsed; undefined while there is none.
// An init for Game.open (before the page's scripts): the browser offers no WebGL, so SDL draws with its
// software renderer.
export function refuseWebGL() {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...options) {
    return /webgl/i.test(type) ? null : get.call(this, type, ...options);
  };
}

export const SETTINGS_FILE = '/undertow/settings.json';
export async function storedSettings(game) {
  const files = await game.storeFiles();
  return files[SETTINGS_FILE] === undefined ? undefined : JSON.parse(files[SETTINGS_FILE]);
}

// Until IndexedDB's settings satisfy `wanted` (the game pushes them after each write); resolves with them.
export async function settingsWhen(game, wanted, what = 'the wanted settings', timeout = 15000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await storedSettings(game);
      if (wanted(last)) return last;
    } catch {
      // a page going away, a file being replaced
    }
    if (Date.now() > end) assert.fail(`IndexedDB never held ${what}; last: ${JSON.stringify(last)}`);
    await sleep(200);
  }
}

// ---- the game in a page ----------------------------------------------------------------------------
// The names of the game's functions in an error's WebAssembly frames ("wasm-function[1234]"), from the
// symbol map of the build whose undertow.wasm the site serves (the build folders of scripts/web).
let symbols;
function wasmSymbols() {
  if (symbols !== undefined) return symbols;
  symbols = null;
  const served = path.join(SITE, 'undertow.wasm');
  if (!existsSync(served)) return symbols;
  const wasm = readFileSync(served);
  for (const build of ['build-web/game/src', 'build-web/sanitize-game/src']) {
    const dir = path.join(ROOT, build);
    const file = path.join(dir, 'undertow.js.symbols');
    if (!existsSync(file) || !existsSync(path.join(dir, 'undertow.wasm'))) continue;
    if (!readFileSync(path.join(dir, 'undertow.wasm')).equals(wasm)) continue;
    symbols = new Map(readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => {
      const at = line.indexOf(':');
      return [line.slice(0, at), line.slice(at + 1)];
    }));
    break;
  }
  return symbols;
}

// A frame names its function by index: "wasm-function[1234]" (WebKit, Gecko) or "$func1234" (Chromium).
function nameWasmFunctions(error) {
  const frame = /wasm-function\[(\d+)\]|\$func(\d+)\b/g;
  if (!frame.test(error)) return error;
  const names = wasmSymbols();
  if (!names) return error;
  // The map escapes a name's spaces, commas and brackets as \XX.
  const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (whole, hex) => String.fromCharCode(parseInt(hex, 16)));
  return error.replace(frame, (whole, a, b) => names.has(a || b) ? `${whole}=${unescape(names.get(a || b))}` : whole);
}

// A tab of the game: its trace records (read from the page's window.undertowTrace, which ?trace=1
// fills), the tab's console and page errors, and waits on the trace. The records are the current
// document's: a reload starts them again.
export class Game {
  constructor(tab) {
    this.tab = adopt(tab); // a puppeteer Page is taken too
    this.records = [];
    this.waiters = [];
    this.document = null;
    this.gone = new Set();
    this.stopped = false;
    this.reading = this.poll();
  }

  // A new tab on `screen`; `init` (which needs 'script-first') runs in it before any of its scripts.
  static async open(browser, url, {screen = PHONE, init = null} = {}) {
    return new Game(await adopt(browser).open(url, {screen, init}));
  }

  get errors() {
    return this.tab.errors.map(nameWasmFunctions);
  }

  // The page's console.info lines, where the engine can read its console (else none).
  get infos() {
    return this.tab.infos || [];
  }

  // The engine's own page object (puppeteer's Page) for a step only that engine can take, else null.
  get page() {
    return this.tab.page;
  }

  async poll() {
    while (!this.stopped) {
      await this.read().catch(() => {}); // a page between documents answers nothing for a moment
      await new Promise((resolve) => setTimeout(resolve, 100).unref()); // keeps no finished test alive
    }
  }

  async read() {
    const sampled = await this.tab.sample(this.document === null ? 0 : this.records.length);
    if (this.stopped || this.gone.has(sampled.document)) return;
    if (sampled.document !== this.document) {
      this.records = [];
      this.document = sampled.document;
      if (sampled.lines.length > 0) await this.read();
      return;
    }
    for (const line of sampled.lines) {
      let record = null;
      try {
        record = JSON.parse(line);
      } catch {
        // not a trace line
      }
      if (record && typeof record.t === 'string') this.addRecord(record);
    }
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

  evaluate(fn, ...args) {
    return this.tab.evaluate(fn, ...args);
  }

  // Until `fn` (run in the page) returns something true; resolves with it.
  async until(fn, {timeout = 10000, what = String(fn), args = []} = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.tab.evaluate(fn, ...args).catch(() => null);
      if (value) return value;
      if (Date.now() > end) throw new Error(`not within ${timeout / 1000} s: ${what}`);
      await sleep(100);
    }
  }

  // The game's start screen is up: its menu event is in the trace and the page's loader has gone.
  async ready(options = {}) {
    await this.event('MenuManager.OnStartMenu', {timeout: 60000, ...options}).catch(async (error) => {
      const page = await this.tab.evaluate(() => ({url: location.href, shown: document.visibilityState,
        loader: document.getElementById('loader-status')?.textContent,
        fault: document.getElementById('fault')?.hidden === false ? document.getElementById('fault-text').textContent : null,
      })).catch((e) => 'unreadable: ' + e.message);
      // A sanitized build's report of what stopped the game, where the engine lets the console be read.
      const report = this.infos.filter((line) => /Sanitizer|runtime error:|^(READ|WRITE) of size/.test(line));
      await this.read().catch(() => {});
      throw new Error(error.message + '; the page: ' + JSON.stringify(page) + (report.length ? '; ' + report.join(' ') : '') +
        (this.errors.length ? '; its errors: ' + this.errors.join(' | ') : ''));
    });
    await this.until(() => document.getElementById('loader').hidden, {what: 'the loader hidden'});
    await this.frames(10);
  }

  // Waits for n animation frames of the page (the game draws one a frame).
  frames(n) {
    return this.tab.evaluate((count) => new Promise((resolve) => {
      const step = () => (count-- <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  // A spot (fractions of the page) in CSS pixels of the page as it is now.
  async at([fx, fy]) {
    const [width, height] = await this.tab.evaluate(() => [innerWidth, innerHeight]);
    return [fx * width, fy * height];
  }

  // A finger's tap where the engine has touch, else a mouse click (engines.mjs says which).
  async tap(spot) {
    await this.tab.touchAt(...(await this.at(spot)));
  }

  async click(spot) {
    await this.tab.clickAt(...(await this.at(spot)));
  }

  // A finger (or the mouse button) held down at `spot` until release().
  async press(spot) {
    await this.tab.touchDown(...(await this.at(spot)));
  }

  release() {
    return this.tab.touchUp();
  }

  // One finger more on the screen at `spot` (needs 'touch'), the others held; resolves with {lift()}.
  async finger(spot) {
    return this.tab.fingerDown(...(await this.at(spot)));
  }

  async hold(spot, ms) {
    await this.press(spot);
    await sleep(ms);
    await this.release();
  }

  // A click on the middle of the page's element `selector`.
  async clickElement(selector) {
    const [x, y] = await this.tab.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }, selector);
    await this.tab.clickAt(x, y);
  }

  text(selector) {
    return this.tab.evaluate((s) => {
      const e = document.querySelector(s);
      return e && !e.hidden ? e.textContent : null;
    }, selector);
  }

  // The page anew, or another page in this tab; the records start again with the new document.
  async reload() {
    await this.leaveFor(() => this.tab.reload());
  }

  async goto(url) {
    await this.leaveFor(() => this.tab.goto(url));
  }

  async leaveFor(load) {
    this.gone.add(this.document);
    await load();
    this.records = [];
    this.document = null;
  }

  hide() {
    return this.tab.hide();
  }

  show() {
    return this.tab.show();
  }

  setScreen(screen) {
    return this.tab.setScreen(screen);
  }

  async screenshot(dir, name) {
    const file = path.join(dir, name + '.png');
    const png = await this.tab.screenshot();
    writeFileSync(file, png);
    if (process.env.UNDERTOW_WEB_SCREENSHOTS === '1' && name.startsWith('web-') && ENGINE.name === 'chromium') {
      const docs = path.join(ROOT, 'docs/screenshots');
      mkdirSync(docs, {recursive: true});
      writeFileSync(path.join(docs, name + '.png'), png);
    }
    return file;
  }

  async picture(dir, name) {
    return decodePng(readFileSync(await this.screenshot(dir, name)));
  }

  // The state of the game's sound (emscripten's OpenAL keeps its AudioContext in the global AL).
  sound() {
    return this.tab.evaluate(() => (window.AL && AL.currentCtx ? AL.currentCtx.audioCtx.state : null));
  }

  // What the store folder holds in IndexedDB, as text by path (readStoreInPage).
  storeFiles() {
    return this.tab.evaluate(readStoreInPage, false);
  }

  // The names of the page's caches (the service worker's offline copies).
  caches() {
    return this.tab.evaluate(() => caches.keys());
  }

  // No console error or page error so far, but those `expected` matches (in an engine without a
  // readable console: none since the driver's first script after each load).
  async assertNoErrors(expected = null) {
    if (!this.stopped) await this.read().catch(() => {}); // a closed tab's errors are in already
    assert.deepEqual(this.errors.filter((e) => !expected || !expected.test(e)), [], 'the page logged errors');
  }

  // Once: a tab closed twice would close whatever the engine reuses its window for.
  async close() {
    if (this.stopped) return;
    this.stopped = true;
    await this.reading;
    await this.tab.close();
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

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
