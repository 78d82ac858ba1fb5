// The browser and the desktop tell the same story: with the same seed and the same input (here: play, then
// no touch until the run ends), the browser's trace holds the same records as a headless run of the
// desktop program, each in the same fixed step of the run. Frame numbers differ by design: the browser's
// frames come at the display's pace in real time, a headless run's at a fixed 1/60 s, so a frame holds a
// different number of steps. With touches the two part once a touch lands in a different fixed step,
// which real time decides.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {Game, ROOT, SPOT, serveAndLaunch} from './support.mjs';

// The desktop program scripts/test builds; UNDERTOW_PROGRAM names another.
const PROGRAM = process.env.UNDERTOW_PROGRAM || path.join(ROOT, 'build-test/src/app/undertow');
const SEED = 5;

// The story from the start menu to the end of the run: each record with the fixed step it came in,
// counted from the run's start (the run starts in a different step in each, as real time decides when the
// play button is pressed). Records of one step are told in a fixed order: contacts reported in the same
// step may come in either order, since Box2D's pairs follow which frame put a segment back in play. The
// score's tick is left out: which frame draws it is the frames' business; so is the browser's drawing
// buffer ('pixels', which a slow browser lowers).
const story = (records) => {
  const start = records.findIndex((r) => r.t === 'event' && r.name === 'MenuManager.OnStartMenu');
  const play = records.findIndex((r) => r.t === 'event' && r.name === 'GameManager.OnGameStart');
  const stop = records.findIndex((r) => r.t === 'event' && r.name === 'GameManager.OnGameStop');
  assert.ok(start >= 0 && play > start && stop > play, 'the trace runs from the start menu through a run to its end');
  const told = (record, step) => {
    const {f, s, ...rest} = record;
    return JSON.stringify({step, ...rest}, ['step', ...Object.keys(rest).sort()]);
  };
  const kept = (r) => r.t !== 'score' && r.t !== 'pixels';
  const menu = records.slice(start, play).filter((r) => r.t !== 'pixels').map((r) => told(r, 'menu'));
  const run = records.slice(play, stop + 1).filter(kept).map((r) => told(r, r.s - records[play].s));
  const bySteps = new Map();
  for (const line of run) {
    const step = JSON.parse(line).step;
    if (!bySteps.has(step)) bySteps.set(step, []);
    bySteps.get(step).push(line);
  }
  return [...menu, ...[...bySteps.values()].flatMap((lines) => lines.sort())];
};

describe('the same story in the browser and on the desktop', {skip: !existsSync(PROGRAM) && `no desktop program at ${PROGRAM}`}, () => {
  let server;
  let browser;
  let work;
  serveAndLaunch((up) => ({server, browser} = up));
  before(() => {
    work = mkdtempSync(path.join(tmpdir(), 'undertow-story-'));
  });
  after(() => {
    if (work) rmSync(work, {recursive: true, force: true});
  });

  it('plays a run without touches to the same end, record for record, and the death buzzes the phone', async () => {
    const game = await Game.open(browser, `${server.url}?trace=1&seed=${SEED}`);
    await game.ready();
    // The phone's vibrator, as the run's end will find it.
    await game.evaluate(() => {
      window.undertowTestBuzzes = [];
      navigator.vibrate = (pattern) => {
        window.undertowTestBuzzes.push(pattern);
        return true;
      };
    });
    await game.tap(SPOT.play);
    await game.event('GameManager.OnGameStop', {timeout: 90000});
    await game.assertNoErrors();
    // Sound is on (the default): the death is felt, once, for a fifth of a second.
    assert.deepEqual(await game.evaluate(() => window.undertowTestBuzzes), [200]);

    const script = path.join(work, 'story.txt');
    writeFileSync(script, 'until event MenuManager.OnStartMenu\nframes 30\nclick action LoadPlayMenu\n' +
      'until event GameManager.OnGameStop max 20000\n');
    const trace = path.join(work, 'desktop.jsonl');
    execFileSync(PROGRAM, ['--headless', '--seed', String(SEED), '--size', '2532x1170', '--data-dir',
      path.join(work, 'data'), '--script', script, '--trace', trace], {stdio: ['ignore', 'ignore', 'inherit']});
    const desktop = readFileSync(trace, 'utf8').trim().split('\n').map((line) => JSON.parse(line));

    const inBrowser = story(game.records);
    const onDesktop = story(desktop);
    assert.ok(onDesktop.some((r) => r.includes('"segment"')), 'the run drew segments');
    assert.deepEqual(inBrowser, onDesktop);
    await game.close();
  });
});
