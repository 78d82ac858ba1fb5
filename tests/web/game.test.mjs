// The game on a phone held sideways (844x390 CSS pixels at 3x): it draws its start screen whole, a tap
// plays (sound from that tap on), a held touch swims up, the pause button and a hidden page pause the
// run, the first tap's fullscreen leaves the game filling the screen. Driven by the game's trace
// (?trace=1&seed=1) and taps where the buttons are drawn.
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, PHONE, SPOT, artifactDir, boundingBox, colourSpread, dropProfile, inContext, launch, needs, newProfile,
  pixel, refuseWebGL, serveAndLaunch, sleep, step} from './support.mjs';

const OUT = artifactDir('game');

const isOrange = ([r, g, b]) => r > 200 && g > 110 && g < 215 && b < 120; // the play button's #ffb347 family
const isDeepSea = ([r, g, b]) => r === 20 && g === 80 && b === 143; // the page's colour behind the canvas

// What the canvas is and what it should be: the software renderer draws the box's size in CSS pixels,
// WebGL the box times the pixel ratio, at most 2 (a phone's 3 looks the same at arm's length).
const canvasFacts = () => {
  const c = document.getElementById('canvas');
  const soft = !c.getContext('webgl2') && !c.getContext('webgl');
  // The page lowers the ratio when frames keep missing their budget (a loaded machine), and traces it.
  const dropped = (window.undertowTrace || []).filter((line) => line.includes('"t":"pixels"')).pop();
  const scale = soft ? 1 : dropped ? JSON.parse(dropped).ratio : Math.min(devicePixelRatio, 2);
  return {width: c.width, height: c.height, wanted: [Math.round(c.clientWidth * scale), Math.round(c.clientHeight * scale)],
    soft, page: [innerWidth, innerHeight]};
};

describe('the game on a phone', () => {
  let server;
  let browser;
  let game;
  serveAndLaunch((up) => ({server, browser} = up));

  it('draws the start screen, not blank and not stretched', async () => {
    game = await Game.open(browser, server.url + '?trace=1&seed=1');
    await game.ready();
    await sleep(1500); // the title's entrance settles
    // A frame whose drawing buffer was just resized (the ratio lowered on a loaded machine) may be taken
    // before the game has drawn it: a few tries.
    let image;
    let spread;
    for (let tries = 0; tries < 5; ++tries) {
      image = await game.picture(OUT, 'web-start');
      spread = colourSpread(image);
      if (spread.colours > 150) break;
      await sleep(500);
    }
    assert.deepEqual([image.width, image.height], [PHONE.width * 3, PHONE.height * 3]);
    assert.ok(spread.colours > 150, `a drawn screen has many colours, this one ${spread.colours}`);
    assert.ok(spread.commonest < 0.5, `no one colour covers half the screen (${(spread.commonest * 100).toFixed(0)} %)`);
    // The canvas's pixels have the canvas's shape...
    const canvas = await game.evaluate(canvasFacts);
    assert.ok(Math.abs(canvas.width / canvas.height - canvas.wanted[0] / canvas.wanted[1]) < 0.01,
      `backing store ${canvas.width}x${canvas.height} for ${canvas.wanted}`);
    // ...and the round play button is drawn round, where the game puts it.
    const [x, y] = [SPOT.play[0] * image.width, SPOT.play[1] * image.height];
    const box = boundingBox(image, [x - 240, y - 240, x + 240, y + 240], isOrange);
    assert.ok(box, 'an orange play button in the middle of the screen');
    const w = box.right - box.left + 1;
    const h = box.bottom - box.top + 1;
    assert.ok(w > 150 && w < 400, `the play button is ${w} px wide`);
    assert.ok(Math.abs(w / h - 1) < 0.08, `the play button is round: ${w}x${h} px`);
    await game.assertNoErrors();
  });

  let soundBefore = null;
  it('starts a run on a tap on the play button', async () => {
    soundBefore = await game.sound();
    const from = game.records.length;
    await game.tap(SPOT.play);
    await game.event('GameManager.OnGameStart', {from, timeout: 10000});
    await game.panel('PlayMenu', true, {from, timeout: 5000});
    await game.assertNoErrors();
  });

  // Straight after the start: a run left alone ends within about five seconds.
  it('brings the swimmer to the surface while a touch is held', async () => {
    const from = game.records.length;
    const surfaced = game.event('PlayerControl.EnterSurface', {from, timeout: 8000});
    await game.press(SPOT.surface);
    await sleep(1200);
    await game.screenshot(OUT, 'web-run');
    const record = await surfaced.finally(() => game.release());
    assert.ok(record.f > 0);
    await game.assertNoErrors();
  });

  it('has sound from the first tap on', async (t) => {
    assert.ok(soundBefore, 'the game made its AudioContext');
    await step(t, 'and none before it', ['sound-gate'], () => assert.equal(soundBefore, 'suspended'));
    await game.until(() => window.AL.currentCtx.audioCtx.state === 'running', {timeout: 5000, what: 'sound running'});
    await game.close();
  });

  it('takes a finger as a touch: cancelable, taken by the game, no mouse press made up from it', needs('touch'), async () => {
    const page = await Game.open(browser, server.url + '?trace=1&seed=1');
    await page.ready();
    await page.evaluate(() => {
      window.undertowTestTouches = [];
      for (const type of ['touchstart', 'touchend', 'mousedown']) {
        document.getElementById('canvas').addEventListener(type, (e) => {
          // After the game's own handler (registered first): what it did with the touch.
          setTimeout(() => window.undertowTestTouches.push({type, cancelable: e.cancelable, prevented: e.defaultPrevented}), 0);
        });
      }
    });
    await page.tap(SPOT.play);
    await page.event('GameManager.OnGameStart', {timeout: 10000});
    const seen = await page.evaluate(() => window.undertowTestTouches);
    assert.deepEqual(seen.map((e) => e.type), ['touchstart', 'touchend'], 'a touch, and no mouse press made up from it: ' + JSON.stringify(seen));
    assert.ok(seen.every((e) => e.cancelable && e.prevented), 'the game took each touch: ' + JSON.stringify(seen));
    await page.assertNoErrors();
    await page.close();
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
    await page.assertNoErrors();
    await page.close();
  });

  // The first tap asks for fullscreen, and a browser may grow the page then (Gecko here, on a screen
  // larger than the page); the window's resize may come after the canvas's box has changed, or with
  // no change of the box at all. Either way the game keeps drawing the whole canvas. The first tap
  // lands off the buttons: a tap released as the page grows is a matter of its own.
  for (const how of [{name: 'as the browser draws', init: null, needs: []},
    {name: 'with SDL\'s software renderer (no WebGL)', init: refuseWebGL, needs: ['script-first']}]) {
    it(`fills the screen after the first tap's fullscreen, ${how.name}`, needs(...how.needs), async () => {
      const profile = newProfile();
      const large = await launch(profile, {screen: {width: 1366, height: 768}});
      try {
        const page = await Game.open(large, server.url + '?trace=1&seed=1', {init: how.init});
        await page.ready();
        await page.tap(SPOT.water);
        await page.until(() => document.fullscreenElement !== null, {what: 'fullscreen'});
        await sleep(500);
        await page.frames(10);
        const check = async (when, name) => {
          const canvas = await page.evaluate(canvasFacts);
          assert.deepEqual([canvas.width, canvas.height], canvas.wanted, `${when}: the drawing buffer is what the renderer fills (${JSON.stringify(canvas)})`);
          const image = await page.picture(OUT, name);
          for (const [fx, fy] of [[0.97, 0.97], [0.97, 0.5], [0.5, 0.97]]) {
            const colour = pixel(image, image.width * fx, image.height * fy);
            assert.ok(!isDeepSea(colour), `${when}: drawn at ${fx}, ${fy} of the screen: rgb(${colour}) (see ${OUT}/${name}.png)`);
          }
        };
        const tag = how.init ? 'soft' : 'own';
        await check('after the fullscreen switch', `fullscreen-${tag}`);
        // A resize of the window that leaves the canvas's box as it was (a phone's browser sends them
        // as its bars come and go).
        await page.evaluate(() => dispatchEvent(new Event('resize')));
        await page.frames(5);
        await check('after a resize that kept the box', `fullscreen-resized-${tag}`);
        // Taps land on the buttons of the grown page.
        await page.tap(SPOT.play);
        await page.event('GameManager.OnGameStart', {timeout: 10000});
        await page.assertNoErrors();
        await page.close();
      } finally {
        await large.close();
        dropProfile(profile);
      }
    });
  }

  it('draws with SDL\'s software renderer where there is no WebGL, filling the screen', needs('script-first'), () => inContext(browser, async (context) => {
    const soft = await Game.open(context, server.url + '?trace=1&seed=1', {init: refuseWebGL});
    await soft.ready();
    await sleep(1000);
    const image = await soft.picture(OUT, 'no-webgl');
    // The sand along the bottom right is drawn, not the page's deep-sea colour behind an unfilled canvas.
    const colour = pixel(image, image.width * 0.95, image.height * 0.97);
    assert.ok(!isDeepSea(colour), `the bottom right corner is drawn: rgb(${colour}) (see ${OUT}/no-webgl.png)`);
    const spread = colourSpread(image);
    assert.ok(spread.colours > 150 && spread.commonest < 0.5, `a drawn screen (${spread.colours} colours, commonest ${(spread.commonest * 100).toFixed(0)} %)`);
    await soft.assertNoErrors();
    await soft.close();
  }));

  it('says in one line that the game cannot be drawn where neither WebGL nor a 2D canvas exists', needs('script-first'), () => inContext(browser, async (context) => {
    const page = await Game.open(context, server.url + '?trace=1', {init: () => {
      HTMLCanvasElement.prototype.getContext = () => null;
    }});
    await page.until(() => !document.getElementById('fault').hidden, {timeout: 30000, what: 'the fault shown'});
    assert.match(await page.text('#fault-text'), /cannot draw the game/);
    await page.close();
  }));

  it('pauses the run when the page is hidden (another tab in front, the screen off)', async () => {
    const page = await Game.open(browser, server.url + '?trace=1&seed=1');
    await page.ready();
    await page.tap(SPOT.play);
    await page.event('GameManager.OnGameStart', {timeout: 10000});
    await sleep(800);
    const from = page.records.length;
    await page.hide();
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await sleep(1500);
    await page.show();
    assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
    // A hidden page draws no frames, so the pause may be traced in the first frame back: it must come
    // before the run goes on.
    await page.panel('PauseMenu', true, {from, timeout: 5000});
    await page.waitFor((r) => r.t === 'timescale' && r.value === 0, {from, timeout: 5000, what: 'time scale 0'});
    await sleep(500);
    await page.screenshot(OUT, 'pause-hidden');
    await page.assertNoErrors();
    await page.close();
  });
});
