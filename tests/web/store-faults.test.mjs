// The store and the offline copy against what players and pages do to them: two tabs closed or hidden in
// either order, a waiting tab taking over, every bad store file of the desktop's table, a damaged file in
// the worker's cache, a file damaged on the host, storage that is full.
import {afterEach, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {adopt} from './engines.mjs';
import {Game, ROOT, SETTINGS_FILE as SETTINGS, SITE, SPOT, readStoreInPage, serveAndLaunch, serveSite, settingsWhen, sleep,
  storedSettings} from './support.mjs';

const URL_ARGS = '?trace=1&seed=1&dev=1';
const BAD_STORES = JSON.parse(readFileSync(path.join(ROOT, 'tests/fixtures/store/bad-stores.json'), 'utf8')).cases;

function caseBytes(c) {
  const parts = c.parts.map((p) => (p.hex !== undefined ? Buffer.from(p.hex, 'hex') : Buffer.from(p.text.repeat(p.times || 1), 'utf8')));
  return Buffer.concat(parts);
}

// The store folder as IndexedDB holds it: each file's bytes (hex) by path.
const storeBytes = (game) => game.evaluate(readStoreInPage, true);

const text = (hex) => Buffer.from(hex, 'hex').toString('utf8');

// Puts a file into the store's IndexedDB as IDBFS keeps one (run in a page of the site).
function putStoreFile(file, hex) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/undertow', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    open.onerror = () => reject(new Error('cannot open IDBFS database'));
    open.onsuccess = () => {
      const db = open.result;
      const bytes = new Uint8Array(hex.length / 2);
      for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
      const tx = db.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206, contents: bytes}, file);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = () => reject(new Error('cannot write IDBFS database'));
    };
  });
}

// Run in a page of the site.
function clearStore() {
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase('/undertow');
    request.onsuccess = request.onerror = request.onblocked = () => resolve();
  });
}

// The game's page keeps IndexedDB open: its tab leaves it for a blank page, the store is changed from a
// tab of its own on a picture of the site (a page that runs nothing; what that page logs is not the game's),
// then the game is opened again. The game is left once it has started: a page left while it loads has its
// worker's fetches cut off, which Gecko logs on the page as errors of its own.
async function restartWith(browser, game, url, change) {
  await game.ready();
  await game.goto('about:blank');
  const helper = await adopt(browser).open(new URL('icons/icon-192.png', url).href);
  try {
    await change(helper);
  } finally {
    await helper.close();
  }
  await game.goto(url);
}

const note = async (game) => (await game.text('#note')) ?? '';

async function grant(game, atLeast) {
  const from = game.records.length;
  await game.tap(SPOT.grant);
  return game.waitFor((r) => r.t === 'store' && r.key === 'CoinsTotal' && r.value >= atLeast,
    {from, timeout: 5000, what: `the coin grant (CoinsTotal >= ${atLeast})`});
}

// The tabs a test opened close after it, passed or not: an open page would hold the store's lock.
const opened = [];
async function open(browser, url) {
  const game = await Game.open(browser, url);
  opened.push(game);
  return game;
}
async function closeOpened() {
  for (const game of opened.splice(0)) await game.close().catch(() => {});
}

// A tab that owns the store with 1000 coins saved, and a second tab that only reads it.
async function twoTabs(server, browser) {
  const first = await open(browser, server.url + URL_ARGS);
  await restartWith(browser, first, server.url + URL_ARGS, (page) => page.evaluate(clearStore));
  await first.ready();
  await grant(first, 1000);
  await settingsWhen(first, (s) => s?.CoinsTotal === 1000, 'the first tab\'s 1000 coins');
  const second = await open(browser, server.url + URL_ARGS);
  await second.ready();
  assert.match(await note(second), /open in another tab/);
  return {first, second};
}

// Each order in a browser of its own: in WebKit, after a test that closed a hidden window, the next test's
// tabs now and then lost the driver's session or hung in their first script.
describe('two tabs on one store: the reading tab goes first', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));
  afterEach(closeOpened);

  it('loses nothing when the reading tab is hidden, then closed, while the owner plays on', async () => {
    const {first, second} = await twoTabs(server, browser);
    await grant(second, 2000); // in the second tab's memory only
    await second.hide();
    await second.until(() => document.visibilityState === 'hidden', {what: 'the second tab hidden'});
    await sleep(500);
    await second.close();
    await first.show();
    await grant(first, 2000);
    const settings = await settingsWhen(first, (s) => s?.CoinsTotal === 2000, 'the owner\'s 2000 coins');
    assert.equal(settings.CoinsTotal, 2000);
    await sleep(1000);
    assert.equal((await storedSettings(first)).CoinsTotal, 2000, 'nothing wrote over it');
    await first.assertNoErrors();
    await second.assertNoErrors();
  });
});

describe('two tabs on one store: the owner goes first', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));
  afterEach(closeOpened);

  it('loses nothing when the owner closes first: the waiting tab takes over, reads afresh, then keeps its progress', async () => {
    const {first, second} = await twoTabs(server, browser);
    await first.show();
    await grant(first, 2000);
    await settingsWhen(first, (s) => s?.CoinsTotal === 2000, 'the owner\'s 2000 coins');
    await second.show();
    const waiting = second.document;
    await first.close();
    // The second tab reloads itself with the lock, and its game reads the first tab's 2000 coins.
    await second.until(() => window.Module && window.Module.undertowStoreWriter === true,
      {timeout: 30000, what: 'the waiting tab reloaded as the store\'s writer'});
    for (const end = Date.now() + 5000; second.document === waiting || second.document === null;) {
      if (Date.now() > end) assert.fail('the records never came from the reloaded page');
      await sleep(100);
    }
    await second.ready({timeout: 30000});
    assert.match(await note(second), /now kept/);
    const start = second.records.find((r) => r.t === 'coins' || (r.t === 'store' && r.key === 'CoinsTotal'));
    assert.ok(!start || start.value === undefined || start.value >= 2000, JSON.stringify(start));
    // It wrote nothing stale, and it is the store's writer now.
    assert.equal((await storedSettings(second)).CoinsTotal, 2000);
    assert.deepEqual(await second.evaluate(() => [window.Module.undertowStoreWriter,
      window.Module.arguments.includes('--store-read-only')]), [true, false]);
    await second.assertNoErrors();
  });
});

describe('bad store files in the browser', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));
  afterEach(closeOpened);

  it('runs the desktop\'s table: each bad file kept aside or written back, the game from defaults, the page saying so', async () => {
    const game = await open(browser, server.url + URL_ARGS);
    await game.ready();
    for (const c of BAD_STORES) {
      const bytes = caseBytes(c).toString('hex');
      await restartWith(browser, game, server.url + URL_ARGS, async (page) => {
        await page.evaluate(clearStore);
        await page.evaluate(putStoreFile, SETTINGS, bytes);
      });
      await game.ready().catch((error) => assert.fail(`${c.what}: the game did not start (${error.message}); page: ` +
        JSON.stringify(game.errors)));
      assert.deepEqual(game.errors, [], `${c.what}: the page logged errors`);
      const files = await storeBytes(game);
      const aside = () => Object.keys(files).filter((f) => f.startsWith(SETTINGS + '.bad-'));
      if (c.then === 'moved') {
        assert.match(await note(game), new RegExp(c.reason.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')), c.what);
        assert.match(await note(game), /moved aside to settings\.json\.bad-/, c.what);
        for (let tries = 0; tries < 50 && aside().length === 0; ++tries) {
          await sleep(100);
          Object.assign(files, await storeBytes(game));
        }
        const now = await storeBytes(game);
        const copies = Object.keys(now).filter((f) => f.startsWith(SETTINGS + '.bad-'));
        assert.equal(copies.length, 1, `${c.what}: one copy aside in IndexedDB`);
        assert.equal(now[copies[0]], bytes, `${c.what}: the copy is the file as it was`);
        if (now[SETTINGS] !== undefined) assert.equal(JSON.parse(text(now[SETTINGS])).CoinsTotal ?? 0, 0, `${c.what}: from defaults`);
      }
      await grant(game, 1000);
      const after = await settingsWhen(game, (s) => s?.CoinsTotal >= 1000, `${c.what}: the grant saved`);
      for (const [key, value] of Object.entries(c.reads || {})) {
        if (key !== 'CoinsTotal') assert.equal(after[key], value, `${c.what}: ${key}`);
      }
      const now = await storeBytes(game);
      const copies = Object.keys(now).filter((f) => f.startsWith(SETTINGS + '.bad-'));
      if (c.then === 'kept') {
        assert.equal(copies.length, 0, `${c.what}: nothing moved aside`);
        for (const part of c.parts.filter((p) => p.hex)) assert.ok(now[SETTINGS].includes(part.hex), `${c.what}: ${part.hex} written back`);
      } else if (c.then === 'moved') {
        assert.equal(copies.length, 1, `${c.what}: the file as it was is kept aside`);
        assert.equal(now[copies[0]], bytes, `${c.what}: whole`);
      } else {
        // Copied before the key got its new value: the unusable value is in the copy as it was found.
        assert.equal(copies.length, 1, `${c.what}: the file is kept aside`);
        const found = /"CoinsTotal": ([^,}]*)/.exec(caseBytes(c).toString('utf8'))[1];
        assert.ok(text(now[copies[0]]).includes(found), `${c.what}: ${found} kept`);
      }
      if (c.then === 'copied') assert.match(await note(game), /kept as settings\.json\.bad-|reads as 0/, c.what);
    }
    await game.assertNoErrors();
  });

  it('says so on the page when storage is full, keeps the old store whole, and saves at the next change once there is room', async () => {
    const game = await open(browser, server.url + URL_ARGS);
    await restartWith(browser, game, server.url + URL_ARGS, (page) => page.evaluate(clearStore));
    await game.ready();
    await grant(game, 1000);
    await settingsWhen(game, (s) => s?.CoinsTotal === 1000, '1000 coins');
    // Storage refuses the next writes as a full one does (Chromium's quota override did not refuse writes
    // this small here, so the refusal is put in IndexedDB's way by hand).
    await game.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      window.undertowTestFull = true;
      IDBObjectStore.prototype.put = function(...args) {
        if (window.undertowTestFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    await grant(game, 2000);
    await game.until(() => /storage for this site is full|could not be saved/.test(document.getElementById('note').textContent),
      {what: 'the page saying the store could not be saved'}).catch((error) =>
      assert.fail(error.message + '; the page said: ' + game.infos.join(' | ')));
    assert.equal((await storedSettings(game)).CoinsTotal, 1000, 'the old store is whole');
    await game.evaluate(() => {
      window.undertowTestFull = false;
    });
    await grant(game, 3000);
    await settingsWhen(game, (s) => s?.CoinsTotal === 3000, '3000 coins once there is room');
    // The page hears of the write when its transaction completes, which can come after another
    // transaction already reads what it wrote.
    await game.until(() => document.getElementById('note').textContent === '',
      {what: 'the note gone once saving works again'}).catch(async (error) =>
      assert.fail(`${error.message}; the note: "${await note(game)}"`));
    await game.assertNoErrors();
  });
});

describe('the offline copy heals', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));
  afterEach(closeOpened);

  // The worker's copy is whole: one cache, every file of the build in it, and the page controlled.
  // Run in the page; `name`, a file the copy must hold.
  async function copyWhole(name) {
    const keys = await caches.keys();
    if (keys.length !== 1) return false;
    const cache = await caches.open(keys[0]);
    if (name && !(await cache.match(name))) return false;
    return (await cache.keys()).length >= 6 && Boolean(navigator.serviceWorker.controller || (await navigator.serviceWorker.ready));
  }

  // A page controlled by the worker, its build's cache whole.
  async function controlled() {
    const game = await open(browser, server.url + URL_ARGS);
    await game.ready();
    await game.until(copyWhole, {timeout: 30000, what: 'the worker\'s copy whole'});
    await game.reload();
    await game.ready();
    assert.ok(await game.evaluate(() => Boolean(navigator.serviceWorker.controller)), 'controlled by the worker');
    return game;
  }

  for (const [file, how] of [['undertow.wasm', 'cut to half'], ['undertow.data', 'bytes flipped, same size'],
    ['undertow.js', 'bytes flipped, same size'], ['index.html', 'cut to half']]) {
    it(`starts the game when the cache's ${file} is damaged (${how}) and makes the copy whole again`, async () => {
      const game = await controlled();
      await game.evaluate(async (file, cut) => {
        const [key] = await caches.keys();
        const cache = await caches.open(key);
        const response = await cache.match(file);
        let bytes = new Uint8Array(await response.arrayBuffer());
        if (cut) bytes = bytes.slice(0, bytes.length >> 1);
        else for (let i = 100; i < bytes.length; i += 997) bytes[i] ^= 0x5a;
        await cache.put(file, new Response(bytes, {headers: response.headers}));
      }, file, how.startsWith('cut'));
      await game.reload();
      await game.ready({timeout: 30000});
      await game.assertNoErrors();
      // The worker made its copy again, every file the build's.
      await game.until(copyWhole, {timeout: 30000, args: [file], what: `the worker's copy whole again, ${file} in it`});
    });
  }

  it('catches a file damaged on the host before the game starts, in one line, and "Try again" recovers once it is whole', async () => {
    // A host of its own (another origin: no worker, no store of the suite's) that damages the data file
    // until the fault is on the page, then serves it whole.
    const whole = readFileSync(path.join(SITE, 'undertow.data'));
    const damaged = Buffer.from(whole);
    for (let i = 50; i < damaged.length; i += 4093) damaged[i] ^= 0xff;
    let damage = true;
    const host = await serveSite(undefined, {answer: (pathname) => (damage && pathname === '/undertow.data'
      ? {status: 200, type: 'application/octet-stream', body: damaged} : null)});
    try {
      const game = await open(browser, host.url + URL_ARGS);
      const message = await game.until(() => document.getElementById('fault')?.hidden === false &&
        document.getElementById('fault-text').textContent, {timeout: 30000, what: 'the fault on the page'});
      assert.match(message, /undertow\.data is damaged/);
      assert.doesNotMatch(message, /exit status/);
      damage = false; // the host is mended: the retry gets the build's file
      await game.clickElement('#fault-retry');
      await game.ready({timeout: 60000});
      await game.assertNoErrors();
    } finally {
      await closeOpened();
      await host.stop();
    }
  });
});
