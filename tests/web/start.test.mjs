// The first start on a phone: the files come in the order they are needed (the loading screen's, then
// the main scene's pack while the loading screen shows, the sounds only once the start screen is up),
// a loop asked to play before its clip is here plays once it comes, a sounds pack that never comes is
// one clear fault; the drawing buffer's ratio is min(devicePixelRatio, 2), ?dpr=N forces one, and
// frames that keep missing their budget drop it to 1.5, then 1; no task before the start screen holds
// the page for long.
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, PHONE, SPOT, artifactDir, refuseWebGL, serveAndLaunch, sleep} from './support.mjs';

const OUT = artifactDir('start');

// The tasks of the page's main thread, from Chromium's trace: when each began (µs) and the time the
// thread spent on it (ms). The thread's own time, not the wall's: on a loaded machine a task's wall time
// is mostly the time it waited for a core.
function mainThreadTasks(trace, page) {
  return trace.filter((e) => e.pid === page.pid && e.tid === page.tid && e.name === 'RunTask' && e.ph === 'X')
    .map((e) => ({ts: e.ts, ms: (e.tdur ?? e.dur) / 1000}));
}

// When the page's loader heard that a scene's first frame was on the screen.
const shown = (game, scene) => game.page.waitForFunction(
  (name) => performance.getEntriesByName('undertow-shown:' + name)[0]?.startTime, {timeout: 60000, polling: 50}, scene)
  .then((handle) => handle.jsonValue());

// The browser's OpenAL sources that are playing a clip (emscripten's AL object).
const playingSources = (game) => game.page.evaluate(() => {
  /* global AL */
  const context = typeof AL === 'object' && AL.currentCtx;
  if (!context) return 0;
  return Object.values(context.sources).filter((s) => s.state === 0x1012 && s.bufQueue.some((b) => b.audioBuf)).length;
});

const canvasRatio = (game) => game.page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  return canvas.width / canvas.clientWidth;
});

const pixelsRecords = (game) => game.records.filter((r) => r.t === 'pixels');

describe('the first start', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  it('brings the files in the order they are needed, with no task before the start screen holding the page', async () => {
    const game = await Game.open(browser, null);
    await game.page.tracing.start({categories: ['toplevel', 'disabled-by-default-devtools.timeline', 'blink.user_timing']});
    await game.goto(server.url + '?trace=1&seed=1');
    await game.ready();
    const startScreen = await shown(game, 'MainScene');
    const trace = JSON.parse(Buffer.from(await game.page.tracing.stop()).toString()).traceEvents;
    // The page's mark of the start screen, in the trace's clock, on the page's main thread.
    const shownMark = trace.find((e) => e.name === 'undertow-shown:MainScene');
    assert.ok(shownMark, 'the start screen\'s mark in the trace');
    await game.page.waitForFunction(() => performance.getEntriesByType('resource').some((r) => r.name.endsWith('undertow-sounds.pack')),
      {timeout: 30000});
    const timing = await game.page.evaluate(() => {
      const of = (name) => performance.getEntriesByType('resource').find((r) => r.name.endsWith('/' + name));
      return Object.fromEntries(['undertow.wasm', 'undertow.data', 'undertow-scene.pack', 'undertow-sounds.pack']
        .map((name) => [name, {start: of(name).startTime, end: of(name).responseEnd}]));
    });
    const loading = await shown(game, 'Loading');
    assert.ok(timing['undertow-scene.pack'].start >= Math.max(timing['undertow.wasm'].end, timing['undertow.data'].end) - 1,
      'the main scene\'s pack after the loading screen\'s files: ' + JSON.stringify(timing));
    assert.ok(timing['undertow-sounds.pack'].start > startScreen,
      `no sound before the start screen is up (asked at ${timing['undertow-sounds.pack'].start} ms, the start screen at ${startScreen} ms)`);
    assert.ok(loading < startScreen);
    // A fault detector with room to spare, not a benchmark (bench/web measures them): before the start
    // was cut into pieces its longest tasks took 120 to 280 ms here, since then about 50.
    const tasks = mainThreadTasks(trace, shownMark).filter((t) => t.ts < shownMark.ts);
    assert.ok(tasks.length > 0, 'the main thread\'s tasks in the trace');
    const long = tasks.filter((t) => t.ms >= 50).map((t) => `${Math.round((t.ts - tasks[0].ts) / 1000)}: ${Math.round(t.ms)} ms`);
    assert.ok(Math.max(...tasks.map((t) => t.ms)) < 150, 'tasks before the start screen (thread time): ' + long.join(', '));
    await game.assertNoErrors();
    await game.close();
  });

  it('plays the loops after the first tap once their clips come, and a sounds pack that never comes is one clear fault', async () => {
    // The sounds pack is held back until the test lets it go, then refused. A context of its own each
    // time: the first visit's service worker would answer from its copy, past the held request.
    for (const outcome of ['arrives late', 'fails']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(PHONE);
      await page.setRequestInterception(true);
      let release;
      const held = new Promise((resolve) => (release = resolve));
      let asked = 0;
      page.on('request', async (request) => {
        if (!request.url().endsWith('/undertow-sounds.pack')) return request.continue();
        ++asked;
        if (outcome === 'fails') return request.respond({status: 404, body: 'gone'});
        await held;
        return request.continue();
      });
      const game = new Game(page);
      await page.goto(server.url + '?trace=1&seed=1', {waitUntil: 'load'});
      await game.ready();
      if (outcome === 'arrives late') {
        const from = game.records.length;
        await game.tap(SPOT.play);
        await game.event('GameManager.OnGameStart', {from, timeout: 10000});
        await game.waitFor((r) => r.t === 'sound' && r.op === 'play' && r.name === 'Theme', {from, timeout: 5000, what: 'the run\'s music asked for'});
        await sleep(500);
        assert.equal(await playingSources(game), 0, 'nothing plays before the clips are here');
        release();
        await page.waitForFunction(() => performance.getEntriesByType('resource').some((r) => r.name.endsWith('undertow-sounds.pack')),
          {timeout: 30000});
        await page.waitForFunction(() => Object.values(AL.currentCtx.sources).filter((s) => s.state === 0x1012).length >= 2,
          {timeout: 10000}).catch(() => {});
        assert.ok(await playingSources(game) >= 2, 'the run\'s music and the water play once their clips are in');
        await game.assertNoErrors();
      } else {
        const fault = await page.waitForFunction(() => !document.getElementById('fault').hidden &&
          document.getElementById('fault-text').textContent, {timeout: 30000}).then((h) => h.jsonValue());
        assert.match(fault, /\/share\/undertow\/sounds\/[\w]+\.ogg: could not be downloaded \(HTTP 404\)/);
        assert.equal(asked, 3, 'tried three times before giving up');
        const frame = game.records.length;
        await sleep(500);
        assert.equal(game.records.length, frame, 'the game stopped');
        // The browser reports each refused download itself; the page and the game said nothing else.
        assert.deepEqual(game.errors.filter((e) => !/Failed to load resource.*404/.test(e)), []);
      }
      await context.close();
    }
  });

  it('draws at min(devicePixelRatio, 2), or at the ratio ?dpr=N forces', async () => {
    const cases = [
      {dpr: 3, query: '', ratio: 2, why: 'cap'},
      {dpr: 1, query: '', ratio: 1, why: 'device'},
      {dpr: 3, query: '&dpr=3', ratio: 3, why: 'forced'},
      {dpr: 3, query: '&dpr=1.5', ratio: 1.5, why: 'forced'},
      {dpr: 3, query: '&dpr=1', ratio: 1, why: 'forced'},
      {dpr: 3, query: '&dpr=twelve', ratio: 2, why: 'cap', refused: true},
    ];
    for (const c of cases) {
      const game = await Game.open(browser, server.url + '?trace=1&seed=1' + c.query, {screen: {...PHONE, deviceScaleFactor: c.dpr}});
      await game.ready();
      const what = `devicePixelRatio ${c.dpr}${c.query}`;
      assert.ok(Math.abs(await canvasRatio(game) - c.ratio) < 0.01, what + ': the canvas at ' + await canvasRatio(game));
      assert.deepEqual(pixelsRecords(game).map((r) => [r.ratio, r.why]), [[c.ratio, c.why]], what);
      if (c.refused) assert.ok(game.infos.some((line) => /ignoring \?dpr=twelve/.test(line)), what + ': said');
      if (c.dpr === 3 && !c.refused) {
        await sleep(1500); // the title's entrance settles
        await game.screenshot(OUT, `ratio-${c.ratio}`);
      }
      await game.assertNoErrors();
      await game.close();
    }
  });

  // The test's hook: every animation frame made slow by a busy wait beside the game's.
  const slowFrames = () => {
    const spin = () => {
      const until = performance.now() + 40;
      while (performance.now() < until) {
        // a frame of 40 ms or more
      }
      requestAnimationFrame(spin);
    };
    requestAnimationFrame(spin);
  };

  it('drops the ratio to 1.5, then 1, when frames keep missing their budget, and says so in the trace', async () => {
    const game = await Game.open(browser, server.url + '?trace=1&seed=1', {init: slowFrames});
    await game.ready();
    const dropped = (ratio) => game.waitFor((r) => r.t === 'pixels' && r.ratio === ratio, {timeout: 20000, what: 'ratio ' + ratio});
    const first = await dropped(1.5);
    const second = await dropped(1);
    assert.deepEqual([first.was, first.why, second.was, second.why], [2, 'slow frames', 1.5, 'slow frames']);
    await sleep(5000);
    assert.deepEqual(pixelsRecords(game).map((r) => r.ratio), [2, 1.5, 1], 'never lower than 1');
    assert.ok(Math.abs(await canvasRatio(game) - 1) < 0.01);
    // Still the whole start screen, at the new size: the play button where it was.
    const from = game.records.length;
    await game.tap(SPOT.play);
    await game.event('GameManager.OnGameStart', {from, timeout: 10000});
    await game.assertNoErrors();
    await game.close();
  });

  it('keeps the software renderer\'s buffer at the box\'s size when frames keep missing their budget', async () => {
    // It draws a CSS pixel a pixel whatever the ratio: a lower ratio saves it nothing, and a buffer
    // sized by one would be drawn only in its top left.
    const game = await Game.open(browser, server.url + '?trace=1&seed=1', {init: `(${refuseWebGL})(); (${slowFrames})();`});
    await game.ready();
    // The canvas looked at through three of the rule's two-second windows.
    const ratios = new Set();
    for (const end = Date.now() + 7000; Date.now() < end; await sleep(250)) ratios.add(Math.round(await canvasRatio(game) * 100) / 100);
    assert.deepEqual([...ratios], [1], 'the canvas\'s ratios');
    assert.deepEqual(pixelsRecords(game).filter((r) => r.why === 'slow frames'), [], 'no drop');
    await game.assertNoErrors();
    await game.close();
  });
});
