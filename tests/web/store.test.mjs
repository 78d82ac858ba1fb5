// Progress lives in the browser: a purchase made in the shop is in IndexedDB, and the game has it after a
// reload and after the browser is closed and started again on the same profile.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, SPOT, artifactDir, dropProfile, launch, needs, newProfile, serveSite, settingsWhen, sleep} from './support.mjs';

const OUT = artifactDir('store');

// Opens the leaf shop and taps the first item's price; resolves with the buy event or null.
async function tryToBuyFirstLeaf(game) {
  let from = game.records.length;
  await game.tap(SPOT.shop);
  await game.event('MenuManager.OnShopMenu', {from, timeout: 10000});
  await sleep(700);
  from = game.records.length;
  await game.tap(SPOT.leafBuy0);
  return game.event('BuyButtonScript.OnBuy', {from, timeout: 2500}).catch(() => null);
}

describe('progress in the browser', () => {
  let server;
  let profile;
  let browser;
  let game; // the first tab, open from the first test on
  before(async () => {
    server = await serveSite();
    profile = newProfile();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    dropProfile(profile);
  });

  it('keeps a purchase in IndexedDB', async () => {
    browser = await launch(profile);
    game = await Game.open(browser, server.url + '?trace=1&seed=1&dev=1');
    await game.ready();
    const from = game.records.length;
    await game.tap(SPOT.grant);
    await game.waitFor((r) => r.t === 'store' && r.key === 'CoinsTotal' && r.value >= 1000,
      {from, timeout: 5000, what: 'the developer coin grant (store CoinsTotal)'});
    const bought = await tryToBuyFirstLeaf(game);
    assert.ok(bought, 'the first leaf item was bought');
    assert.deepEqual(bought.args, [0]);
    await game.waitFor((r) => r.t === 'store' && r.key === 'o0' && r.value === 1, {timeout: 5000, what: 'store o0 = 1'});
    const settings = await settingsWhen(game, (s) => s.o0 === 1);
    assert.equal(settings.CoinsTotal, 500, 'the grant less the price');
    await sleep(500);
    await game.screenshot(OUT, 'web-shop');
    await game.assertNoErrors();
  });

  it('has the purchase after a reload', async () => {
    await game.reload();
    await game.ready();
    const settings = await settingsWhen(game, (s) => s.o0 === 1);
    assert.equal(settings.CoinsTotal, 500);
    assert.equal(await tryToBuyFirstLeaf(game), null, 'an item already bought cannot be bought again');
    await game.screenshot(OUT, 'shop-after-reload');
    await game.assertNoErrors();
  });

  it('has the purchase after the browser is closed and started again', needs('restart'), async () => {
    await browser.close();
    browser = await launch(profile);
    game = await Game.open(browser, server.url + '?trace=1&seed=1&dev=1');
    await game.ready();
    const settings = await settingsWhen(game, (s) => s.o0 === 1);
    assert.equal(settings.CoinsTotal, 500);
    assert.equal(await tryToBuyFirstLeaf(game), null, 'an item already bought cannot be bought again');
    await game.screenshot(OUT, 'shop-after-restart');
    await game.assertNoErrors();
  });

  it('keeps nothing from a second tab, which neither loses nor overwrites the first one\'s progress', async () => {
    const second = await Game.open(browser, server.url + '?trace=1&seed=1&dev=1');
    await second.ready();
    assert.match(await second.text('#note'), /open in another tab/);
    const from = second.records.length;
    await second.tap(SPOT.grant);
    await second.waitFor((r) => r.t === 'store' && r.key === 'CoinsTotal' && r.value >= 1500,
      {from, timeout: 5000, what: 'the grant in the second tab (in memory)'});
    await sleep(2000);
    const settings = await settingsWhen(second, (s) => s.o0 === 1);
    assert.equal(settings.CoinsTotal, 500, 'the second tab wrote nothing to IndexedDB');
    await second.assertNoErrors();
    await second.close();
    assert.ok(!(await game.evaluate(() => window.Module.arguments)).includes('--store-read-only'), 'the first tab still owns the store');
  });
});
