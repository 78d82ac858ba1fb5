// The page's behaviour, in the order it happens:
//  1. The query becomes the game's arguments: ?seed=N → --seed N, ?trace=1 → --trace - (one JSON record
//     a line on standard output, which goes to console.log unchanged and is kept, as the line, in
//     window.undertowTrace), ?dev=1 → --dev.
//  2. The store's Web Lock ("undertow-store") is asked for and held for the page's life. Not granted: the
//     game is open in another tab, so this one gets --store-read-only and a note, and waits in the lock's
//     queue: once the other tab has gone, this one reloads (its store and the game's numbers read afresh
//     from IndexedDB), and a note says progress here is now kept. No Web Locks: play on.
//  3. Once the loader's logo is shown (at once when the service worker answers the page: its copy
//     competes with nothing), undertow.wasm and undertow.data (what the game's loading screen needs)
//     are downloaded here, with a progress bar (sizes from the build-info block make_site writes
//     into the page, else Content-Length); the wasm is compiled while the data still arrives. Then the
//     main scene's pack follows (packs.js), while the game starts and shows its loading screen; the
//     sounds' pack once the start screen is up. A failed download shows a message and a retry button;
//     the sounds are tried three times, then the game hears they will not come.
//  4. The global Module that emscripten's undertow.js expects is set up, then undertow.js is added: it
//     gets the wasm through Module.instantiateWasm and the data through Module.getPreloadedPackage.
//  5. Before main(), the store folder /undertow is filled from IndexedDB, and only the lock's holder
//     writes it back, file by file (store.js, inside undertow.js). IndexedDB missing or failing: play on
//     in memory with a note that progress will not be kept.
//  6. The game's first frame on screen hides the loader (the game then shows its own loading screen);
//     the service worker is registered when the game starts (https or localhost only), so its copy of
//     the build does not compete with the first download. Installed as an app, the page asks for
//     lasting storage.
//  7. The first tap asks for fullscreen, then a landscape lock, each only where the browser has it, a
//     refusal ignored; audio the browser held back until a gesture is resumed.
//  8. An abort, an uncaught error or a non-zero exit of the game shows one clear message, never a
//     frozen canvas. Standard error goes to console.info: the game's informational lines are no errors.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const buildInfo = readBuildInfo();
  const files = {wasm: 'undertow.wasm', data: 'undertow.data', script: 'undertow.js'};

  // ---- 8. Faults and notes ---------------------------------------------------------------------------
  let faulted = false;
  function showFault(message, action) {
    if (faulted) return;
    faulted = true;
    $('fault-text').textContent = message;
    const button = $('fault-retry');
    button.hidden = !action;
    if (action) {
      button.textContent = action.label;
      button.onclick = () => {
        faulted = false;
        $('fault').hidden = true;
        action.run();
      };
    }
    $('fault').hidden = false;
    if (action) button.focus();
    console.info('undertow page: ' + message);
  }

  const restart = {label: 'Restart', run: () => location.reload()};

  function canDraw() {
    const probe = document.createElement('canvas');
    try {
      return Boolean(probe.getContext('webgl2') || probe.getContext('webgl') || probe.getContext('2d'));
    } catch (e) {
      return false;
    }
  }

  function gameStopped(reason) {
    if (!canDraw()) {
      showFault('This browser cannot draw the game: it has neither WebGL nor a 2D canvas.');
      return;
    }
    const text = String(reason || 'unknown fault').replace(/^Aborted\((.*)\)$/s, '$1');
    showFault('The game stopped unexpectedly (' + text + '). Restart to play again; your progress up to now is kept.', restart);
  }

  // One line on the sand below the game's buttons. Notes come by kind (the store's lock, the store's
  // file, storage that keeps nothing): the newest shows, an empty text takes its kind back.
  const notes = new Map();
  function note(kind, text) {
    notes.delete(kind);
    if (text) notes.set(kind, text);
    const shown = $('note');
    const last = Array.from(notes.values()).pop();
    shown.textContent = last || '';
    shown.hidden = !last;
  }

  window.addEventListener('error', (event) => {
    if (/ResizeObserver loop/.test(event.message || '')) return;
    gameStopped(event.error && event.error.message ? event.error.message : event.message);
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    gameStopped(reason && reason.message ? reason.message : reason);
  });

  // ---- Phone conventions: no long-press menu, no selection, no double-tap zoom ----------------------
  for (const type of ['contextmenu', 'selectstart', 'dblclick', 'gesturestart']) {
    document.addEventListener(type, (event) => {
      if (!$('fault').contains(event.target)) event.preventDefault();
    }, {passive: false});
  }

  // ---- 1. Arguments from the query -------------------------------------------------------------------
  function gameArguments() {
    const query = new URLSearchParams(location.search);
    const args = [];
    const seed = query.get('seed');
    if (seed !== null) {
      // The program takes 0 to 2^64 - 1 and refuses the rest; a seed it would refuse is ignored here.
      if (/^\d{1,20}$/.test(seed) && BigInt(seed) <= 18446744073709551615n) args.push('--seed', seed);
      else console.info('undertow page: ignoring ?seed=' + seed + ' (not a whole number from 0 to 2^64 - 1)');
    }
    if (query.get('trace') === '1') {
      args.push('--trace', '-');
      window.undertowTrace = traceRecords;
    }
    if (query.get('dev') === '1') args.push('--dev');
    return args;
  }

  // The trace's records stay in the page as well as on the console: a browser whose driver cannot read
  // the console from the page's first line is read the same way as every other.
  const traceRecords = [];
  function printed(text) {
    if (window.undertowTrace === traceRecords && text.charAt(0) === '{') traceRecords.push(text);
    console.log(text);
  }

  // ---- 2. The store's lock: one tab writes, the others read ----------------------------------------
  // Asked once: a retry after a failed download must not find the lock this page already holds.
  const lockName = 'undertow-store';
  const tookOverKey = 'undertow-took-over';
  let storeLock = null;
  function askStoreLock() {
    if (storeLock) return storeLock;
    if (!navigator.locks || typeof navigator.locks.request !== 'function') return (storeLock = Promise.resolve('none'));
    storeLock = new Promise((resolve) => {
      navigator.locks.request(lockName, {ifAvailable: true}, (lock) => {
        if (!lock) {
          resolve('taken');
          waitForStoreLock();
          return undefined;
        }
        resolve('held');
        return new Promise(() => {}); // never settles: the lock goes with the page
      }).catch((error) => {
        console.info('undertow page: no store lock (' + error + '); playing on');
        resolve('none');
      });
    });
    return storeLock;
  }

  // In the lock's queue behind the tab that holds it. Granted, this page's store and the game's numbers
  // are stale (the other tab may have saved since this one read them), so the page reloads: the new page
  // reads the store afresh from IndexedDB before it writes anything. The lock is let go with this page;
  // should another waiting tab take it first, the new page reads only and waits again.
  function waitForStoreLock() {
    navigator.locks.request(lockName, () => {
      try {
        sessionStorage.setItem(tookOverKey, '1');
      } catch (e) {
        // no session storage: the note after the reload is lost, nothing else
      }
      console.info('undertow page: the other tab has gone; reloading to keep progress here');
      location.reload();
      return new Promise(() => {});
    }).catch(() => {});
  }

  function tookOver() {
    try {
      const took = sessionStorage.getItem(tookOverKey) === '1';
      sessionStorage.removeItem(tookOverKey);
      return took;
    } catch (e) {
      return false;
    }
  }

  // ---- 3. Downloads with progress --------------------------------------------------------------------
  function readBuildInfo() {
    try {
      return JSON.parse($('build-info').textContent || '{}');
    } catch (e) {
      return {};
    }
  }

  class DownloadError extends Error {}
  // A file of another build or a damaged one: the page itself may be the stale part, so the retry loads
  // the page again.
  class StaleError extends DownloadError {}

  const progress = {loaded: {}, total: Object.assign({}, buildInfo.sizes)};
  function showProgress() {
    let loaded = 0;
    let total = 0;
    let known = true;
    for (const name of [files.wasm, files.data]) {
      loaded += progress.loaded[name] || 0;
      if (progress.total[name]) total += progress.total[name];
      else known = false;
    }
    const fill = $('loader-fill');
    const mb = (n) => (n / 1048576).toFixed(1);
    if (known && total > 0) {
      const share = Math.min(1, loaded / total);
      fill.classList.remove('unknown');
      fill.style.transform = 'scaleX(' + share.toFixed(4) + ')';
      $('loader').setAttribute('aria-valuenow', String(Math.round(share * 100)));
      $('loader-status').textContent = 'Loading… ' + mb(loaded) + ' of ' + mb(total) + ' MB';
    } else {
      fill.classList.add('unknown');
      $('loader-status').textContent = 'Loading… ' + mb(loaded) + ' MB';
    }
  }

  // The whole file as an ArrayBuffer of exactly its length. A size from the build that does not match
  // means the host changed builds mid-load: an error, never a mixed game.
  const tries = {};
  async function download(name) {
    const expected = (buildInfo.sizes && buildInfo.sizes[name]) || 0;
    // A retry goes past the HTTP cache: the copy that failed may be the one it holds.
    const again = (tries[name] = (tries[name] || 0) + 1) > 1;
    let response;
    try {
      response = await fetch(name, again ? {cache: 'reload'} : {});
    } catch (error) {
      throw new DownloadError(name + ' could not be downloaded (' + error.message + ')');
    }
    if (!response.ok) throw new DownloadError(name + ' could not be downloaded (HTTP ' + response.status + ')');
    const encoding = response.headers.get('Content-Encoding');
    const plainLength = !encoding || encoding === 'identity' ? Number(response.headers.get('Content-Length')) : 0;
    const total = expected || plainLength || 0;
    progress.total[name] = total;
    let buffer;
    let length = 0;
    try {
      if (response.body && typeof response.body.getReader === 'function') {
        const reader = response.body.getReader();
        buffer = new Uint8Array(total || 1 << 20);
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          if (length + value.length > buffer.length) {
            const grown = new Uint8Array(Math.max(buffer.length * 2, length + value.length));
            grown.set(buffer.subarray(0, length));
            buffer = grown;
          }
          buffer.set(value, length);
          length += value.length;
          progress.loaded[name] = length;
          showProgress();
        }
      } else {
        buffer = new Uint8Array(await response.arrayBuffer());
        length = buffer.length;
        progress.loaded[name] = length;
        showProgress();
      }
    } catch (error) {
      progress.loaded[name] = 0;
      throw new DownloadError(name + ' stopped downloading (' + error.message + ')');
    }
    if (expected && length !== expected) {
      progress.loaded[name] = 0;
      throw new StaleError(name + ' does not belong to this version of the page (' + length + ' bytes, not ' + expected + ')');
    }
    const bytes = length === buffer.buffer.byteLength ? buffer.buffer : buffer.buffer.slice(0, length);
    await checkDigest(name, bytes);
    return bytes;
  }

  // Where the browser can hash (secure pages), the file must be the build's to the last byte.
  async function checkDigest(name, bytes) {
    const wanted = buildInfo.sha256 && buildInfo.sha256[name];
    if (!wanted || !window.crypto || !crypto.subtle) return;
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    let binary = '';
    for (const byte of digest) binary += String.fromCharCode(byte);
    if ('sha256-' + btoa(binary) !== wanted) {
      progress.loaded[name] = 0;
      throw new StaleError(name + ' is damaged: it is not the file of this version of the page');
    }
  }

  // Each file once: a retry downloads only what has not arrived.
  const arrived = {};
  function fetchOnce(name, then) {
    if (!arrived[name]) {
      arrived[name] = download(name).then(then).catch((error) => {
        delete arrived[name];
        throw error;
      });
    }
    return arrived[name];
  }

  // The loader's logo first: on a slow link the big downloads would otherwise share the line with it
  // and keep the page blank for seconds.
  function logoShown() {
    const logo = document.querySelector('#loader img');
    const loaded = !logo || logo.complete ? Promise.resolve() : new Promise((resolve) => {
      logo.addEventListener('load', resolve, {once: true});
      logo.addEventListener('error', resolve, {once: true});
      setTimeout(resolve, 1500);
    });
    // Loaded is not yet painted: the downloads wait until the browser has reported the page's largest
    // paint (the logo), so nothing the game needs counts towards it. Where paints are not reported, two
    // frames stand for it.
    return loaded.then(() => new Promise((resolve) => {
      const done = () => setTimeout(resolve, 0);
      if (typeof PerformanceObserver !== 'function' ||
          !(PerformanceObserver.supportedEntryTypes || []).includes('largest-contentful-paint')) {
        requestAnimationFrame(() => requestAnimationFrame(done));
        return;
      }
      let finished = false;
      const finish = () => {
        if (finished) return;
        finished = true;
        observer.disconnect();
        done();
      };
      const observer = new PerformanceObserver((list) => {
        if (list.getEntries().length > 0) finish();
      });
      observer.observe({type: 'largest-contentful-paint', buffered: true});
      setTimeout(finish, 1000);
    }));
  }

  // The canvas's WebGL context made now, while the page waits for its downloads, not in the game's
  // window task (making it and switching its extensions on were half of that task). SDL's renderer asks
  // for this context, and a canvas hands out the context it already has: the attributes are the ones
  // SDL asks for (EGL's choice from SDL's defaults: no alpha, depth, no stencil, no multisampling), and
  // the extensions the ones emscripten switches on (every one but the debugging ones and lose_context).
  // Without WebGL nothing is made, and SDL's software renderer takes the canvas's 2D context as before.
  let canvasPrepared = false;
  function prepareCanvas() {
    if (canvasPrepared) return;
    canvasPrepared = true;
    let gl = null;
    try {
      gl = $('canvas').getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});
    } catch (e) {
      return; // no WebGL: the game finds out for itself
    }
    // A few extensions a task (each costs a round trip to the GPU process).
    const names = ((gl && gl.getSupportedExtensions()) || []).filter((n) => !n.includes('lose_context') && !n.includes('debug'));
    const some = () => {
      for (const name of names.splice(0, 4)) gl.getExtension(name);
      if (names.length) setTimeout(some, 0);
    };
    setTimeout(some, 0);
  }

  // undertow.js downloads with the rest; it runs only once Module is set up (loadScript).
  let preloaded = false;
  function preloadScript() {
    if (preloaded) return;
    preloaded = true;
    const link = document.createElement('link');
    link.rel = 'preload';
    link.as = 'script';
    link.href = files.script;
    document.head.appendChild(link);
  }

  // A retry asks at an address of its own: WebKit answers a second script of the same address with the
  // first one's failure and never asks the network again.
  let scriptTries = 0;
  function loadScript(src) {
    scriptTries += 1;
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = scriptTries === 1 ? src : src + '?try=' + scriptTries;
      script.async = false;
      script.onload = () => resolve();
      script.onerror = () => {
        script.remove();
        reject(new DownloadError(src + ' could not be downloaded'));
      };
      document.body.appendChild(script);
    });
  }

  // ---- 7. The first tap: fullscreen, landscape, sound ----------------------------------------------
  const audioContexts = [];
  function watchAudioContexts() {
    for (const name of ['AudioContext', 'webkitAudioContext']) {
      const Base = window[name];
      if (typeof Base !== 'function') continue;
      window[name] = class extends Base {
        constructor(...options) {
          super(...options);
          audioContexts.push(this);
        }
      };
    }
  }

  function resumeHeldAudio() {
    for (const context of audioContexts) {
      // Only a context that never ran: one the game suspended itself is the game's business.
      if (context.state === 'running') context.undertowRan = true;
      else if (context.state === 'suspended' && !context.undertowRan) context.resume().catch(() => {});
    }
  }

  let firstTapDone = false;
  function onGesture() {
    resumeHeldAudio();
    if (firstTapDone || faulted) return;
    firstTapDone = true;
    const root = document.documentElement;
    const lockLandscape = () => {
      if (screen.orientation && typeof screen.orientation.lock === 'function') {
        screen.orientation.lock('landscape').catch(() => {});
      }
    };
    const enter = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!document.fullscreenElement && typeof enter === 'function') {
      try {
        const asked = enter.call(root, {navigationUI: 'hide'});
        if (asked && typeof asked.then === 'function') asked.then(lockLandscape, lockLandscape);
        else lockLandscape();
      } catch (e) {
        lockLandscape();
      }
    } else {
      lockLandscape();
    }
  }
  // Browsers count pointerup (touch) and keydown as the gestures that unlock fullscreen and sound.
  window.addEventListener('pointerup', onGesture, {capture: true, passive: true});
  window.addEventListener('keydown', onGesture, {capture: true, passive: true});

  // ---- 6. The service worker -------------------------------------------------------------------------
  function registerWorker() {
    // Installed, the game asks for its storage to be kept when the device runs short (a browser tab
    // is not asked: some browsers would put a permission prompt in front of the game).
    const installed = ['fullscreen', 'standalone'].some((mode) => matchMedia('(display-mode: ' + mode + ')').matches);
    if (installed && navigator.storage && typeof navigator.storage.persist === 'function') {
      navigator.storage.persist().catch(() => {});
    }
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.info('undertow page: no offline copy (' + error + ')');
    });
  }

  // ---- 3. The packs: the main scene now, the sounds once the start screen is up ----------------------
  const packs = window.undertowPacks;
  const scenePack = 'undertow-scene.pack';
  const soundPack = 'undertow-sounds.pack';

  // The game's loading screen waits for this one: a failure is the page's to show, with a retry.
  function fetchScenePack() {
    if (!packs.names.includes(scenePack)) return;
    packs.fetch(scenePack).catch((error) => {
      const offline = navigator.onLine === false ? ' You seem to be offline.' : '';
      showFault('The game could not be loaded: ' + error.message + '.' + offline, {label: 'Try again', run: fetchScenePack});
    });
  }

  // Nobody hears a sound before the first tap; a player who plays on without one would wonder, so a
  // pack that fails three times is the game's fault to report.
  const soundTries = [0, 1000, 3000]; // ms before each
  async function fetchSoundPack() {
    if (!packs.names.includes(soundPack)) return;
    let last = null;
    for (const wait of soundTries) {
      await new Promise((resolve) => setTimeout(resolve, wait));
      try {
        await packs.fetch(soundPack);
        return;
      } catch (error) {
        last = error;
        console.info('undertow page: ' + error.message);
      }
    }
    packs.giveUp(soundPack, last.reason || last.message);
  }

  // The game says when a scene's first frame is on screen: the first is its loading screen, the next
  // its start screen.
  let scenesShown = 0;
  function sceneShown(name) {
    ++scenesShown;
    // For profilers and the benchmark (bench/web): when the player saw each scene.
    if (performance.mark) performance.mark('undertow-shown:' + name);
    if (scenesShown === 1) hideLoader();
    if (scenesShown === 2) fetchSoundPack();
  }

  function hideLoader() {
    const loader = $('loader');
    loader.classList.add('done');
    setTimeout(() => {
      loader.hidden = true;
    }, 300);
  }

  // ---- 4. Module and the game ------------------------------------------------------------------------
  let configured = false;
  let scriptLoaded = false;
  async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
      showFault('This browser cannot run the game: it has no WebAssembly.');
      return;
    }
    try {
      const locked = askStoreLock();
      // A page the worker answers gets the files from its copy: nothing would share a line with the
      // logo, so there is nothing to wait for.
      if (!(navigator.serviceWorker && navigator.serviceWorker.controller)) await logoShown();
      prepareCanvas();
      preloadScript();
      const [lock] = await Promise.all([
        locked,
        fetchOnce(files.wasm, (bytes) => WebAssembly.compile(bytes).catch((error) => {
          throw new DownloadError(files.wasm + ' is damaged (' + error.message + ')');
        })),
        fetchOnce(files.data, (bytes) => bytes),
      ]);
      fetchScenePack();
      if (!configured) startGame(lock, await arrived[files.wasm], await arrived[files.data]);
      if (!scriptLoaded) {
        await loadScript(files.script);
        scriptLoaded = true;
      }
    } catch (error) {
      if (error instanceof DownloadError) {
        const offline = navigator.onLine === false ? ' You seem to be offline.' : '';
        const retry = error instanceof StaleError ? {label: 'Try again', run: () => location.reload()} : {label: 'Try again', run: start};
        showFault('The game could not be loaded: ' + error.message + '.' + offline, retry);
      } else {
        gameStopped(error && error.message ? error.message : error);
      }
    }
  }

  function startGame(lock, wasmModule, data) {
    configured = true;
    const args = gameArguments();
    if (lock === 'taken') {
      args.push('--store-read-only');
      note('lock', 'The game is open in another tab: progress made here will not be kept.');
    } else if (tookOver() && lock === 'held') {
      note('lock', 'The other tab has closed: progress made here is now kept.');
    }
    let dataHandedOver = false;
    const module = {
      arguments: args,
      canvas: $('canvas'),
      // store.js: only the lock's holder writes the store back (no Web Locks: one tab is all there is).
      undertowStoreWriter: lock !== 'taken',
      undertowPage: {note},
      print: printed,
      printErr: (text) => console.info(text),
      instantiateWasm: (imports, success) => {
        const compiled = wasmModule;
        wasmModule = null;
        delete arrived[files.wasm];
        WebAssembly.instantiate(compiled, imports)
          .then((instance) => success(instance, compiled))
          .catch((error) => gameStopped('the game cannot start: ' + error.message));
        return {};
      },
      getPreloadedPackage: (name, size) => {
        if (dataHandedOver || !/undertow\.data$/.test(name)) return null;
        if (size !== data.byteLength) {
          showFault('The game\'s files are from two different versions (an update arrived while loading).', restart);
          throw new Error('undertow.data is ' + data.byteLength + ' bytes, undertow.js expects ' + size);
        }
        dataHandedOver = true;
        // The page lets go of its copies once the game has them (a phone's memory is short).
        const handed = data;
        data = null;
        delete arrived[files.data];
        return handed;
      },
      onRuntimeInitialized: () => {
        packs.gameReady(module);
        registerWorker();
      },
      undertowSceneShown: sceneShown,
      // The game ended itself on a fault it has named (a file that is missing or never came).
      undertowStopped: (reason) => gameStopped(reason),
      onAbort: (what) => gameStopped(what),
      quit: (status, toThrow) => {
        if (status !== 0) gameStopped('exit status ' + status);
        throw toThrow;
      },
    };
    window.Module = module;
  }

  watchAudioContexts();
  showProgress();
  start();
})();
