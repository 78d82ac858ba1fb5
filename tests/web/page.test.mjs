// The page around the game: how it loads, hands over, reports faults and keeps a phone's conventions.
// These hold for any build of the game (the page does not depend on what the game draws).
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {Game, PHONE, SITE, serveAndLaunch, serveSite, sleep} from './support.mjs';

describe('the page', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  // Each test in a context of its own: fresh storage, no service worker or lock left by another test.
  const inContext = (body) => async () => {
    const context = await browser.createBrowserContext();
    try {
      await body(context);
    } finally {
      await context.close();
    }
  };

  it('shows the loader with its logo and a full bar, then hands over to the game', inContext(async (browser) => {
    const game = await Game.open(browser, server.url + '?trace=1&seed=1');
    const loader = await game.page.evaluate(() => ({
      logo: document.querySelector('#loader img').getAttribute('src'),
      role: document.getElementById('loader').getAttribute('role'),
    }));
    assert.ok(loader.logo.startsWith('data:image/svg+xml,'), 'the logo is inside the page: ' + loader.logo.slice(0, 40));
    assert.equal(loader.role, 'progressbar');
    await game.ready();
    const done = await game.page.evaluate(() => ({
      value: document.getElementById('loader').getAttribute('aria-valuenow'),
      fault: document.getElementById('fault').hidden,
      note: document.getElementById('note').hidden,
      args: window.Module.arguments,
    }));
    assert.equal(done.value, '100', 'the bar filled');
    assert.ok(done.fault, 'no fault shown');
    assert.ok(done.note, 'no note shown in a single tab with IndexedDB');
    assert.deepEqual(done.args, ['--seed', '1', '--trace', '-']);
    game.assertNoErrors();
    await game.page.close();
  }));

  it('passes ?dev=1 as --dev and ignores a seed that the program would refuse', inContext(async (browser) => {
    for (const seed of ['x1', '-1', '99999999999999999999', '18446744073709551616']) {
      const game = await Game.open(browser, server.url + '?seed=' + seed + '&dev=1&trace=1');
      await game.ready();
      assert.deepEqual(await game.page.evaluate(() => window.Module.arguments), ['--trace', '-', '--dev'], seed);
      game.assertNoErrors();
      await game.page.close();
    }
    const largest = await Game.open(browser, server.url + '?seed=18446744073709551615&trace=1');
    await largest.ready();
    assert.deepEqual(await largest.page.evaluate(() => window.Module.arguments), ['--seed', '18446744073709551615', '--trace', '-']);
    await largest.page.close();
  }));

  // In the browser's own profile: a separate context counts as incognito, where nothing installs.
  it('is installable: the browser finds no fault in the manifest, icons or worker', async () => {
    const game = await Game.open(browser, server.url + '?trace=1');
    await game.ready();
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await game.page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'manifest errors');
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'installability errors');
    game.assertNoErrors();
    await game.page.close();
  });

  it('keeps a phone from zooming, scrolling, selecting or opening a long-press menu', inContext(async (browser) => {
    const game = await Game.open(browser, server.url);
    const facts = await game.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const body = getComputedStyle(document.body);
      const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      canvas.dispatchEvent(menu);
      return {
        lang: document.documentElement.lang,
        viewport: document.querySelector('meta[name=viewport]').content,
        description: document.querySelector('meta[name=description]')?.content || '',
        theme: document.querySelector('meta[name=theme-color]')?.content || '',
        touchAction: getComputedStyle(canvas).touchAction,
        overscroll: getComputedStyle(document.documentElement).overscrollBehaviorY,
        position: body.position,
        userSelect: body.userSelect || body.webkitUserSelect,
        menuPrevented: menu.defaultPrevented,
        scrollable: document.scrollingElement.scrollHeight > innerHeight,
      };
    });
    assert.equal(facts.lang, 'en');
    assert.doesNotMatch(facts.viewport, /user-scalable|maximum-scale/, 'zoom is stopped by CSS, not the viewport tag');
    assert.match(facts.viewport, /viewport-fit=cover/);
    assert.ok(facts.description.length > 20, 'a meta description');
    assert.match(facts.theme, /^#[0-9a-f]{6}$/i);
    assert.equal(facts.touchAction, 'none');
    assert.equal(facts.overscroll, 'none');
    assert.equal(facts.position, 'fixed');
    assert.equal(facts.userSelect, 'none');
    assert.ok(facts.menuPrevented, 'the long-press menu is prevented');
    assert.ok(!facts.scrollable);
    game.assertNoErrors();
    await game.page.close();
  }));

  it('fills the safe area of a phone with a notch, the game drawing the canvas at min(devicePixelRatio, 2)', inContext(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 0, left: 47, right: 47, bottom: 21}});
    const game = new Game(page);
    await page.goto(server.url + '?trace=1', {waitUntil: 'load'});
    await game.ready();
    const measure = () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height, pixelsWide: canvas.width, pixelsHigh: canvas.height,
        ratio: devicePixelRatio, background: getComputedStyle(document.body).backgroundColor};
    });
    const sharp = (box) => {
      const ratio = Math.min(box.ratio, 2); // a phone's 3 looks the same as 2 at arm's length
      assert.ok(Math.abs(box.pixelsWide - box.width * ratio) <= 2, `backing store ${box.pixelsWide} wide for ${box.width} CSS px at ${ratio}`);
      assert.ok(Math.abs(box.pixelsHigh - box.height * ratio) <= 2, `backing store ${box.pixelsHigh} high for ${box.height} CSS px at ${ratio}`);
    };
    let box = await measure();
    assert.deepEqual([box.x, box.y, box.width, box.height], [47, 0, PHONE.width - 94, PHONE.height - 21]);
    assert.equal(box.background, 'rgb(20, 80, 143)', 'the deep-sea colour around the safe area');
    sharp(box);
    // Turned the other way round (a resize, the notch now on the other side): the canvas follows.
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 0, left: 40, right: 54, bottom: 21}});
    await page.setViewport({...PHONE, width: PHONE.width - 10});
    await game.frames(20);
    box = await measure();
    assert.deepEqual([box.x, box.y, box.width, box.height], [40, 0, PHONE.width - 10 - 94, PHONE.height - 21]);
    sharp(box);
    game.assertNoErrors();
    await page.close();
  }));

  for (const file of ['undertow.data', 'undertow.js']) {
    it(`shows a message and a retry button when ${file} fails to download, and starts the game on retry`, inContext(async (browser) => {
      const page = await browser.newPage();
      await page.setViewport({width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
      const game = new Game(page);
      let refuse = true;
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (refuse && request.url().endsWith('/' + file)) request.abort('internetdisconnected');
        else request.continue();
      });
      await page.goto(server.url + '?trace=1', {waitUntil: 'load'});
      await page.waitForSelector('#fault:not([hidden])', {timeout: 30000});
      const fault = await page.evaluate(() => ({
        text: document.getElementById('fault-text').textContent,
        button: !document.getElementById('fault-retry').hidden && document.getElementById('fault-retry').textContent,
        canvasShown: document.getElementById('loader').hidden,
      }));
      assert.ok(fault.text.includes('could not be loaded: ' + file), fault.text);
      assert.equal(fault.button, 'Try again');
      assert.ok(!fault.canvasShown, 'no blank game behind the message');
      refuse = false;
      await page.click('#fault-retry');
      await game.ready();
      assert.ok(await page.evaluate(() => document.getElementById('fault').hidden));
      assert.ok(!(await page.evaluate(() => window.Module.arguments)).includes('--store-read-only'),
        'the retry keeps the store lock this page holds');
      // The refused request is the browser's own network error line; the page itself logs none.
      assert.deepEqual(game.errors.filter((e) => !/Failed to load resource|ERR_INTERNET_DISCONNECTED/.test(e)), []);
      await page.close();
    }));
  }

  it('refuses files of another build instead of mixing them', inContext(async (browser) => {
    const page = await browser.newPage();
    const game = new Game(page);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.url().endsWith('/undertow.wasm')) {
        request.respond({status: 200, contentType: 'application/wasm', body: Buffer.from([0, 97, 115, 109, 1, 0, 0, 0])});
      } else request.continue();
    });
    await page.goto(server.url, {waitUntil: 'load'});
    await page.waitForSelector('#fault:not([hidden])', {timeout: 30000});
    assert.match(await page.$eval('#fault-text', (e) => e.textContent), /does not belong to this version/);
    game.assertNoErrors();
    await page.close();
  }));

  it('in a second tab, the game only reads the store and the page says progress will not be kept', inContext(async (browser) => {
    const first = await Game.open(browser, server.url + '?trace=1');
    await first.ready();
    const second = await Game.open(browser, server.url + '?trace=1');
    await second.ready();
    const facts = await Promise.all([first, second].map((g) => g.page.evaluate(() => ({
      args: window.Module.arguments,
      note: document.getElementById('note').hidden ? null : document.getElementById('note').textContent,
    }))));
    assert.ok(!facts[0].args.includes('--store-read-only'));
    assert.equal(facts[0].note, null);
    assert.ok(facts[1].args.includes('--store-read-only'));
    assert.match(facts[1].note, /open in another tab.*not be kept/);
    first.assertNoErrors();
    second.assertNoErrors();
    await second.page.close();
    await first.page.close();
  }));

  it('without IndexedDB the game plays on and the page says progress will not be kept', inContext(async (browser) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});
    });
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    const game = new Game(page);
    await page.goto(server.url + '?trace=1', {waitUntil: 'load'});
    await game.ready();
    const note = await page.evaluate(() => !document.getElementById('note').hidden && document.getElementById('note').textContent);
    assert.match(note, /Progress will not be kept/);
    game.assertNoErrors();
    await page.close();
  }));

  it('shows one clear message when the game aborts, not a frozen canvas', inContext(async (browser) => {
    const game = await Game.open(browser, server.url + '?trace=1');
    await game.ready();
    await game.page.evaluate(() => setTimeout(() => window.abort('test fault'), 0));
    await game.page.waitForSelector('#fault:not([hidden])', {timeout: 10000});
    const text = await game.page.$eval('#fault-text', (e) => e.textContent);
    assert.match(text, /stopped unexpectedly \(test fault\)/);
    assert.equal(await game.page.$eval('#fault-retry', (e) => e.textContent), 'Restart');
    // emscripten throws after reporting the abort: that one page error is the fault under test.
    assert.deepEqual(game.errors.filter((e) => !/test fault/.test(e)), []);
    await game.page.close();
  }));
});

describe('the site', () => {
  let server;
  before(async () => {
    server = await serveSite();
  });
  after(async () => server?.stop());

  it('is served with the right types, compressed twins and no caching that the worker does not decide', async () => {
    const wasm = await fetch(server.url + 'undertow.wasm', {headers: {'Accept-Encoding': 'gzip'}});
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');
    assert.equal(wasm.headers.get('cache-control'), 'no-cache');
    assert.equal(wasm.headers.get('content-encoding'), 'gzip');
    const bytes = new Uint8Array(await wasm.arrayBuffer());
    assert.deepEqual(Array.from(bytes.subarray(0, 4)), [0, 97, 115, 109], 'the wasm magic after gunzip');
    const plain = await fetch(server.url + 'undertow.wasm', {headers: {'Accept-Encoding': 'identity'}});
    assert.equal(Number(plain.headers.get('content-length')), bytes.length);
    await plain.arrayBuffer();
    for (const [file, type] of [['', 'text/html'], ['manifest.webmanifest', 'application/manifest+json'],
      ['sw.js', 'text/javascript'], ['icons/icon-192.png', 'image/png'], ['icons/undertow.svg', 'image/svg+xml']]) {
      const response = await fetch(server.url + file);
      assert.equal(response.status, 200, file);
      assert.ok(response.headers.get('content-type').startsWith(type), file + ' is ' + type);
      await response.arrayBuffer();
    }
    const outside = await fetch(server.url + '..%2F..%2Fetc%2Fpasswd');
    assert.equal(outside.status, 403);
    await outside.arrayBuffer();
  });

  it('has a manifest for installing: fullscreen, landscape, relative start, icons of every size asked', async () => {
    const manifest = JSON.parse(readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'Undertow');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    const sizes = manifest.icons.map((i) => i.sizes + ' ' + i.purpose);
    for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.includes(want), want);
    for (const icon of [...manifest.icons.map((i) => i.src), 'icons/apple-touch-icon.png']) {
      const png = readFileSync(path.join(SITE, icon));
      if (icon.endsWith('.png')) {
        const size = Number(/(\d+)\.png$/.exec(icon)?.[1] || 180);
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], icon);
      }
    }
    const worker = readFileSync(path.join(SITE, 'sw.js'), 'utf8');
    const build = JSON.parse(/const BUILD = (\{.*\}); \/\/ written by make_site/.exec(worker)[1]);
    assert.match(build.hash, /^[0-9a-f]{16}$/);
    for (const file of ['index.html', 'undertow.js', 'undertow.wasm', 'undertow.data', 'undertow-scene.pack',
      'undertow-sounds.pack', 'manifest.webmanifest', 'icons/icon-192.png']) {
      assert.match(build.files[file] || '', /^sha256-/, file + ' is in the offline copy');
    }
    assert.ok(!Object.keys(build.files).some((f) => /\.(gz|br)$|^sw\.js$/.test(f)), 'no twins and not the worker itself');
    await sleep(0);
  });
});
