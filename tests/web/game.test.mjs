// The game on a phone held sideways (844x390 CSS pixels at 3x, touch): it draws its start screen whole,
// a tap plays, a held touch swims up, the pause button and a hidden page pause the run. Driven by the
// game's trace (?trace=1&seed=1) and touches where the buttons are drawn.
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {Game, PHONE, SPOT, artifactDir, boundingBox, colourSpread, decodePng, pixel, serveAndLaunch, sleep} from './support.mjs';

const OUT = artifactDir('game');

// Keeps every AudioContext the page makes (before the page's own scripts run), to see sound start.
function watchAudio() {
  window.undertowTestAudio = [];
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor(...options) {
      super(...options);
      window.undertowTestAudio.push(this);
    }
  };
}
const isOrange = ([r, g, b]) => r > 200 && g > 110 && g < 215 && b < 120; // the play button's #ffb347 family

describe('the game on a phone', () => {
  let server;
  let browser;
  let game;
  serveAndLaunch((up) => ({server, browser} = up));

  it('draws the start screen, not blank and not stretched', async () => {
    game = await Game.open(browser, server.url + '?trace=1&seed=1', {init: watchAudio});
    await game.ready();
    await sleep(1500); // the title's entrance settles
    const file = await game.screenshot(OUT, 'web-start');
    const image = decodePng(readFileSync(file));
    assert.deepEqual([image.width, image.height], [PHONE.width * 3, PHONE.height * 3]);
    const spread = colourSpread(image);
    assert.ok(spread.colours > 150, `a drawn screen has many colours, this one ${spread.colours}`);
    assert.ok(spread.commonest < 0.5, `no one colour covers half the screen (${(spread.commonest * 100).toFixed(0)} %)`);
    // The canvas's pixels have the canvas's shape...
    const canvas = await game.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight};
    });
    assert.ok(Math.abs(canvas.w / canvas.h - canvas.cw / canvas.ch) < 0.01, `backing store ${canvas.w}x${canvas.h} for ${canvas.cw}x${canvas.ch}`);
    // ...and the round play button is drawn round, where the game puts it.
    const [x, y] = SPOT.play.map((v) => v * 3);
    const box = boundingBox(image, [x - 240, y - 240, x + 240, y + 240], isOrange);
    assert.ok(box, 'an orange play button in the middle of the screen');
    const w = box.right - box.left + 1;
    const h = box.bottom - box.top + 1;
    assert.ok(w > 150 && w < 400, `the play button is ${w} px wide`);
    assert.ok(Math.abs(w / h - 1) < 0.08, `the play button is round: ${w}x${h} px`);
    game.assertNoErrors();
  });

  it('starts a run on a tap on the play button, with sound from that tap on', async () => {
    const audio = () => game.page.evaluate(() => window.undertowTestAudio.map((c) => c.state));
    // (Headless chromium lets audio start without a gesture, so only the after is checked.)
    assert.ok((await audio()).length > 0, 'the game made its AudioContext');
    const from = game.records.length;
    await game.tap(SPOT.play);
    await game.event('GameManager.OnGameStart', {from, timeout: 10000});
    await game.panel('PlayMenu', true, {from, timeout: 5000});
    await sleep(300);
    const after = await audio();
    assert.ok(after.includes('running'), 'sound runs after the first tap: ' + after);
    game.assertNoErrors();
  });

  it('brings the swimmer to the surface while a touch is held', async () => {
    const from = game.records.length;
    const surfaced = game.event('PlayerControl.EnterSurface', {from, timeout: 8000});
    await game.page.touchscreen.touchStart(...SPOT.surface);
    await sleep(1200);
    await game.screenshot(OUT, 'web-run');
    const record = await surfaced.finally(() => game.page.touchscreen.touchEnd());
    assert.ok(record.f > 0);
    game.assertNoErrors();
    await game.page.close();
  });

  it('pauses the run on the pause button', async () => {
    const page = await Game.open(browser, server.url + '?trace=1&seed=1');
    await page.ready();
    await page.tap(SPOT.play);
    await page.event('GameManager.OnGameStart', {timeout: 10000});
    await sleep(800);
    const from = page.records.length;
    await page.tap(SPOT.pause);
    await page.panel('PauseMenu', true, {from, timeout: 5000});
    await page.waitFor((r) => r.t === 'timescale' && r.value === 0, {from, timeout: 5000, what: 'time scale 0'});
    await sleep(500);
    await page.screenshot(OUT, 'pause-button');
    // The run stands still: no score counts on while paused.
    const scores = page.records.filter((r) => r.t === 'score').length;
    await sleep(1000);
    assert.equal(page.records.filter((r) => r.t === 'score').length, scores, 'no score while paused');
    page.assertNoErrors();
    await page.page.close();
  });

  it('draws with SDL\'s software renderer where there is no WebGL, filling the screen', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(PHONE);
      await page.evaluateOnNewDocument(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...options) {
          return /webgl/i.test(type) ? null : get.call(this, type, ...options);
        };
      });
      const soft = new Game(page);
      await page.goto(server.url + '?trace=1&seed=1', {waitUntil: 'load'});
      await soft.ready();
      await sleep(1000);
      const image = decodePng(readFileSync(await soft.screenshot(OUT, 'no-webgl')));
      // The sand along the bottom right is drawn, not the page's deep-sea colour behind an unfilled canvas.
      const [r, g, b] = pixel(image, image.width * 0.95, image.height * 0.97);
      assert.ok(!(r === 20 && g === 80 && b === 143), `the bottom right corner is drawn: rgb(${r}, ${g}, ${b}) (see ${OUT}/no-webgl.png)`);
      const spread = colourSpread(image);
      assert.ok(spread.colours > 150 && spread.commonest < 0.5, `a drawn screen (${spread.colours} colours, commonest ${(spread.commonest * 100).toFixed(0)} %)`);
      soft.assertNoErrors();
    } finally {
      await context.close();
    }
  });

  it('says in one line that the game cannot be drawn where neither WebGL nor a 2D canvas exists', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(PHONE);
      await page.evaluateOnNewDocument(() => {
        HTMLCanvasElement.prototype.getContext = () => null;
      });
      await page.goto(server.url + '?trace=1', {waitUntil: 'load'});
      await page.waitForSelector('#fault:not([hidden])', {timeout: 30000});
      assert.match(await page.$eval('#fault-text', (e) => e.textContent), /cannot draw the game/);
    } finally {
      await context.close();
    }
  });

  it('pauses the run when the page is hidden (another tab in front)', async () => {
    const page = await Game.open(browser, server.url + '?trace=1&seed=1');
    await page.ready();
    await page.tap(SPOT.play);
    await page.event('GameManager.OnGameStart', {timeout: 10000});
    await sleep(800);
    const from = page.records.length;
    const other = await browser.newPage();
    await other.bringToFront();
    assert.equal(await page.page.evaluate(() => document.visibilityState), 'hidden');
    await sleep(1500);
    await page.page.bringToFront();
    assert.equal(await page.page.evaluate(() => document.visibilityState), 'visible');
    // A hidden page draws no frames, so the pause may be traced in the first frame back: it must come
    // before the run goes on.
    await page.panel('PauseMenu', true, {from, timeout: 5000});
    await page.waitFor((r) => r.t === 'timescale' && r.value === 0, {from, timeout: 5000, what: 'time scale 0'});
    await sleep(500);
    await page.screenshot(OUT, 'pause-hidden');
    page.assertNoErrors();
    await other.close();
    await page.page.close();
  });
});
