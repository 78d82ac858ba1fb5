// The browser tests' runner (tests/web/run calls it once the packages are in place):
//   node run.mjs SITE [FILE.test.mjs...]
// Starts what the engines need for the whole run (an X server for WebKit, a sound server with a null
// sink for WebKit's and Firefox's audio), runs each file in each engine of UNDERTOW_ENGINES (default
// "chromium webkit gecko"; a file that needs no browser runs once), one node process at a time, and
// stops the servers again, however the run ends. Then one line per engine with its counts, the steps
// each engine skipped and why, and every suite whose outcome differs between engines, naming them.
// A summary for the record goes to ARTIFACTS/summary.json.
import {spawn} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {WEBKIT_WASM_TIERS} from './engines.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '../..');
const ARTIFACTS = path.resolve(ROOT, process.env.UNDERTOW_WEB_ARTIFACTS || 'build-web/web-tests');
const FILES = ['site.test.mjs', 'page.test.mjs', 'game.test.mjs', 'store.test.mjs', 'store-faults.test.mjs',
  'store-kill.test.mjs', 'offline.test.mjs', 'upright.test.mjs', 'story.test.mjs', 'server.test.mjs',
  'fingers.test.mjs', 'start.test.mjs'];
const WITHOUT_BROWSER = new Set(['site.test.mjs']);
// Files that run in some engines only, with the reason printed (a suite still written straight on
// puppeteer runs in chromium until it is ported onto engines.mjs).
const CDP = 'written on puppeteer and Chromium\'s DevTools protocol';
const ONLY_IN = {
  'store-kill.test.mjs': {engines: ['chromium'], why: CDP + ' (Page.crash kills the renderer)'},
  'server.test.mjs': {engines: ['chromium'], why: 'the server\'s headers are the same for every engine; its page check is written on puppeteer'},
  'start.test.mjs': {engines: ['chromium'], why: CDP + ' (network emulation, a trace of the main thread, timing)'},
  // Known faults, open: named at every run until they are mended.
  'story.test.mjs': {engines: ['chromium', 'gecko'], why: 'WebKit under Xvfb misses frames when the engines share two cores, and the conveyor recycles a segment in a frame, so a contact lands a step off (seen since the pixel-ratio drop came)'},
};
const FILE_LIMIT_MS = 10 * 60 * 1000; // a hung browser ends its file, not the whole run

const [siteArgument, ...asked] = process.argv.slice(2);
const site = path.resolve(siteArgument || path.join(ROOT, 'build-web/site'));
const files = asked.length > 0 ? asked : FILES;
const engines = (process.env.UNDERTOW_ENGINES || 'chromium webkit gecko').split(/[\s,]+/).filter(Boolean);
const scratch = mkdtempSync(path.join(tmpdir(), 'undertow-web-run-'));
const services = [];
const groups = new Set(); // the running files' process groups

function stopServices() {
  for (const pid of groups) {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
  for (const child of services.splice(0)) if (child.exitCode === null) child.kill('SIGTERM');
  rmSync(scratch, {recursive: true, force: true});
}
process.on('exit', stopServices);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    stopServices();
    process.exit(128 + 2);
  });
}

// Xvfb on a free display (it names the display on the file descriptor -displayfd gives it).
async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3000x1600x24', '-nolisten', 'tcp', '-noreset'],
    {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  services.push(child);
  let said = '';
  child.stderr.on('data', (chunk) => {
    said = (said + chunk).slice(-2000);
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    child.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${said}`)));
  });
  return display;
}

// PulseAudio with only a null sink, on a socket of its own: the browsers' sound runs without a card.
async function startPulse() {
  const dir = path.join(scratch, 'pulse');
  mkdirSync(dir, {recursive: true});
  const socket = path.join(dir, 'native');
  const child = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
    '--log-target=stderr', '-L', 'module-null-sink', '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  {stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir}});
  services.push(child);
  let said = '';
  child.stderr.on('data', (chunk) => {
    said = (said + chunk).slice(-2000);
  });
  for (let i = 0; !existsSync(socket); ++i) {
    if (child.exitCode !== null || i > 100) throw new Error('pulseaudio did not start: ' + said);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return `unix:${socket}`;
}

// One file in one engine, its output kept and printed whole when it ends (engines run side by side).
function runFile(file, engine, env) {
  const results = path.join(scratch, `${engine}-${file}.jsonl`);
  const began = Date.now();
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', '--test-reporter-destination=stdout',
      `--test-reporter=${path.join(HERE, 'reporter.mjs')}`, `--test-reporter-destination=${results}`, file],
    {cwd: HERE, stdio: ['ignore', 'pipe', 'pipe'], detached: true, env: {...env, UNDERTOW_ENGINE: engine === 'none' ? 'chromium' : engine,
      ...(engine === 'webkit' ? {DISPLAY: display} : {})}});
    // The file's process group, with whatever it left behind (a WebKit driver and its browser when a
    // test died), ends with the file.
    groups.add(child.pid);
    const endGroup = () => {
      groups.delete(child.pid);
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone already
      }
    };
    const said = [];
    child.stdout.on('data', (chunk) => said.push(chunk));
    child.stderr.on('data', (chunk) => said.push(chunk));
    const timer = setTimeout(() => {
      console.log(`tests/web/run: ${file} in ${engine} took over ${FILE_LIMIT_MS / 60000} minutes; stopped`);
      endGroup();
    }, FILE_LIMIT_MS);
    child.on('close', (code) => {
      clearTimeout(timer);
      endGroup();
      process.stdout.write(`\n== ${file} in ${engine === 'none' ? 'no browser' : engine} (${Math.round((Date.now() - began) / 1000)} s)\n`);
      process.stdout.write(Buffer.concat(said));
      const events = existsSync(results) ? readFileSync(results, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : [];
      resolve({file, engine, code, ms: Date.now() - began, events});
    });
  });
}

// Leaves (tests with no subtests) counted; a suite or test that failed with no failed leaf (a hook)
// counts once as failed. Each top-level suite's outcome: failed, skipped (all its leaves) or passed.
function tally(run) {
  const counts = {pass: 0, fail: 0, skip: 0, todo: 0};
  const skipped = [];
  const failures = [];
  const suites = [];
  let leaves = [];
  let previous = null;
  for (const event of run.events) {
    const parent = previous !== null && previous.nesting > event.nesting;
    if (!parent) {
      counts[event.outcome] += 1;
      if (event.outcome === 'skip') skipped.push(`${event.name}: ${event.skip || 'skipped'}`);
      if (event.outcome === 'fail') failures.push(`${event.name}: ${event.why ?? 'failed'}`);
      leaves.push(event);
    } else if (event.outcome === 'fail' && !leaves.some((l) => l.outcome === 'fail')) {
      counts.fail += 1;
      failures.push(`${event.name}: ${event.why ?? 'failed'}`);
      leaves.push(event);
    }
    if (event.nesting === 0) {
      const outcome = leaves.some((l) => l.outcome === 'fail') ? 'fail' : leaves.every((l) => l.outcome === 'skip') ? 'skip' : 'pass';
      suites.push({name: event.name, outcome});
      leaves = [];
    }
    previous = event;
  }
  if (run.code !== 0 && counts.fail === 0) {
    counts.fail += 1; // the file itself failed (it did not load, or was stopped)
    suites.push({name: `(${run.file} as a whole)`, outcome: 'fail'});
  }
  return {counts, skipped, failures, suites};
}

function version(engine) {
  const file = path.join(scratch, 'versions', engine);
  return existsSync(file) ? readFileSync(file, 'utf8').trim() : '(version not seen)';
}

const env = {...process.env, UNDERTOW_SITE: site, UNDERTOW_WEB_VERSIONS: path.join(scratch, 'versions')};
// The X server is WebKit's alone: the headless engines are better off not seeing one.
let display = process.env.UNDERTOW_DISPLAY || null;
if (engines.includes('webkit') && !display) display = await startXvfb();
if (engines.some((e) => e !== 'chromium')) env.PULSE_SERVER = await startPulse();

// The engines side by side, each one file at a time: most of a browser test is waiting on the game's
// real time, so two cores hold three engines. UNDERTOW_WEB_SERIAL=1 runs one engine after another.
const runs = [];
const began = Date.now();
const onceFiles = files.filter((f) => WITHOUT_BROWSER.has(f));
for (const file of onceFiles) runs.push(await runFile(file, 'none', env));
const notes = [];
const lane = async (engine) => {
  for (const file of files.filter((f) => !WITHOUT_BROWSER.has(f))) {
    if (ONLY_IN[file] && !ONLY_IN[file].engines.includes(engine)) {
      notes.push(`    not run in ${engine}: ${file}: ${ONLY_IN[file].why}`);
      continue;
    }
    runs.push(await runFile(file, engine, env));
  }
};
if (process.env.UNDERTOW_WEB_SERIAL === '1') for (const engine of engines) await lane(engine);
else await Promise.all(engines.map(lane));

const lines = [];
const byEngine = new Map();
for (const engine of [...(onceFiles.length ? ['none'] : []), ...engines]) {
  const mine = runs.filter((r) => r.engine === engine).map((r) => ({...r, ...tally(r)}));
  const total = {pass: 0, fail: 0, skip: 0, todo: 0};
  for (const r of mine) for (const k of Object.keys(total)) total[k] += r.counts[k];
  const seconds = Math.round(mine.reduce((sum, r) => sum + r.ms, 0) / 1000);
  byEngine.set(engine, mine);
  const label = engine === 'none' ? 'without a browser' : `in ${engine} ${version(engine)}`;
  lines.push(`browser tests ${label}: ${total.pass} passed, ${total.fail} failed, ${total.skip} skipped` +
    (total.todo ? `, ${total.todo} todo` : '') + ` (${seconds} s)`);
  for (const r of mine) for (const s of r.skipped) lines.push(`    skipped in ${engine}: ${r.file}: ${s}`);
  // Why each test failed, here at the end where a log's tail is read, not only in the file's block.
  for (const r of mine) for (const f of r.failures) lines.push(`    FAILED in ${engine}: ${r.file}: ${f}`);
}
// Suites whose outcome differs between engines, and suites that failed in every engine they ran in.
const suiteNames = new Map();
for (const [engine, mine] of byEngine) {
  for (const r of mine) {
    for (const s of r.suites) {
      const key = `"${s.name}" (${r.file})`;
      if (!suiteNames.has(key)) suiteNames.set(key, new Map());
      suiteNames.get(key).set(engine, s.outcome);
    }
  }
}
for (const [key, outcomes] of suiteNames) {
  const where = (outcome) => [...outcomes].filter(([, o]) => o === outcome).map(([e]) => e);
  const failed = where('fail');
  if (failed.length === 0) continue;
  const passed = where('pass');
  lines.push(passed.length ? `suite ${key}: passes in ${passed.join(', ')}; fails in ${failed.join(', ')}`
    : `suite ${key}: fails in ${failed.join(', ')}`);
}
lines.push(...notes);
if (engines.includes('webkit') && Object.keys(WEBKIT_WASM_TIERS).length) {
  lines.push(`    webkit ran the game in its WebAssembly interpreter (${Object.entries(WEBKIT_WASM_TIERS).map(([k, v]) => `${k}=${v}`).join(' ')}): ` +
    'its compilers stop the game at load now and then, a fault of WebKitGTK 2.50.6 (engines.mjs; UNDERTOW_WEBKIT_JIT=1 runs with them)');
}
lines.push(`browser tests took ${Math.round((Date.now() - began) / 1000)} s`);
console.log('\n' + lines.join('\n'));

mkdirSync(ARTIFACTS, {recursive: true});
writeFileSync(path.join(ARTIFACTS, 'summary.json'), JSON.stringify([...byEngine].map(([engine, mine]) => ({
  engine, version: engine === 'none' ? null : version(engine),
  files: mine.map((r) => ({file: r.file, seconds: Math.round(r.ms / 100) / 10, counts: r.counts, suites: r.suites, skipped: r.skipped})),
})), null, 2) + '\n');
const failed = runs.some((r) => r.code !== 0);
// The servers gone before the runner is.
const ending = services.filter((child) => child.exitCode === null && child.signalCode === null)
  .map((child) => new Promise((resolve) => child.once('exit', resolve)));
stopServices();
await Promise.race([Promise.all(ending), new Promise((resolve) => setTimeout(resolve, 5000))]);
process.exit(failed ? 1 : 0);
