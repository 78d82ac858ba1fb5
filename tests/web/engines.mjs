// The browser engines the tests run in, behind one small set of operations: a browser (launched on a
// profile), its separate contexts (fresh storage), and its tabs (open, run a function in the page, tap
// or click at a point, hold, screenshot, reload, hide, resize, close, read the store and the caches).
//
//   chromium  Debian's chromium, headless, driven by puppeteer-core over CDP; WebGL on SwiftShader
//   gecko     Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver BiDi; no WebGL
//             there, so the game draws with SDL's software renderer
//   webkit    WebKitGTK's MiniBrowser driven by WebKitWebDriver over classic WebDriver (plain HTTP), in
//             the X server DISPLAY names (tests/web/run starts Xvfb), GDK_SCALE the pixel ratio (the
//             phone's 3 unless the launch asks for another); WebGL on Mesa's software GL
//
// UNDERTOW_ENGINE chooses (default chromium). What an engine cannot do is in its `cannot` table, each
// with the reason; a test or step that needs it is skipped under that name (support.mjs `needs`).
import {existsSync, mkdirSync, readdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {chromiumArgs, chromiumPath, onPath} from '../../tools/web/chromium.mjs';
import {Session, startDriver} from './webdriver.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function miniBrowserPath() {
  if (process.env.WEBKIT_MINIBROWSER) return process.env.WEBKIT_MINIBROWSER;
  for (const lib of ['/usr/lib', ...readdirSync('/usr/lib').map((d) => path.join('/usr/lib', d))]) {
    const candidate = path.join(lib, 'webkit2gtk-4.1/MiniBrowser');
    if (existsSync(candidate)) return candidate;
  }
  return '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
}

// What each engine's driver cannot do here, and why (the name is what a skipped step says).
const CANNOT = {
  chromium: {
    'sound-gate': 'puppeteer\'s scripts in the page count as a user gesture, so sound may start before the first tap',
  },
  gecko: {
    'sound-gate': 'puppeteer\'s scripts in the page count as a user gesture, so sound may start before the first tap',
    'safe-area': 'no emulated safe-area insets (a CDP command)',
    installability: 'no installability check (a CDP command)',
  },
  webkit: {
    touch: 'touch actions arrive as mouse events (maxTouchPoints 0): taps are mouse clicks',
    'script-first': 'classic WebDriver runs no script before the page\'s own',
    offline: 'its driver has no offline mode',
    restart: 'MiniBrowser keeps no storage between sessions in automation mode',
    console: 'the console is not readable: errors are caught from the driver\'s first script after each load',
    'safe-area': 'no emulated safe-area insets',
    installability: 'no installability check',
  },
};

// The WebAssembly frames of an error's stack, on one line (support.mjs names their functions).
function wasmFrames(error) {
  const wasm = String((error && error.stack) || '').split('\n').filter((line) => /wasm-function|wasm:\/\//.test(line));
  return wasm.length ? ' [' + wasm.slice(0, 8).map((line) => line.trim()).join(' < ') + ']' : '';
}

// ---- puppeteer: chromium and gecko -----------------------------------------------------------------
class PuppeteerTab {
  constructor(page) {
    this.page = page;
    this.errors = [];
    this.infos = []; // the page's informational lines (the game's standard error, the page's notes)
    page.on('console', (message) => {
      if (message.type() === 'error') this.errors.push('console error: ' + message.text());
      else if (message.type() === 'info') this.infos.push(message.text());
    });
    page.on('pageerror', (error) => this.errors.push('page error: ' + (error.message || error) + wasmFrames(error)));
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async goto(url) {
    await this.page.goto(url, {waitUntil: 'load'});
  }

  async reload() {
    await this.page.reload({waitUntil: 'load'});
  }

  setScreen(screen) {
    return this.page.setViewport(screen);
  }

  async touchAt(x, y) {
    await this.page.touchscreen.tap(x, y);
  }

  async touchDown(x, y) {
    await this.page.touchscreen.touchStart(x, y);
  }

  async touchUp() {
    await this.page.touchscreen.touchEnd();
  }

  // One more finger down at (x, y), the others staying where they are; resolves with {lift()}. Over CDP each
  // touch event lists the points it is about (a touchStart every point down after it), each with an id of
  // its own; over BiDi each finger is a pointer source of its own.
  async fingerDown(x, y) {
    if (this.page.browser().protocol !== 'cdp') {
      const handle = await this.page.touchscreen.touchStart(x, y);
      return {lift: () => handle.end()};
    }
    this.cdp ??= await this.page.createCDPSession();
    this.down ??= [];
    const point = {x, y, id: (this.lastFinger = (this.lastFinger || 0) + 1)};
    this.down.push(point);
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [...this.down]});
    return {
      lift: async () => {
        this.down = this.down.filter((p) => p !== point);
        await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [point]});
      },
    };
  }

  async clickAt(x, y) {
    await this.page.mouse.click(x, y);
  }

  async screenshot() {
    return Buffer.from(await this.page.screenshot());
  }

  // Another tab in front hides this one, as on a phone.
  async hide() {
    this.cover = await this.page.browserContext().newPage();
    await this.cover.bringToFront();
  }

  async show() {
    await this.page.bringToFront();
    await this.cover?.close();
    this.cover = null;
  }

  setOffline(offline) {
    return this.page.setOfflineMode(offline);
  }

  sample(from) {
    return this.page.evaluate((n) => ({document: performance.timeOrigin, lines: (window.undertowTrace || []).slice(n)}), from);
  }

  async close() {
    await this.cover?.close().catch(() => {});
    await this.page.close();
  }
}

class PuppeteerContext {
  constructor(context, owner = null) {
    this.context = context;
    this.owner = owner;
  }

  // A new tab on `screen`; `init` (needs 'script-first') runs in it before any of its scripts.
  async open(url, {screen, init = null} = {}) {
    const page = await this.context.newPage();
    if (screen) await page.setViewport(screen);
    if (init) await page.evaluateOnNewDocument(init);
    const tab = new PuppeteerTab(page);
    if (url) await tab.goto(url);
    return tab;
  }

  async newContext() {
    return new PuppeteerContext(await this.context.browser().createBrowserContext(), this);
  }

  version() {
    return this.context.browser().version();
  }

  // For a suite still written straight on puppeteer (Chromium and Gecko only, until it is ported).
  newPage() {
    return this.context.newPage();
  }

  pages() {
    return this.context.pages();
  }

  createBrowserContext() {
    return this.context.browser().createBrowserContext();
  }

  async close() {
    if (this.owner) await this.context.close();
    else await this.context.browser().close();
  }
}

async function launchChromium(profile) {
  const args = chromiumArgs([
    // Headless chromium's screen is 800x600: in fullscreen (the page asks on the first tap) its window
    // shrinks to that while the phone's emulated viewport stays 844 wide, and touches right of x=800
    // fall outside the compositor's layer, arrive uncancelable and make SDL's preventDefault log a
    // console error. A screen that holds the phone both ways round is what a phone has.
    '--screen-info={1920x1920}',
  ]);
  // More flags for an experiment, split at spaces, e.g. UNDERTOW_CHROMIUM_FLAGS='--enable-logging=stderr'.
  args.push(...(process.env.UNDERTOW_CHROMIUM_FLAGS || '').split(' ').filter(Boolean));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true, // puppeteer 24: --headless=new
    userDataDir: profile,
    args,
    protocolTimeout: 120000,
  });
  return new PuppeteerContext(browser.defaultBrowserContext());
}

// Headless Firefox's screen is its own (MOZ_HEADLESS_WIDTH/HEIGHT, CSS pixels), a phone's unless asked:
// fullscreen then keeps the page's size, as on a phone whose page fills the screen but for the bars.
// No X server in reach: given one, Firefox takes that server's screen for its own.
async function launchGecko(profile, {screen = {width: 844, height: 390}} = {}) {
  const env = {...process.env, MOZ_HEADLESS_WIDTH: String(screen.width), MOZ_HEADLESS_HEIGHT: String(screen.height)};
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const browser = await puppeteer.launch({
    env,
    browser: 'firefox',
    executablePath: process.env.FIREFOX || onPath(['firefox-esr', 'firefox'], '/usr/bin/firefox-esr'),
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120000,
  });
  return new PuppeteerContext(browser.defaultBrowserContext());
}

// ---- WebDriver: webkit -----------------------------------------------------------------------------
// WebKitGTK 2.50.6's WebAssembly compilers (BBQ, then OMG for hot code) stop the game at load now and
// then on a loaded machine: an out-of-bounds access inside the cutting of colliders into convex pieces
// (or, OMG off, in the number parser), code that Chromium, Gecko, WebKit's own interpreter and the
// sanitized build run cleanly; about half the runs of page.test.mjs with four at once, none with the
// interpreter alone. So WebKit runs the game in its interpreter unless UNDERTOW_WEBKIT_JIT=1; run.mjs
// says so at every run.
export const WEBKIT_WASM_TIERS = process.env.UNDERTOW_WEBKIT_JIT === '1' ? {} : {JSC_useBBQJIT: '0', JSC_useOMGJIT: '0'};

// Catches the page's errors from the first script after a load (the driver cannot read its console).
function catchErrors() {
  if (window.undertowTestErrors) return;
  window.undertowTestErrors = [];
  const error = console.error.bind(console);
  console.error = (...parts) => {
    window.undertowTestErrors.push('console error: ' + parts.join(' '));
    error(...parts);
  };
  // With its stack: a fault in the game's code shows its WebAssembly frames (sample() keeps those).
  addEventListener('error', (e) => window.undertowTestErrors.push({text: 'page error: ' + e.message, stack: String((e.error && e.error.stack) || '')}));
  addEventListener('unhandledrejection', (e) => window.undertowTestErrors.push('page error: ' + ((e.reason && e.reason.message) || e.reason)));
}

const MOUSE = {type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'}};

class WebDriverTab {
  constructor(browser, handle) {
    this.browser = browser;
    this.session = browser.session;
    this.handle = handle;
    this.page = null;
    this.errors = [];
    this.screen = null;
  }

  evaluate(fn, ...args) {
    return this.session.execute(this.handle, String(fn), args);
  }

  command(method, pathname, body) {
    return this.session.run(this.handle, (raw) => raw(method, pathname, body));
  }

  async loaded() {
    await this.evaluate(catchErrors);
  }

  async goto(url) {
    await this.command('POST', '/url', {url});
    await this.loaded();
  }

  async reload() {
    await this.command('POST', '/refresh', {});
    await this.loaded();
  }

  // The window's size is the page's plus MiniBrowser's toolbar: measured, then corrected. A window is
  // at least about 450 CSS pixels wide, so an upright phone comes out wider than asked (still upright).
  async setScreen(screen) {
    this.screen = screen;
    let width = screen.width;
    let height = screen.height + 38;
    let narrowest = null;
    for (let attempt = 0; attempt < 4; ++attempt) {
      await this.command('POST', '/window/rect', {width, height});
      await sleep(150);
      const [w, h] = await this.evaluate(() => [innerWidth, innerHeight]);
      if (h === screen.height && (w === screen.width || w === narrowest)) return;
      if (w > screen.width) narrowest = w;
      width += screen.width - w;
      height += screen.height - h;
    }
  }

  async pointer(x, y, ...steps) {
    await this.command('POST', '/actions', {actions: [{...MOUSE, actions: [
      {type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport'}, ...steps]}]});
  }

  touchAt(x, y) {
    return this.clickAt(x, y);
  }

  touchDown(x, y) {
    return this.pointer(x, y, {type: 'pointerDown', button: 0});
  }

  async touchUp() {
    await this.command('POST', '/actions', {actions: [{...MOUSE, actions: [{type: 'pointerUp', button: 0}]}]});
  }

  clickAt(x, y) {
    return this.pointer(x, y, {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0});
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  // A minimised window is a hidden page (MiniBrowser opens a new tab as a window of its own).
  async hide() {
    await this.command('POST', '/window/minimize', {});
  }

  async show() {
    await this.setScreen(this.screen);
  }

  setOffline() {
    throw new Error('webkit: ' + CANNOT.webkit.offline);
  }

  async sample(from) {
    const got = await this.evaluate((n) => ({document: performance.timeOrigin, lines: (window.undertowTrace || []).slice(n),
      errors: window.undertowTestErrors ? window.undertowTestErrors.splice(0) : null}), from);
    if (got.errors === null) await this.loaded(); // a load the driver did not make (the page's own reload)
    else this.errors.push(...got.errors.map((e) => (typeof e === 'string' ? e : e.text + wasmFrames(e))));
    return got;
  }

  async close() {
    this.browser.tabs = this.browser.tabs.filter((t) => t !== this);
    if (this.browser.tabs.length === 0) {
      // The session ends with its last window: a blank one keeps the browser up.
      await this.command('POST', '/url', {url: 'about:blank'});
      this.browser.spare = this;
      return;
    }
    await this.command('DELETE', '/window', undefined);
    this.session.current = null;
  }
}

class WebDriverBrowser {
  constructor(driver, session, owner) {
    this.driver = driver;
    this.session = session;
    this.owner = owner;
    this.tabs = [];
    this.spare = null; // the session's first window, until a tab takes it
  }

  // `scale`: the pixel ratio of every page of this browser (GDK_SCALE; whole numbers only).
  static async launch(owner = null, {scale = 3} = {}) {
    const env = {...process.env, GDK_SCALE: String(scale), GDK_BACKEND: 'x11', ...WEBKIT_WASM_TIERS};
    if (!env.DISPLAY) throw new Error('webkit needs an X server: run the tests through tests/web/run (it starts Xvfb) or set DISPLAY');
    const driver = await startDriver(process.env.WEBKIT_WEBDRIVER || onPath(['WebKitWebDriver'], '/usr/bin/WebKitWebDriver'), {env});
    try {
      const session = await Session.create(driver.base, {
        'webkitgtk:browserOptions': {binary: miniBrowserPath(), args: ['--automation']},
      });
      await session.raw('POST', '/timeouts', {script: 120000, pageLoad: 120000});
      const browser = new WebDriverBrowser(driver, session, owner);
      browser.scale = scale;
      browser.spare = new WebDriverTab(browser, session.current);
      return browser;
    } catch (error) {
      await driver.stop();
      throw new Error(error.message + ' ' + driver.said());
    }
  }

  async version() {
    return `${this.session.capabilities.browserName} ${this.session.capabilities.browserVersion}`;
  }

  async open(url, {screen, init = null} = {}) {
    if (init) throw new Error('webkit: ' + CANNOT.webkit['script-first']);
    let tab = this.spare;
    this.spare = null;
    if (!tab) {
      const {handle} = await this.session.run(null, (raw) => raw('POST', '/window/new', {type: 'window'}));
      tab = new WebDriverTab(this, handle);
    }
    this.tabs.push(tab);
    await tab.setScreen(screen || tab.screen || {width: 844, height: 390});
    if (url) await tab.goto(url);
    return tab;
  }

  // Another browser: a session of its own, whose storage no other session shares.
  newContext() {
    return WebDriverBrowser.launch(this, {scale: this.scale});
  }

  async close() {
    await this.session.delete();
    await this.driver.stop();
  }
}

// ---- the engine in use -----------------------------------------------------------------------------
const LAUNCH = {
  chromium: launchChromium,
  gecko: launchGecko,
  webkit: (profile, options) => WebDriverBrowser.launch(null, options),
};

function engine(name) {
  if (!LAUNCH[name]) throw new Error(`UNDERTOW_ENGINE=${name}: not one of ${Object.keys(LAUNCH).join(', ')}`);
  return {
    name,
    cannot: CANNOT[name],
    has: (ability) => !(ability in CANNOT[name]),
    // A browser on `profile` (a folder kept between launches, where the engine keeps one); `screen`
    // (CSS pixels) where the engine lets the test choose it (Gecko: a page in fullscreen grows to it;
    // Chromium's emulated page never grows, WebKit's screen is the X server's); `scale`, the pixel
    // ratio of all its pages where the engine has one for the whole browser (WebKit; elsewhere each
    // tab's screen says).
    async launch(profile, options = {}) {
      const browser = await LAUNCH[name](profile, options);
      // For tests/web/run's summary: which version ran.
      if (process.env.UNDERTOW_WEB_VERSIONS) {
        mkdirSync(process.env.UNDERTOW_WEB_VERSIONS, {recursive: true});
        writeFileSync(path.join(process.env.UNDERTOW_WEB_VERSIONS, name), await browser.version());
      }
      return browser;
    },
  };
}

// A puppeteer Page, Browser or BrowserContext that a suite made itself, as this layer's tab or context.
export function adopt(thing) {
  if (thing && typeof thing.evaluateOnNewDocument === 'function') return new PuppeteerTab(thing);
  if (thing && typeof thing.open !== 'function' && typeof thing.newPage === 'function') return new PuppeteerContext(thing, thing);
  return thing;
}

export const ENGINE = engine(process.env.UNDERTOW_ENGINE || 'chromium');
export const ENGINE_NAMES = Object.keys(LAUNCH);
