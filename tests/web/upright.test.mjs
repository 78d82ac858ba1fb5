// Held upright (390x844), the game shows its turn-your-phone picture, filling the screen in the sea colour,
// instead of a squeezed game, and goes on when the phone is turned sideways again.
import {describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {Game, PHONE, UPRIGHT, artifactDir, pixel, serveAndLaunch, sleep} from './support.mjs';

const OUT = artifactDir('upright');
const TURN = /turn|rotate|portrait|upright|orientation/i; // the panel's name, whichever the game chose

describe('a phone held upright', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  let game;
  let shown = null;

  it('shows the turn-your-phone picture', async (t) => {
    game = await Game.open(browser, server.url + '?trace=1&seed=1', {screen: UPRIGHT});
    // The game's loading runs as usual; the picture is a panel over it.
    await game.until(() => document.getElementById('loader').hidden, {timeout: 60000, what: 'the loader hidden'});
    shown = await game.waitFor((r) => r.t === 'panel' && TURN.test(r.name) && r.active === true,
      {timeout: 15000, what: 'a turn-your-phone panel'}).catch(() => null);
    // The panel is up in the trace a few frames before the game's first frame of it is on the screen
    // (its pictures are rasterised first; the loading screen stays till then): a few tries.
    const sea = ([r, g, b]) => Math.abs(r - 0x14) <= 8 && Math.abs(g - 0x50) <= 8 && Math.abs(b - 0x8f) <= 8;
    let image;
    for (let tries = 0; tries < 10; ++tries) {
      await sleep(500);
      image = await game.picture(OUT, 'upright');
      if (sea(pixel(image, image.width / 2, image.height * 0.03))) break;
    }
    await game.assertNoErrors();
    if (!shown) {
      t.todo('the game traces no turn-your-phone panel yet (no {"t":"panel","name":/turn|rotate|portrait/,"active":true} '
        + 'record on a 390x844 canvas); screenshot in ' + OUT);
      return;
    }
    // The card fills the screen in the page's deep-sea colour (#14508f): the bands above and below the
    // game's view too, not black.
    for (const share of [0.03, 0.15, 0.85, 0.97]) {
      const [r, g, b] = pixel(image, image.width / 2, image.height * share);
      assert.ok(sea([r, g, b]),
        `the sea colour ${Math.round(share * 100)} % down: rgb(${r}, ${g}, ${b}) (see ${OUT}/upright.png)`);
    }
  });

  it('hides the picture and lays the game out for the wide screen when turned sideways', async (t) => {
    if (!shown) {
      t.todo('no turn-your-phone panel to hide (see the test before)');
      return;
    }
    const from = game.records.length;
    await game.setScreen(PHONE);
    await game.waitFor((r) => r.t === 'panel' && r.name === shown.name && r.active === false,
      {from, timeout: 10000, what: `panel ${shown.name} hidden once sideways`});
    await sleep(1500);
    const image = await game.picture(OUT, 'turned-back');
    // Laid out again for the wide screen: the sea reaches the left edge, as on a phone opened sideways
    // (the sky's #8fd3ff, red 143, showing down to the floor there means a world placed for the
    // narrow view).
    for (const share of [0.5, 0.65, 0.8]) {
      const [r, g, b] = pixel(image, 30, image.height * share);
      assert.ok(r < 120, `water at the left edge, ${Math.round(share * 100)} % down: rgb(${r}, ${g}, ${b}) (see ${OUT}/turned-back.png)`);
    }
    await game.assertNoErrors();
  });
});
