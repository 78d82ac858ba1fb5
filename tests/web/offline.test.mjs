// Offline and updates: after one visit the service worker holds the whole build, so the game starts with
// the network off and the server gone; a new build on the host waits until no page of the old one is
// open, and a page never gets files of two builds.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {Game, ROOT, SITE, SPOT, dropProfile, launch, newProfile, serveAndLaunch, serveSite, step} from './support.mjs';

function buildHash(site) {
  return /const BUILD = \{"files": \{.*?\}, "hash": "([0-9a-f]+)"\}/.exec(readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

// The page's worker is active and has put every file of its build into the cache.
async function offlineCopyReady(game) {
  return game.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const worker = registration.active;
    if (worker.state !== 'activated') {
      await new Promise((resolve) => worker.addEventListener('statechange', () => worker.state === 'activated' && resolve()));
    }
    return caches.keys();
  });
}

describe('offline', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  it('starts the game with the server gone, and with the network off, after one visit', async (t) => {
    const url = server.url + '?trace=1&seed=1';
    const game = await Game.open(browser, url);
    await game.ready();
    const caches = await offlineCopyReady(game);
    assert.deepEqual(caches, ['undertow:/:' + buildHash(SITE)]);
    await server.stop();
    const playsAgain = async () => {
      await game.reload();
      await game.ready();
      assert.ok(await game.evaluate(() => navigator.serviceWorker.controller !== null), 'answered by the worker');
      const from = game.records.length;
      await game.tap(SPOT.play);
      await game.event('GameManager.OnGameStart', {from, timeout: 10000});
      await game.assertNoErrors();
    };
    await step(t, 'with the server stopped', [], playsAgain);
    await step(t, 'with the network off as well', ['offline'], async () => {
      await game.tab.setOffline(true);
      await playsAgain();
    });
    await game.close();
  });
});

describe('updates', () => {
  let profile;
  let browser;
  const scratch = mkdtempSync(path.join(tmpdir(), 'undertow-update-'));
  before(async () => {
    profile = newProfile();
    browser = await launch(profile);
  });
  after(async () => {
    await browser?.close();
    dropProfile(profile);
    rmSync(scratch, {recursive: true, force: true});
  });

  it('keeps each page on one build and takes a new build only when no old page is open', async () => {
    // Build B: the same game with one byte more in undertow.js, assembled by make_site like any build.
    const buildB = path.join(scratch, 'build');
    cpSync(SITE, path.join(scratch, 'a'), {recursive: true});
    cpSync(SITE, buildB, {recursive: true});
    appendFileSync(path.join(buildB, 'undertow.js'), '\n// build B\n');
    // The packs' list, which a build has beside its packs and a site keeps in its page.
    const info = /<script id="build-info" type="application\/json">(.*?)<\/script>/s.exec(readFileSync(path.join(SITE, 'index.html'), 'utf8'))[1];
    writeFileSync(path.join(buildB, 'undertow-packs.json'), JSON.stringify(JSON.parse(info).packs));
    execFileSync(path.join(ROOT, 'tools/web/make_site'), ['--build', buildB, '--out', path.join(scratch, 'b')], {stdio: 'ignore'});
    const hashA = buildHash(path.join(scratch, 'a'));
    const hashB = buildHash(path.join(scratch, 'b'));
    assert.notEqual(hashA, hashB);

    const serverA = await serveSite(path.join(scratch, 'a'));
    const url = serverA.url + '?trace=1';
    const port = new URL(serverA.url).port;
    const old = await Game.open(browser, url);
    await old.ready();
    await offlineCopyReady(old);
    // The page fetches the sounds after its start screen: in once the host goes, or that fetch is refused.
    await old.until(() => performance.getEntriesByType('resource').some((e) => e.name.includes('undertow-sounds.pack') && e.responseEnd > 0),
      {timeout: 30000, what: 'the old page\'s sounds downloaded'});
    await serverA.stop();

    // The host now has build B, on the same address.
    const serverB = await serveSiteOnPort(path.join(scratch, 'b'), port);
    try {
      const second = await Game.open(browser, url);
      await second.ready();
      const seen = await second.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        // The update check and B's install take their time on a slow machine.
        for (let i = 0; i < 60 && !registration.waiting && !registration.installing; ++i) {
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
        const script = await (await fetch('undertow.js')).text();
        return {fromB: script.includes('// build B'), waiting: Boolean(registration.waiting || registration.installing)};
      });
      assert.equal(seen.fromB, false, 'a page opened while a page of build A is open gets build A whole');
      assert.ok(seen.waiting, 'build B waits');
      await second.assertNoErrors();
      await old.assertNoErrors();
      await second.close();
      await old.close();

      // No page of A left: the next visit is build B, and A's copy is gone.
      const next = await Game.open(browser, url);
      await next.ready();
      let state = null;
      for (let i = 0; i < 5; ++i) {
        state = await next.evaluate(async () => ({
          fromB: (await (await fetch('undertow.js')).text()).includes('// build B'),
          caches: await caches.keys(),
          controlled: navigator.serviceWorker.controller !== null,
        }));
        if (state.fromB && state.controlled) break;
        await next.reload();
        await next.ready().catch(() => {});
      }
      assert.ok(state.fromB && state.controlled, 'build B once build A has no page: ' + JSON.stringify(state));
      assert.deepEqual(state.caches, ['undertow:/:' + hashB]);
    } finally {
      await serverB.stop();
    }
  });
});

async function serveSiteOnPort(site, port) {
  // serve.mjs on a given port (the address the worker was registered at); retried while the old one closes.
  const {spawn} = await import('node:child_process');
  for (let attempt = 0; ; ++attempt) {
    const child = spawn(process.execPath, [path.join(ROOT, 'tools/web/serve.mjs'), site, '--port', port, '--stdin-lifetime'],
      {stdio: ['pipe', 'pipe', 'pipe']});
    const ok = await new Promise((resolve) => {
      child.stdout.on('data', (chunk) => /serving/.test(String(chunk)) && resolve(true));
      child.on('exit', () => resolve(false));
    });
    if (ok) {
      return {
        async stop() {
          if (child.exitCode !== null) return;
          const gone = new Promise((resolve) => child.once('exit', resolve));
          child.kill('SIGTERM');
          await gone;
        },
      };
    }
    if (attempt > 20) throw new Error('cannot serve on port ' + port);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}
