// Two fingers on the phone: the first holds the swimmer up through its death, the second taps "Play
// again" on the end-of-run panel. The tap is a click whether the first finger rests on the screen or
// lifts while the second is on the button. Each finger is a touch point of its own, as on a phone.
import {describe, it} from 'node:test';
import {Game, PHONE, SPOT, artifactDir, needs, serveAndLaunch} from './support.mjs';

const OUT = artifactDir('fingers');
// "Play again" sits 200 and 220 reference pixels right of and below the centre of a 1920x1080 canvas
// scaled to the phone's height.
const scale = PHONE.height / 1080;
const AGAIN = [(PHONE.width / 2 + 200 * scale) / PHONE.width, (PHONE.height / 2 + 220 * scale) / PHONE.height];

describe('two fingers on the end-of-run panel', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  it('plays again on a second finger\'s tap, whatever the first finger does', needs('touch'), async () => {
    const game = await Game.open(browser, server.url + '?trace=1&seed=1');
    await game.ready();
    await game.tap(SPOT.play);
    await game.event('GameManager.OnGameStart', {timeout: 10000});
    const first = await game.finger(SPOT.surface);

    for (const firstLifts of [false, true]) {
      const from = game.records.length;
      const end = await game.waitFor((r) => r.t === 'panel' && r.active &&
        (r.name === 'GameOverMenu' || r.name === 'HighScoreMenu'), {from, timeout: 60000, what: 'an end-of-run panel'});
      await game.frames(30); // the panel is up and drawn
      if (!firstLifts) await game.screenshot(OUT, 'end-panel-held');
      const tapped = game.records.length;
      const second = await game.finger(AGAIN);
      await game.frames(3);
      if (firstLifts) await first.lift();
      await game.frames(3);
      await second.lift();
      await game.event('GameManager.OnGameStart', {from: tapped, timeout: 5000});
      await game.panel(end.name, false, {from: tapped, timeout: 5000});
    }
    await game.assertNoErrors();
    await game.close();
  });
});
