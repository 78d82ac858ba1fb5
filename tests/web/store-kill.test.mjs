// The desktop's crash test carried to the browser: the game's tab killed (its renderer process crashed
// through the test browser) at random moments while coins are granted, and tabs closed the moment a grant
// is stored. After each, IndexedDB's store must be whole JSON and never behind the trace by more than the
// last change. UNDERTOW_KILL_ROUNDS sets the rounds of each (default 8; the figures in the notes are of 50).
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, SPOT, readStoreInPage, serveAndLaunch, sleep} from './support.mjs';

const ROUNDS = Number(process.env.UNDERTOW_KILL_ROUNDS || 8);
const URL_ARGS = '?trace=1&seed=1&dev=1';
const GRANT = 1000;

// The coins of the store file as IndexedDB holds it; null when there is none. A file that does not parse fails.
async function storedCoins(page) {
  const text = (await page.evaluate(readStoreInPage, false))['/undertow/settings.json'];
  if (text === undefined) return null;
  try {
    return JSON.parse(text).CoinsTotal ?? 0;
  } catch {
    throw new Error('the store in IndexedDB is not whole: ' + JSON.stringify(text));
  }
}

describe('the tab killed or closed during purchases', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  // The coins the trace last stored, and IndexedDB's, read from a new tab after `end` took the old one.
  async function round(end) {
    const game = await Game.open(browser, server.url + URL_ARGS);
    await game.ready();
    const grants = 1 + Math.floor(Math.random() * 3);
    for (let i = 0; i < grants; ++i) {
      await game.tap(SPOT.grant);
      await sleep(Math.random() * 120);
    }
    const last = await end(game);
    const reader = await browser.newPage();
    await reader.goto(new URL('manifest.webmanifest', server.url).href);
    const stored = await storedCoins(reader);
    await reader.close();
    return {last, stored};
  }

  it(`keeps the store whole and at most one change behind when the renderer is killed (${ROUNDS} rounds)`, async () => {
    const behind = [];
    for (let i = 0; i < ROUNDS; ++i) {
      const {last, stored} = await round(async (game) => {
        await sleep(Math.random() * 400);
        const seen = game.records.filter((r) => r.t === 'store' && r.key === 'CoinsTotal').pop();
        const cdp = await game.page.createCDPSession();
        const crashed = new Promise((resolve) => game.page.once('error', resolve));
        cdp.send('Page.crash').catch(() => {}); // never answered: the renderer dies with it
        await Promise.race([crashed, sleep(5000)]);
        game.stopped = true; // its trace is read no more
        await Promise.race([game.page.close().catch(() => {}), sleep(5000)]);
        return seen ? seen.value : null;
      });
      if (last === null) continue; // killed before its first grant was stored
      assert.ok(stored !== null, `round ${i}: no store in IndexedDB after ${last} coins were stored`);
      assert.ok(stored >= last - GRANT && stored <= last + GRANT, `round ${i}: IndexedDB has ${stored}, the trace ${last}`);
      behind.push((last - stored) / GRANT);
    }
    console.info(`killed: ${behind.length} rounds with a stored grant; behind by one change: ${behind.filter((b) => b > 0).length}`);
  });

  it(`keeps a grant when the tab is closed the moment it is stored (${ROUNDS} rounds)`, async () => {
    let lost = 0;
    for (let i = 0; i < ROUNDS; ++i) {
      const {last, stored} = await round(async (game) => {
        // The trace is read from the page a few times a second: the grants before this one are all in first.
        await sleep(400);
        const before = Math.max(0, ...game.records.filter((r) => r.t === 'store' && r.key === 'CoinsTotal').map((r) => r.value));
        await game.tap(SPOT.grant);
        const record = await game.waitFor((r) => r.t === 'store' && r.key === 'CoinsTotal' && r.value > before, {timeout: 5000});
        game.stopped = true;
        await game.page.close({runBeforeUnload: false});
        return record.value;
      });
      if (stored === null || stored < last) lost += 1;
    }
    console.info(`closed 0 ms after a grant: ${lost} of ${ROUNDS} lost`);
    assert.equal(lost, 0, `${lost} of ${ROUNDS} grants lost`);
  });
});
