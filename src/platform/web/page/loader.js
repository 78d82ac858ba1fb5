// The page's behaviour, in the order it happens:
//  1. The query becomes the game's arguments: ?seed=N → --seed N, ?trace=1 → --trace - (one JSON record
//     a line on standard output, which goes to console.log unchanged and is kept, as the line, in
//     window.undertowTrace), ?dev=1 → --dev.
//  2. The store's Web Lock ("undertow-store") is asked for and held for the page's life. Not granted: the
//     game is open in another tab, so this one gets --store-read-only and a note. No Web Locks: play on.
//  3. Once the loader's logo is shown, undertow.wasm and undertow.data are downloaded here, with a
//     progress bar (sizes from the build-info block make_site writes into the page, else
//     Content-Length); the wasm is compiled while the data still arrives. A failed download shows a
//     message and a retry button.
//  4. The global Module that emscripten's undertow.js expects is set up, then undertow.js is added: it
//     gets the wasm through Module.instantiateWasm and the data through Module.getPreloadedPackage.
//  5. Before main(), the store folder /undertow is IDBFS, filled from IndexedDB. IndexedDB missing or
//     failing: play on in memory with a note that progress will not be kept.
//  6. The game's first frame hides the loader (the game then shows its own loading screen); the service
//     worker is registered then (https or localhost only), so its copy of the build does not compete
//     with the first download. Installed as an app, the page asks for lasting storage.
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

  // One note at most: each says that progress will not be kept, the first with its reason.
  function addNote(text) {
    const note = $('note');
    if (!note.hidden) return;
    note.textContent = text;
    note.hidden = false;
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
      if (/^-?\d+$/.test(seed)) args.push('--seed', seed);
      else console.info('undertow page: ignoring ?seed=' + seed + ' (not a whole number)');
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
  let storeLock = null;
  function askStoreLock() {
    if (storeLock) return storeLock;
    if (!navigator.locks || typeof navigator.locks.request !== 'function') return (storeLock = Promise.resolve('none'));
    storeLock = new Promise((resolve) => {
      navigator.locks.request('undertow-store', {ifAvailable: true}, (lock) => {
        if (!lock) {
          resolve('taken');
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

  // ---- 3. Downloads with progress --------------------------------------------------------------------
  function readBuildInfo() {
    try {
      return JSON.parse($('build-info').textContent || '{}');
    } catch (e) {
      return {};
    }
  }

  class DownloadError extends Error {}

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
  async function download(name) {
    const expected = (buildInfo.sizes && buildInfo.sizes[name]) || 0;
    let response;
    try {
      response = await fetch(name);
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
      throw new DownloadError(name + ' does not belong to this version of the page (' + length + ' bytes, not ' + expected + ')');
    }
    return length === buffer.buffer.byteLength ? buffer.buffer : buffer.buffer.slice(0, length);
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

  // ---- 5. The store: IDBFS at /undertow --------------------------------------------------------------
  const storeTimeout = 10000; // ms; a browser whose IndexedDB never answers (seen on old Safari) still plays
  function mountStore(module, args) {
    const notKept = 'Progress will not be kept: this browser does not let the game store it.';
    /* global FS, IDBFS */
    try {
      FS.mkdir('/undertow');
      FS.mount(IDBFS, {}, '/undertow');
    } catch (error) {
      console.info('undertow page: no IDBFS (' + error + '); the store lives in memory');
      addNote(notKept);
      return;
    }
    if (typeof indexedDB === 'undefined') {
      addNote(notKept);
      return;
    }
    module.addRunDependency('undertow-store');
    let settled = false;
    const settle = (ok) => {
      if (settled) return;
      settled = true;
      if (!ok) addNote(notKept);
      module.removeRunDependency('undertow-store');
    };
    // Too late an answer would fill the folder under a running game: it then only reads, never writes
    // defaults over what IndexedDB holds. Module.arguments is the array main() will be called with.
    const timer = setTimeout(() => {
      console.info('undertow page: IndexedDB did not answer in ' + storeTimeout / 1000 + ' s; playing without it');
      if (!args.includes('--store-read-only')) args.push('--store-read-only');
      settle(false);
    }, storeTimeout);
    FS.syncfs(true, (error) => {
      clearTimeout(timer);
      if (error) console.info('undertow page: IndexedDB cannot be read (' + error + '); the store lives in memory');
      settle(!error);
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
      await logoShown();
      preloadScript();
      const [lock] = await Promise.all([
        locked,
        fetchOnce(files.wasm, (bytes) => WebAssembly.compile(bytes).catch((error) => {
          throw new DownloadError(files.wasm + ' is damaged (' + error.message + ')');
        })),
        fetchOnce(files.data, (bytes) => bytes),
      ]);
      if (!configured) startGame(lock, await arrived[files.wasm], await arrived[files.data]);
      if (!scriptLoaded) {
        await loadScript(files.script);
        scriptLoaded = true;
      }
    } catch (error) {
      if (error instanceof DownloadError) {
        const offline = navigator.onLine === false ? ' You seem to be offline.' : '';
        showFault('The game could not be loaded: ' + error.message + '.' + offline, {label: 'Try again', run: start});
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
      addNote('The game is open in another tab: progress made here will not be kept.');
    }
    let dataHandedOver = false;
    const module = {
      arguments: args,
      canvas: $('canvas'),
      print: printed,
      printErr: (text) => console.info(text),
      preRun: [() => mountStore(module, args)],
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
        requestAnimationFrame(() => requestAnimationFrame(hideLoader));
        registerWorker();
      },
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
