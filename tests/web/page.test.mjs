// The page around the game: how it loads, hands over, reports faults and keeps a phone's conventions.
// These hold for any build of the game (the page does not depend on what the game draws).
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, PHONE, inContext, needs, serveAndLaunch, serveSite} from './support.mjs';

// A phone's screen at 1x: these tests look at the page, not at the game's pixels (each pixel drawn is
// the CPU's work here).
const LIGHT = {...PHONE, deviceScaleFactor: 1};

describe('the page', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up), {scale: 1});

  it('shows the loader with its logo and a full bar, then hands over to the game', () => inContext(browser, async (context) => {
    const game = await Game.open(context, server.url + '?trace=1&seed=1', {screen: LIGHT});
    const loader = await game.evaluate(() => ({
      logo: document.querySelector('#loader img').getAttribute('src'),
      role: document.getElementById('loader').getAttribute('role'),
    }));
    assert.ok(loader.logo.startsWith('data:image/svg+xml,'), 'the logo is inside the page: ' + loader.logo.slice(0, 40));
    assert.equal(loader.role, 'progressbar');
    await game.ready();
    const done = await game.evaluate(() => ({
      value: document.getElementById('loader').getAttribute('aria-valuenow'),
      fault: document.getElementById('fault').hidden,
      note: document.getElementById('note').hidden,
      args: window.Module.arguments,
    }));
    assert.equal(done.value, '100', 'the bar filled');
    assert.ok(done.fault, 'no fault shown');
    assert.ok(done.note, 'no note shown in a single tab with IndexedDB');
    assert.deepEqual(done.args, ['--seed', '1', '--trace', '-']);
    await game.assertNoErrors();
    await game.close();
  }));

  it('passes ?dev=1 as --dev and ignores a seed that the program would refuse', () => inContext(browser, async (context) => {
    for (const seed of ['x1', '-1', '99999999999999999999', '18446744073709551616']) {
      const game = await Game.open(context, server.url + '?seed=' + seed + '&dev=1&trace=1', {screen: LIGHT});
      await game.ready();
      assert.deepEqual(await game.evaluate(() => window.Module.arguments), ['--trace', '-', '--dev'], seed);
      await game.assertNoErrors();
      await game.close();
    }
    const largest = await Game.open(context, server.url + '?seed=18446744073709551615&trace=1', {screen: LIGHT});
    await largest.ready();
    assert.deepEqual(await largest.evaluate(() => window.Module.arguments), ['--seed', '18446744073709551615', '--trace', '-']);
    await largest.close();
  }));

  // In the browser's own profile: a separate context counts as incognito, where nothing installs.
  it('is installable: the browser finds no fault in the manifest, icons or worker', needs('installability'), async () => {
    const game = await Game.open(browser, server.url + '?trace=1', {screen: LIGHT});
    await game.ready();
    await game.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const cdp = await game.page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'manifest errors');
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'installability errors');
    await game.assertNoErrors();
    await game.close();
  });

  it('keeps a phone from zooming, scrolling, selecting or opening a long-press menu', () => inContext(browser, async (context) => {
    const game = await Game.open(context, server.url, {screen: LIGHT});
    const facts = await game.evaluate(() => {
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
    await game.assertNoErrors();
    await game.close();
  }));

  it('fills the safe area of a phone with a notch, the game drawing the canvas at min(devicePixelRatio, 2)', needs('safe-area'), () => inContext(browser, async (context) => {
    const game = await Game.open(context, null, {screen: PHONE});
    const page = game.page;
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 0, left: 47, right: 47, bottom: 21}});
    await page.goto(server.url + '?trace=1', {waitUntil: 'load'});
    await game.ready();
    const measure = () => game.evaluate(() => {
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
    await game.setScreen({...PHONE, width: PHONE.width - 10});
    await game.frames(20);
    box = await measure();
    assert.deepEqual([box.x, box.y, box.width, box.height], [40, 0, PHONE.width - 10 - 94, PHONE.height - 21]);
    sharp(box);
    await game.assertNoErrors();
    await game.close();
  }));

  // The failing network is the test's own server dropping the connection, the same in every engine.
  for (const file of ['undertow.data', 'undertow.js']) {
    it(`shows a message and a retry button when ${file} fails to download, and starts the game on retry`, async () => {
      let refuse = true;
      const failing = await serveSite(undefined, {answer: (pathname) => (refuse && pathname === '/' + file ? 'refuse' : null)});
      try {
        await inContext(browser, async (context) => {
          const game = await Game.open(context, failing.url + '?trace=1', {screen: LIGHT});
          await game.until(() => !document.getElementById('fault').hidden, {timeout: 30000, what: 'the fault shown'});
          const fault = await game.evaluate(() => ({
            text: document.getElementById('fault-text').textContent,
            button: !document.getElementById('fault-retry').hidden && document.getElementById('fault-retry').textContent,
            canvasShown: document.getElementById('loader').hidden,
          }));
          assert.ok(fault.text.includes('could not be loaded: ' + file), fault.text);
          assert.equal(fault.button, 'Try again');
          assert.ok(!fault.canvasShown, 'no blank game behind the message');
          refuse = false;
          await game.clickElement('#fault-retry');
          await game.ready();
          assert.ok(await game.evaluate(() => document.getElementById('fault').hidden));
          assert.ok(!(await game.evaluate(() => window.Module.arguments)).includes('--store-read-only'),
            'the retry keeps the store lock this page holds');
          // The refused request is the browser's own network error line; the page itself logs none.
          await game.assertNoErrors(/Failed to load resource|ERR_EMPTY_RESPONSE|network/i);
          await game.close();
        });
      } finally {
        await failing.stop();
      }
    });
  }

  it('refuses files of another build instead of mixing them', async () => {
    const other = await serveSite(undefined, {answer: (pathname) => (pathname === '/undertow.wasm'
      ? {type: 'application/wasm', body: Buffer.from([0, 97, 115, 109, 1, 0, 0, 0])} : null)});
    try {
      await inContext(browser, async (context) => {
        const game = await Game.open(context, other.url, {screen: LIGHT});
        await game.until(() => !document.getElementById('fault').hidden, {timeout: 30000, what: 'the fault shown'});
        assert.match(await game.text('#fault-text'), /does not belong to this version/);
        await game.assertNoErrors();
        await game.close();
      });
    } finally {
      await other.stop();
    }
  });

  it('in a second tab, the game only reads the store and the page says progress will not be kept', () => inContext(browser, async (context) => {
    const first = await Game.open(context, server.url + '?trace=1', {screen: LIGHT});
    await first.ready();
    const second = await Game.open(context, server.url + '?trace=1', {screen: LIGHT});
    await second.ready();
    const facts = await Promise.all([first, second].map((g) => g.evaluate(() => ({
      args: window.Module.arguments,
      note: document.getElementById('note').hidden ? null : document.getElementById('note').textContent,
    }))));
    assert.ok(!facts[0].args.includes('--store-read-only'));
    assert.equal(facts[0].note, null);
    assert.ok(facts[1].args.includes('--store-read-only'));
    assert.match(facts[1].note, /open in another tab.*not be kept/);
    await first.assertNoErrors();
    await second.assertNoErrors();
    await second.close();
    await first.close();
  }));

  it('without IndexedDB the game plays on and the page says progress will not be kept', needs('script-first'), () => inContext(browser, async (context) => {
    const game = await Game.open(context, server.url + '?trace=1', {screen: LIGHT, init: () => {
      Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});
    }});
    await game.ready();
    assert.match(await game.text('#note'), /Progress will not be kept/);
    await game.assertNoErrors();
    await game.close();
  }));

  it('shows one clear message when the game aborts, not a frozen canvas', () => inContext(browser, async (context) => {
    const game = await Game.open(context, server.url + '?trace=1', {screen: LIGHT});
    await game.ready();
    await game.evaluate(() => {
      setTimeout(() => window.abort('test fault'), 0);
    });
    await game.until(() => !document.getElementById('fault').hidden, {timeout: 10000, what: 'the fault shown'});
    assert.match(await game.text('#fault-text'), /stopped unexpectedly \(test fault\)/);
    assert.equal(await game.text('#fault-retry'), 'Restart');
    // emscripten throws after reporting the abort: that one page error is the fault under test.
    await game.assertNoErrors(/test fault/);
    await game.close();
  }));
});
