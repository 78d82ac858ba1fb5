// The browser build's figures: bench/web/run [SITE] [--only weight,load,fps,lighthouse] [--runs N]
// [--out DIR]. Prints Markdown tables; fails on no figure, only when something could not be measured.
//
//   weight      each file of the site, raw and compressed (the twins make_site wrote), and the total
//   load        from navigation start to the start screen on the screen (the page's performance mark
//               undertow-shown:MainScene) on an emulated 9 Mbit/s link with a 170 ms round trip,
//               empty cache, phone screen, beside its floor (the same bytes fetched at once, in the same
//               run), the repeat visit (the worker's copy) and the longest task before it; N runs
//   fps         frames a second during a run on SwiftShader, at 1280x720 and on the phone screen at each
//               drawing-buffer ratio (?dpr=3, 1.5, 1 and the page's own choice), from
//               requestAnimationFrame and from the game's own frame counter ("f" of the trace records),
//               with the browser's CPU a frame; N runs each
//   lighthouse  Lighthouse's mobile preset (its default) on the served site; N runs
//
// Debian's chromium (CHROMIUM names another binary) is driven by puppeteer-core, launched as the
// browser tests launch it. Lighthouse reports and the screenshots of each run go to DIR (default
// build-web/bench).
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';
import puppeteer from 'puppeteer-core';
import {chromiumArgs, chromiumPath} from '../../tools/web/chromium.mjs';
import {serveChild} from '../../tools/web/serve_child.mjs';
import lighthouse from 'lighthouse';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '../..');

// ---- what is measured, and on what ---------------------------------------------------------------
const PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};
const DESKTOP = {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false};
// The start screen's play button, in CSS pixels (read off screenshots of the start screen at each size).
const PLAY = {phone: [421, 215], desktop: [640, 400]};
const LINK = {downMbit: 9, upMbit: 1.5, rttMs: 170};
const FPS_SECONDS = 5;
const AFTER_RUN_STARTS_MS = 500; // the run's first segments come into play before the count starts
const MB = 1e6;

// ---- arguments -----------------------------------------------------------------------------------
function usage(message) {
  if (message) console.error('bench/web: ' + message);
  console.error('usage: bench/web/run [SITE] [--only weight,load,fps,lighthouse] [--runs N] [--out DIR]');
  process.exit(2);
}

function parseArguments(argv) {
  const all = ['weight', 'load', 'fps', 'lighthouse'];
  const options = {site: path.join(ROOT, 'build-web/site'), only: all, runs: 3, out: path.join(ROOT, 'build-web/bench')};
  let siteGiven = false;
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(arg + ' needs a value');
      return argv[++i];
    };
    if (arg === '--only') {
      options.only = value().split(',');
      const unknown = options.only.filter((name) => !all.includes(name));
      if (unknown.length) usage('unknown part ' + unknown.join(', ') + ' (' + all.join(', ') + ')');
    } else if (arg === '--runs') {
      options.runs = Number(value());
      if (!Number.isInteger(options.runs) || options.runs < 1) usage('--runs takes a whole number >= 1');
    } else if (arg === '--out') {
      options.out = path.resolve(value());
    } else if (arg === '-h' || arg === '--help') {
      usage();
    } else if (arg.startsWith('--') || siteGiven) {
      usage('unknown argument ' + arg);
    } else {
      options.site = path.resolve(arg);
      siteGiven = true;
    }
  }
  if (!existsSync(path.join(options.site, 'index.html'))) {
    usage('no site at ' + options.site + ' (scripts/web builds one)');
  }
  return options;
}

// ---- small helpers -------------------------------------------------------------------------------
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kb = (bytes) => (bytes / 1000).toFixed(1) + ' kB';
const mb = (bytes) => (bytes / MB).toFixed(2) + ' MB';
const seconds = (ms) => (ms / 1000).toFixed(2) + ' s';
const load = () => os.loadavg().map((n) => n.toFixed(1)).join(' / ');

function table(header, rows) {
  const cells = [header, ...rows].map((row) => row.map(String));
  const widths = header.map((_, c) => Math.max(3, ...cells.map((row) => row[c].length)));
  // Columns of figures (a digit first, bold or not; blanks and dashes allowed) are aligned right.
  const figure = (cell) => /^(\*\*)?[\d<>=~.-]/.test(cell) || cell === '' || cell === '—';
  const right = header.map((_, c) => c > 0 && rows.every((row) => figure(String(row[c]))));
  const line = (row) => '| ' + row.map((cell, c) => (right[c] ? cell.padStart(widths[c]) : cell.padEnd(widths[c]))).join(' | ') + ' |';
  const rule = '|' + widths.map((w, c) => (right[c] ? '-'.repeat(w + 1) + ':' : '-'.repeat(w + 2))).join('|') + '|';
  return [line(cells[0]), rule, ...cells.slice(1).map(line)].join('\n');
}

function say(text = '') {
  process.stdout.write(text + '\n');
}

// ---- the server and the browser ------------------------------------------------------------------
function serve(site) {
  return serveChild(site);
}

// As tests/web launches it: headless (new), WebGL on SwiftShader, nothing in the background. Each
// launch has a fresh profile of its own, so every visit starts with an empty cache and no worker.
function launch() {
  const args = chromiumArgs(['--autoplay-policy=user-gesture-required']);
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args, protocolTimeout: 180000});
}

// Put into every page before its own scripts: the times (performance.now(), so from navigation start)
// of the game's trace lines with their frame numbers, of its first standard-error line, and the page's
// long tasks. The game prints through console.log / console.info at call time, so wrapping them sees
// every line.
function pageProbe() {
  const probe = {records: [], firstInfo: null, longTasks: [], largestPaint: null};
  window.__bench = probe;
  const wrap = (kind, onLine) => {
    const original = console[kind];
    console[kind] = function (...args) {
      onLine(performance.now(), String(args[0]));
      return original.apply(this, args);
    };
  };
  wrap('log', (time, text) => {
    const frame = /^\{"f":(\d+)/.exec(text);
    if (!frame) return;
    const event = /"t":"event","name":"([^"]+)"/.exec(text);
    const pixels = /"t":"pixels","ratio":([\d.]+)/.exec(text);
    probe.records.push([time, Number(frame[1]), event ? event[1] : pixels ? 'pixels ' + pixels[1] : '']);
  });
  wrap('info', (time, text) => {
    if (probe.firstInfo === null && text.startsWith('undertow:')) probe.firstInfo = [time, text];
  });
  const observe = (type, take) => {
    try {
      new PerformanceObserver((list) => list.getEntries().forEach(take)).observe({type, buffered: true});
    } catch {
      // this browser does not time that
    }
  };
  observe('longtask', (entry) => probe.longTasks.push([entry.startTime, entry.duration]));
  observe('largest-contentful-paint', (entry) => {
    const element = entry.element;
    const what = entry.url && !entry.url.startsWith('data:') ? entry.url.split('/').pop()
      : element ? element.tagName.toLowerCase() + (element.id ? '#' + element.id : '') + (entry.url ? ' (inline)' : '') : '?';
    probe.largestPaint = [entry.startTime, what];
  });
}

async function openGame(browser, url, screen, before = async () => {}, query = '') {
  const page = await browser.newPage();
  await page.setViewport(screen);
  await page.evaluateOnNewDocument(pageProbe);
  await before(page);
  await page.goto(url + '?trace=1&seed=1' + query, {waitUntil: 'domcontentloaded'});
  return page;
}

const eventTime = (page, name, timeout) => page.waitForFunction(
  (wanted) => window.__bench.records.find((r) => r[2] === wanted)?.[0], {timeout, polling: 50}, name)
  .then((handle) => handle.jsonValue())
  .catch((error) => {
    throw new Error('no ' + name + ' in the trace within ' + timeout / 1000 + ' s (' + error.message + ')');
  });

// ---- 1. page weight ------------------------------------------------------------------------------
function kindOf(name) {
  if (name.startsWith('icons/')) return 'icon';
  if (name.endsWith('.wasm')) return 'wasm';
  if (name.endsWith('.data') || name.endsWith('.pack')) return 'data';
  if (name === 'sw.js') return 'worker';
  if (name.endsWith('.js')) return 'js';
  return 'page';
}

function siteFiles(site, folder = '') {
  const files = [];
  for (const entry of readdirSync(path.join(site, folder), {withFileTypes: true})) {
    const name = folder ? folder + '/' + entry.name : entry.name;
    if (entry.isDirectory()) files.push(...siteFiles(site, name));
    else if (entry.isFile() && !/\.(gz|br)$/.test(name)) files.push(name);
  }
  return files;
}

function weight(site) {
  const twin = (name, suffix) => {
    const file = path.join(site, name + suffix);
    return existsSync(file) ? statSync(file).size : null;
  };
  const order = ['wasm', 'data', 'js', 'page', 'worker', 'icon'];
  const files = siteFiles(site).map((name) => {
    const raw = statSync(path.join(site, name)).size;
    return {name, kind: kindOf(name), raw, gzip: twin(name, '.gz'), brotli: twin(name, '.br'),
      // what gzip would make of a file that has no twin: shows whether one would be worth having
      gzipIfMade: twin(name, '.gz') === null ? gzipSync(readFileSync(path.join(site, name)), {level: 9}).length : null};
  }).sort((a, b) => order.indexOf(a.kind) - order.indexOf(b.kind) || b.raw - a.raw);
  const sent = (file, key) => file[key] ?? file.raw; // no twin: the server sends the file as it is
  const total = {
    raw: files.reduce((sum, f) => sum + f.raw, 0),
    gzip: files.reduce((sum, f) => sum + sent(f, 'gzip'), 0),
    brotli: files.reduce((sum, f) => sum + sent(f, 'brotli'), 0),
  };
  say('### 1. Page weight: every file of the site\n');
  say(table(['file', 'kind', 'raw', 'gzip', 'brotli'], [
    ...files.map((f) => [f.name, f.kind, kb(f.raw),
      f.gzip !== null ? kb(f.gzip) : `sent raw (gzip -9: ${kb(f.gzipIfMade)})`,
      f.brotli !== null ? kb(f.brotli) : 'sent raw']),
    ['**all ' + files.length + ' files**', '', mb(total.raw), '**' + mb(total.gzip) + '**', mb(total.brotli)],
  ]));
  say(`\nGoal: at most 3 MB gzipped in all (MB = 10^6 bytes): ${total.gzip <= 3 * MB ? 'met' : 'missed'}. ` +
    'A file without a twin is counted in a total at its raw size, as the server sends it.\n');
  packed(site);
  return {files, total};
}

// What undertow.data holds (from the file list emscripten writes into undertow.js) and what each pack
// holds (from the list make_site writes into the page's build-info block), by folder; each file gzipped
// on its own (a little more than its share of the whole) beside the bundle's own twins.
function packed(site) {
  const bundles = [];
  const script = path.join(site, 'undertow.js');
  const dataFile = path.join(site, 'undertow.data');
  if (existsSync(script) && existsSync(dataFile)) {
    // (the minifier writes some offsets as 5805e3)
    const files = [...readFileSync(script, 'utf8').matchAll(/"filename":"([^"]+)","start":([\d.e]+),"end":([\d.e]+)/g)]
      .map(([, name, start, end]) => ({name: name.replace(/^\/share\/undertow\//, ''), start: Number(start), end: Number(end)}));
    bundles.push({bundle: 'undertow.data', data: readFileSync(dataFile), files});
  }
  const info = /<script id="build-info" type="application\/json">(.*?)<\/script>/s.exec(readFileSync(path.join(site, 'index.html'), 'utf8'));
  for (const [name, listing] of Object.entries(info ? JSON.parse(info[1]).packs || {} : {})) {
    let at = 0;
    const files = listing.map(([file, size]) => ({name: file, start: at, end: (at += size)}));
    bundles.push({bundle: name, data: readFileSync(path.join(site, name)), files});
  }
  const twin = (name, suffix) => (existsSync(path.join(site, name + suffix)) ? statSync(path.join(site, name + suffix)).size : null);
  const rows = [];
  for (const {bundle, data, files} of bundles) {
    const folders = new Map();
    for (const f of files) {
      const folder = f.name.includes('/') ? f.name.slice(0, f.name.lastIndexOf('/')) : '/';
      const sum = folders.get(folder) || {raw: 0, gzip: 0, files: 0, largest: []};
      const gzip = gzipSync(data.subarray(f.start, f.end), {level: 9}).length;
      sum.raw += f.end - f.start;
      sum.gzip += gzip;
      sum.files += 1;
      sum.largest.push({name: f.name, gzip});
      folders.set(folder, sum);
    }
    for (const [folder, sum] of [...folders.entries()].sort((a, b) => b[1].gzip - a[1].gzip)) {
      rows.push([bundle, folder, sum.files, kb(sum.raw), kb(sum.gzip),
        sum.largest.sort((a, b) => b.gzip - a.gzip).slice(0, 3).map((e) => `${e.name.split('/').pop()} ${kb(e.gzip)}`).join(', ')]);
    }
    rows.push([`**${bundle}**`, '', files.length, kb(data.length), `whole: ${kb(twin(bundle, '.gz') ?? data.length)} gzip, ${kb(twin(bundle, '.br') ?? data.length)} brotli`, '']);
  }
  if (!rows.length) return;
  say('What the game\'s bundles hold (undertow.data before main(), the scene pack while the loading screen shows, the sounds after the start screen):\n');
  say(table(['bundle', 'folder', 'files', 'raw', 'gzip -9, each file alone', 'largest (gzip -9)'], rows));
  say('');
}

// ---- 2. time to the start screen on a slow link --------------------------------------------------
async function slowLink(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: LINK.rttMs,
    downloadThroughput: LINK.downMbit * 1e6 / 8,
    uploadThroughput: LINK.upMbit * 1e6 / 8,
  });
  return cdp;
}

// When the page's loader says the player saw a scene (a performance mark), from navigation start.
const shownAt = (page, scene, timeout) => page.waitForFunction(
  (name) => performance.getEntriesByName('undertow-shown:' + name)[0]?.startTime, {timeout, polling: 50}, scene)
  .then((handle) => handle.jsonValue())
  .catch(() => null); // a page without the mark (an older build): the trace's event stands in

// One visit on the slow link with an empty cache and no worker, then a repeat visit in the same
// browser (the worker's copy answers), then the floor: the same bytes the first visit took before
// its start screen, all asked for at once by a page of the same site in a fresh browser.
async function loadOnce(url, out, index) {
  const browser = await launch();
  let first;
  let repeat = null;
  try {
    const requests = new Map();
    const page = await openGame(browser, url, PHONE, async (p) => {
      const cdp = await slowLink(p);
      cdp.on('Network.requestWillBeSent', (e) => requests.set(e.requestId, {url: e.request.url, sent: e.timestamp * 1000}));
      cdp.on('Network.loadingFinished', (e) => {
        const request = requests.get(e.requestId);
        if (request) Object.assign(request, {done: e.timestamp * 1000, bytes: e.encodedDataLength});
      });
      cdp.on('Network.responseReceived', (e) => {
        const request = requests.get(e.requestId);
        if (request) request.encoding = e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || '';
      });
    });
    const startScreen = await eventTime(page, 'MenuManager.OnStartMenu', 120000);
    const shown = await shownAt(page, 'MainScene', 10000);
    const timing = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const ends = Object.fromEntries(performance.getEntriesByType('resource').map((r) => [new URL(r.name).pathname.slice(1), r.responseEnd]));
      return {pageArrived: nav.responseEnd, ends, firstInfo: window.__bench.firstInfo, longTasks: window.__bench.longTasks,
        largestPaint: window.__bench.largestPaint,
        loadingShown: performance.getEntriesByName('undertow-shown:Loading')[0]?.startTime ?? null,
        startRecord: window.__bench.records.find((r) => r[2] === 'MenuManager.OnStartMenu')};
    });
    await page.screenshot({path: path.join(out, `load-${index}.png`)});
    const navigation = Math.min(...[...requests.values()].map((r) => r.sent));
    const seen = shown ?? startScreen;
    const done = [...requests.values()].filter((r) => r.done !== undefined);
    const after = [...requests.values()].filter((r) => r.sent > navigation + seen).map((r) => new URL(r.url).pathname.slice(1));
    first = {startScreen, shown: seen, ...timing, requests: done, after,
      // what the start screen needed: every request that had arrived by the time it was shown
      needed: done.filter((r) => r.done <= navigation + seen)};
    // The repeat visit: once the worker holds the build, the same address again.
    const cached = await page.evaluate(async () => {
      if (!navigator.serviceWorker) return false;
      const registration = await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(() => r(null), 60000))]);
      const worker = registration?.active;
      if (!worker) return false;
      if (worker.state !== 'activated') await new Promise((r) => worker.addEventListener('statechange', () => worker.state === 'activated' && r()));
      return (await caches.keys()).length > 0;
    });
    if (cached) {
      await page.goto(url + '?trace=1&seed=1', {waitUntil: 'domcontentloaded'});
      const again = await eventTime(page, 'MenuManager.OnStartMenu', 60000);
      repeat = (await shownAt(page, 'MainScene', 10000)) ?? again;
    }
  } finally {
    await browser.close();
  }
  return {...first, repeat, floor: await floorOnce(url, first.needed)};
}

// The same bytes fetched at once: a page of the site (a small file, not the game) in a fresh browser
// on the same link asks for every URL the start screen needed in one go; the time from asking to the
// last byte, plus the page's own arrival (one round trip with its bytes).
async function floorOnce(url, needed) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await slowLink(page);
    await page.goto(url + 'manifest.webmanifest', {waitUntil: 'load'});
    const urls = [...new Set(needed.map((r) => r.url))];
    return await page.evaluate(async (list) => {
      const start = performance.now();
      await Promise.all(list.map(async (u) => {
        const response = await fetch(u, {cache: 'no-store'});
        await response.arrayBuffer();
      }));
      return performance.now() - start;
    }, urls);
  } finally {
    await browser.close();
  }
}

// The longest chain of requests each sent only after the one before it had arrived: that many round
// trips at least, on top of the bytes at the link's speed.
function roundTrips(requests) {
  const sorted = [...requests].sort((a, b) => a.sent - b.sent);
  const depth = new Map();
  for (const request of sorted) {
    let deepest = 0;
    for (const before of sorted) {
      if (before.done <= request.sent && depth.has(before)) deepest = Math.max(deepest, depth.get(before));
    }
    depth.set(request, deepest + 1);
  }
  return Math.max(...depth.values());
}

async function loadTimes(url, runs, out) {
  say('### 2. From navigation start to the start screen: 9 Mbit/s down, 1.5 up, 170 ms round trip, empty cache, phone\n');
  say(`load average (1/5/15 min) before: ${load()}\n`);
  const results = [];
  for (let i = 1; i <= runs; ++i) results.push(await loadOnce(url, out, i));
  const arrivedAt = (r, names) => Math.max(...names.map((name) => r.ends[name] ?? NaN));
  const rows = results.map((r, i) => {
    const tasks = r.longTasks.filter(([start]) => start < r.shown);
    const longest = tasks.reduce((a, b) => (b[1] > a[1] ? b : a), [0, 0]);
    const busy = tasks.reduce((sum, t) => sum + t[1], 0);
    return [i + 1, seconds(r.pageArrived), r.largestPaint ? `${seconds(r.largestPaint[0])} (${r.largestPaint[1]})` : '—',
      seconds(arrivedAt(r, ['undertow.wasm', 'undertow.data', 'undertow.js'])), r.loadingShown !== null ? seconds(r.loadingShown) : '—',
      r.ends['undertow-scene.pack'] !== undefined ? seconds(r.ends['undertow-scene.pack']) : '—',
      seconds(r.startScreen), `**${seconds(r.shown)}**`, seconds(r.floor), (r.shown / r.floor).toFixed(2),
      r.repeat !== null ? seconds(r.repeat) : '—',
      `${tasks.length} / ${Math.round(busy)} ms / **${Math.round(longest[1])} ms** at ${seconds(longest[0])}`];
  });
  say(table(['run', 'index.html arrived', 'largest paint', 'game files arrived', 'loading screen shown', 'scene pack arrived',
    'start menu event', 'start screen shown', 'floor', 'shown / floor', 'repeat visit', 'long tasks before it: count / time / longest'], rows));

  const shown = results.map((r) => r.shown);
  const floors = results.map((r) => r.floor);
  const ratios = results.map((r) => r.shown / r.floor);
  const repeats = results.map((r) => r.repeat).filter((v) => v !== null);
  const longest = results.map((r) => Math.max(0, ...r.longTasks.filter(([start]) => start < r.shown).map(([, ms]) => ms)));
  const first = results[0];
  const bytes = first.needed.reduce((sum, r) => sum + r.bytes, 0);
  const trips = roundTrips(first.needed);
  const downloadAlone = bytes * 8 / (LINK.downMbit * 1e6) * 1000 + trips * LINK.rttMs;
  const encodings = [...new Set(first.needed.map((r) => r.encoding || 'none'))].join(', ');
  const late = first.after;
  const summary = [
    ['start screen shown, min / median of ' + runs, `${seconds(Math.min(...shown))} / **${seconds(median(shown))}**`, '<= 2.5 s'],
    ['its floor (the same bytes fetched at once, same run), median', seconds(median(floors)), ''],
    ['start screen / floor, median', `**${median(ratios).toFixed(2)}**`, '<= 1.25'],
    ['repeat visit (the worker\'s copy), median', repeats.length ? `**${seconds(median(repeats))}**` : '—', '<= 1.3 s'],
    ['longest main-thread task before the start screen, median (largest)', `**${Math.round(median(longest))} ms** (${Math.round(Math.max(...longest))} ms)`, '<= 50 ms'],
    ['bytes on the wire up to then (' + first.needed.length + ' requests; encodings: ' + encodings + ')', mb(bytes), ''],
    [`download alone, run 1: bytes at ${LINK.downMbit} Mbit/s + ${trips} round trips of ${LINK.rttMs} ms`, seconds(downloadAlone), ''],
    ['asked for after the start screen, run 1', late.join(', ') || 'nothing', ''],
  ];
  say('\n' + table(['figure', 'value', 'goal'], summary));
  const firstTasks = first.longTasks.filter(([start]) => start < first.shown);
  say('\nRun 1\'s long tasks before the start screen (start: duration): ' +
    (firstTasks.map(([start, ms]) => `${seconds(start)}: ${Math.round(ms)} ms`).join(', ') || 'none') + '.');
  say(`\nEvery time is from navigation start. "shown" is when the page's loader heard that the game's first frame of a scene ` +
    `was on the screen (its performance marks undertow-shown:NAME); the start menu's event (the trace's MenuManager.OnStartMenu) ` +
    `comes a few frames earlier, while the start screen's pictures are rasterised. "game's files" are undertow.wasm, .data and .js. ` +
    `The floor is the same bytes fetched at once: a page of the same site, in a fresh browser on the same link, asking for every ` +
    `file the start screen needed in one go, timed from asking to the last byte. The repeat visit is the same address again in the ` +
    `same browser, once the worker holds the build (the link still slow, the HTTP cache off). A long task ` +
    `is the page's main thread busy for 50 ms or more; the largest paint is the page's own largest-contentful-paint entry. Chromium's emulated link holds each response's body back by the ` +
    `round trip (its headers come at once, so the navigation's responseStart says nothing); a real link also ` +
    `pays for DNS, TCP and TLS before the first byte.\n`);
  return {results, bytes, trips, downloadAlone};
}

// ---- 3. frames per second during a run -----------------------------------------------------------
// The CPU time (ms) the browser's processes have used so far, by kind: the page's renderer (the game's
// WebAssembly and the page), the GPU process (SwiftShader draws there, on several threads), the rest.
// Linux's /proc only; elsewhere null. Load-independent where frames a second are not: the machine is shared.
const TICK_MS = (() => {
  try {
    return 1000 / Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).trim());
  } catch {
    return 10;
  }
})();

function browserCpu(browser) {
  const root = browser.process()?.pid;
  if (!root || !existsSync('/proc/self/stat')) return null;
  const processes = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' '); // from the state on
      processes.set(Number(name), {parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]),
        cmdline: readFileSync(`/proc/${name}/cmdline`, 'utf8')});
    } catch {
      // gone meanwhile
    }
  }
  const within = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 64; p = processes.get(p)?.parent ?? 0, ++hops) if (p === root) return true;
    return false;
  };
  const used = {page: 0, gpu: 0, rest: 0};
  for (const [pid, info] of processes) {
    if (!within(pid)) continue;
    const kind = info.cmdline.includes('--type=renderer') ? 'page' : info.cmdline.includes('--type=gpu-process') ? 'gpu' : 'rest';
    used[kind] += info.ticks * TICK_MS;
  }
  return used;
}

async function framesOnce(url, screen, spot, label, out, query) {
  const browser = await launch();
  try {
    const page = await openGame(browser, url, screen, async () => {}, query);
    await eventTime(page, 'MenuManager.OnStartMenu', 120000);
    await page.waitForFunction(() => document.getElementById('loader').hidden, {timeout: 10000});
    await sleep(1000);
    await page.screenshot({path: path.join(out, `fps-${label}-start.png`)}); // where the play button is
    if (screen.hasTouch) await page.touchscreen.tap(...spot);
    else await page.mouse.click(...spot);
    await eventTime(page, 'GameManager.OnGameStart', 10000).catch(() => {
      throw new Error(`a tap on the play button at ${spot.join(', ')} (${label}) started no run; see fps-${label}-start.png`);
    });
    await sleep(AFTER_RUN_STARTS_MS);
    const cpuBefore = browserCpu(browser);
    const counted = await page.evaluate((ms) => new Promise((resolve) => {
      const stamps = [];
      const step = (time) => {
        stamps.push(time);
        if (time - stamps[0] < ms) requestAnimationFrame(step);
        else resolve(stamps);
      };
      requestAnimationFrame(step);
    }), FPS_SECONDS * 1000);
    const cpuAfter = browserCpu(browser);
    await page.screenshot({path: path.join(out, `fps-${label}-run.png`)});
    const records = await page.evaluate(() => window.__bench.records);
    const [from, to] = [counted[0], counted[counted.length - 1]];
    const stop = records.find((r) => r[2] === 'GameManager.OnGameStop' && r[0] >= from);
    const end = stop && stop[0] < to ? stop[0] : to;
    const inRun = records.filter((r) => r[0] >= from && r[0] <= end);
    const stamps = counted.filter((t) => t <= end);
    const gaps = stamps.slice(1).map((t, i) => t - stamps[i]);
    const a = inRun[0];
    const b = inRun[inRun.length - 1];
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    // Ratio changes the page's rule made (the trace's pixels records), from the count's start.
    const drops = records.filter((r) => r[2].startsWith('pixels ') && r[0] >= from - 2500)
      .map((r) => `${r[2].slice(7)} at ${seconds(r[0] - from)}`);
    return {
      canvas,
      drops,
      label,
      screen: `${screen.width}x${screen.height} CSS px at ${screen.deviceScaleFactor}x`,
      rafFps: (stamps.length - 1) * 1000 / (stamps[stamps.length - 1] - stamps[0]),
      slowFrames: gaps.filter((g) => g > 25).length,
      longestGap: Math.max(...gaps),
      gameFps: inRun.length >= 2 && b[0] > a[0] ? (b[1] - a[1]) * 1000 / (b[0] - a[0]) : NaN,
      span: end - from,
      records: inRun.length,
      cutShort: end < to,
      // CPU time a frame, over the whole count (the run's end included, if it came)
      cpu: cpuBefore && cpuAfter ? Object.fromEntries(Object.keys(cpuAfter).map((kind) =>
        [kind, (cpuAfter[kind] - (cpuBefore[kind] || 0)) / (counted.length - 1)])) : null,
    };
  } finally {
    await browser.close();
  }
}

async function framesPerSecond(url, runs, out) {
  say('### 3. Frames per second during a run, WebGL on SwiftShader (on the CPU), ' + runs + ' runs each\n');
  say(`load average (1/5/15 min) before: ${load()}\n`);
  // The phone at each drawing-buffer ratio: forced with ?dpr=N (3 is what the page drew before its
  // cap), and as the page chooses by itself (min(3, 2), lower if frames keep missing their budget).
  const setups = [
    ['desktop', DESKTOP, ''],
    ['phone, ?dpr=3', PHONE, '&dpr=3'],
    ['phone, as the page chooses', PHONE, ''],
    ['phone, ?dpr=1.5', PHONE, '&dpr=1.5'],
    ['phone, ?dpr=1', PHONE, '&dpr=1'],
  ];
  const rows = [];
  for (const [label, screen, query] of setups) {
    const kind = screen === PHONE ? 'phone' : 'desktop';
    const results = [];
    for (let i = 1; i <= runs; ++i) results.push(await framesOnce(url, screen, PLAY[kind], label.replace(/[^a-z0-9.]+/g, '-'), out, query));
    for (const [i, r] of results.entries()) {
      rows.push([label, i + 1, `${r.canvas[0]}x${r.canvas[1]}`, r.rafFps.toFixed(1) + ' fps', r.gameFps.toFixed(1) + ' fps',
        `${r.slowFrames} / ${r.longestGap.toFixed(1)} ms`,
        r.cpu ? `${r.cpu.page.toFixed(1)} / ${r.cpu.gpu.toFixed(1)} / ${r.cpu.rest.toFixed(1)} ms` : '—',
        seconds(r.span) + (r.cutShort ? ' (the run ended)' : '') + `, ${r.records} records` + (r.drops.length ? '; ratio ' + r.drops.join(', ') : ''), '']);
    }
    rows.push([`**${label}, median**`, '', '', median(results.map((r) => r.rafFps)).toFixed(1) + ' fps',
      '**' + median(results.map((r) => r.gameFps)).toFixed(1) + ' fps**', '',
      results.every((r) => r.cpu) ? ['page', 'gpu', 'rest'].map((k) => median(results.map((r) => r.cpu[k])).toFixed(1)).join(' / ') + ' ms' : '',
      '', kind === 'phone' ? '60' : '']);
  }
  say(table(['screen', 'run', 'drawing buffer', 'requestAnimationFrame', 'game\'s frame counter', 'frames over 25 ms / longest',
    'CPU a frame: page / GPU process / rest', 'counted over', 'goal'], rows));
  say(`\nCounting starts ${AFTER_RUN_STARTS_MS} ms after the run's GameManager.OnGameStart; the game's figure is ` +
    '(last "f" - first "f") / their time apart, over the trace records in the same span. CPU a frame is the ' +
    'CPU time of the browser\'s processes over the count (all their threads: SwiftShader draws on several) ' +
    'divided by the frames drawn; unlike the frame rate it barely depends on what else the machine runs. ' +
    '"ratio" lists the page\'s own drops of the drawing buffer\'s ratio (its trace\'s pixels records) from 2.5 s before the count.\n');
  return rows;
}

// ---- 4. Lighthouse ---------------------------------------------------------------------------------
async function lighthouseOnce(url, out, index) {
  const browser = await launch();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, {port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices']});
    if (!result) throw new Error('Lighthouse gave no result');
    writeFileSync(path.join(out, `lighthouse-${index}.json`), result.report);
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error('Lighthouse: ' + lhr.runtimeError.code + ': ' + lhr.runtimeError.message);
    return lhr;
  } finally {
    await browser.close();
  }
}

// Weighted audits below a full score, with the points of the category's 100 that each costs.
function lostPoints(lhr, id) {
  const category = lhr.categories[id];
  const weights = category.auditRefs.reduce((sum, ref) => sum + ref.weight, 0);
  return category.auditRefs
    .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
    .map((ref) => ({id: ref.id, title: lhr.audits[ref.id].title, score: lhr.audits[ref.id].score,
      value: lhr.audits[ref.id].displayValue || '', points: ref.weight * (1 - lhr.audits[ref.id].score) / weights * 100}))
    .sort((a, b) => b.points - a.points);
}

async function lighthouseScores(url, runs, out) {
  say('### 4. Lighthouse ' + (JSON.parse(readFileSync(path.join(HERE, 'node_modules/lighthouse/package.json'))).version) +
    ', mobile preset (its default: simulated 4x slower CPU, 150 ms, 1.6 Mbit/s), ' + runs + ' runs\n');
  say(`load average (1/5/15 min) before: ${load()}\n`);
  const reports = [];
  for (let i = 1; i <= runs; ++i) reports.push(await lighthouseOnce(url, out, i));
  const ids = ['performance', 'accessibility', 'best-practices'];
  const goals = {performance: '>= 0.9', accessibility: '>= 0.9', 'best-practices': '1.0'};
  say(table(['category', ...reports.map((_, i) => 'run ' + (i + 1)), 'median', 'goal'], ids.map((id) => {
    const scores = reports.map((r) => r.categories[id].score);
    return [id, ...scores.map((s) => s.toFixed(2)), median(scores).toFixed(2), goals[id]];
  })));
  const metrics = (r) => r.audits.metrics?.details?.items?.[0] || {};
  say('\n' + table(['metric', ...reports.map((_, i) => 'run ' + (i + 1) + ': simulated / observed')], [
    ['First Contentful Paint', 'firstContentfulPaint', 'observedFirstContentfulPaint'],
    ['Largest Contentful Paint', 'largestContentfulPaint', 'observedLargestContentfulPaint'],
    ['Speed Index', 'speedIndex', 'observedSpeedIndex'],
    ['Total Blocking Time', 'totalBlockingTime', null],
    ['Time to Interactive', 'interactive', null],
  ].map(([name, simulated, observed]) => [name, ...reports.map((r) => {
    const m = metrics(r);
    const shown = (v) => (v === undefined ? '—' : seconds(v));
    return shown(m[simulated]) + (observed ? ' / ' + shown(m[observed]) : '');
  })])));
  say('\n"observed" is what the page did on this machine unthrottled; Lighthouse scores the simulated figures.');
  // The run whose performance score is the median one stands for all.
  const perf = reports.map((r) => r.categories.performance.score);
  const typical = reports[perf.indexOf([...perf].sort((a, b) => a - b)[(perf.length - 1) >> 1])];
  say(`\nAudits that cost points in run ${reports.indexOf(typical) + 1} (the median performance score):\n`);
  const rows = [];
  for (const id of ids) {
    for (const audit of lostPoints(typical, id)) {
      rows.push([id, audit.id, audit.title, audit.value, audit.score.toFixed(2), audit.points.toFixed(1)]);
    }
  }
  say(rows.length ? table(['category', 'audit', 'title', 'value', 'score', 'points lost'], rows) : 'none');
  // Why: the performance audits that carry no weight of their own but failed (diagnostics, opportunities).
  const weighted = new Set(typical.categories.performance.auditRefs.filter((ref) => ref.weight > 0).map((ref) => ref.id));
  const why = typical.categories.performance.auditRefs
    .map((ref) => typical.audits[ref.id])
    .filter((a) => !weighted.has(a.id) && a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative')
    .map((a) => [a.id, a.title, a.displayValue || '', a.score.toFixed(2)]);
  if (why.length) say('\nPerformance diagnostics that failed in that run (no weight of their own):\n\n' + table(['audit', 'title', 'value', 'score'], why));
  const tasks = typical.audits['long-tasks']?.details?.items || [];
  if (tasks.length) {
    say('\nIts longest main-thread tasks (as Lighthouse reports them, with its 4x CPU slowdown):\n\n' +
      table(['script', 'start', 'duration'], tasks.slice(0, 6).map((t) => [
        t.url.startsWith('http') ? new URL(t.url).pathname.slice(1) || 'index.html' : t.url, Math.round(t.startTime) + ' ms', Math.round(t.duration) + ' ms'])));
  }
  const broken = Object.values(typical.audits).filter((a) => a.scoreDisplayMode === 'error').map((a) => a.id);
  if (broken.length || typical.runWarnings.length) {
    const first = Object.values(typical.audits).find((a) => a.scoreDisplayMode === 'error');
    say('\nAudits Lighthouse could not run in that run (none of them carries weight in a score): ' +
      [...broken, ...typical.runWarnings].join(', ') + (first ? '. The first one\'s error: ' + first.errorMessage.slice(0, 200) : '') + '\n');
  }
  say(`\nReports: ${path.relative(ROOT, out)}/lighthouse-N.json.\n`);
  return reports;
}

// ---- main ----------------------------------------------------------------------------------------
const options = parseArguments(process.argv.slice(2));
mkdirSync(options.out, {recursive: true});
const server = await serve(options.site);
try {
  const probe = await launch();
  const version = await probe.version();
  await probe.close();
  say(`## Browser figures: ${path.relative(process.cwd(), options.site) || '.'}\n`);
  say(`${os.cpus()[0]?.model || 'unknown CPU'}, ${os.cpus().length} cores, load average (1/5/15 min) ${load()}; ` +
    `${version}, headless, WebGL on SwiftShader; node ${process.version}; ${new Date().toISOString().slice(0, 10)}\n`);
  if (options.only.includes('weight')) weight(options.site);
  if (options.only.includes('load')) await loadTimes(server.url, options.runs, options.out);
  if (options.only.includes('fps')) await framesPerSecond(server.url, options.runs, options.out);
  if (options.only.includes('lighthouse')) await lighthouseScores(server.url, options.runs, options.out);
} finally {
  server.stop();
}
