// The store's folder in a browser: /undertow, kept in IndexedDB (emscripten's IDBFS database of that
// name, in IDBFS's own format, so that its load reads what we write).
//
// Read: before main(), the folder is filled from IndexedDB (FS.syncfs(true)). Written: only the files the
// game's store says it changed (written, or moved away), each as it is then, in one IndexedDB transaction
// a push: a transaction is whole or nothing, so a push cut short leaves the old store whole, and nothing
// else of the folder is ever copied or deleted. (FS.syncfs(false) makes IndexedDB a copy of the whole
// folder: from a tab whose folder is stale it would put old progress back over newer progress.) Only the
// tab that holds the store's lock writes (the page says so with Module.undertowStoreWriter); a push that
// fails (storage full or refused) is kept and tried again at the next change, and the page says so.
//
// The page (loader.js) gives Module.undertowPage = {note(kind, text)} for the lines a player should read.
Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
  var folder = '/undertow';
  var waitLimit = 10000; // ms; a browser whose IndexedDB never answers (seen on old Safari) still plays
  var page = Module['undertowPage'] || {note: function() {}};
  var notKept = 'Progress will not be kept: this browser does not let the game store it.';
  var args = Module['arguments'] || [];
  var readOnly = function() {
    if (args.indexOf('--store-read-only') < 0) args.push('--store-read-only');
  };

  var pending = new Map(); // path -> true (write it as it is now) or false (delete it)
  var pushing = false;
  var faulted = false;
  var mounted = false;

  function writer() {
    return mounted && Module['undertowStoreWriter'] === true && args.indexOf('--store-read-only') < 0;
  }

  function push() {
    if (pushing || pending.size === 0 || !writer()) return;
    pushing = true;
    var batch = pending;
    pending = new Map();
    var settled = false;
    var done = function(error) {
      if (settled) return;
      settled = true;
      pushing = false;
      if (error) {
        // Kept for the next change (newer news of a file wins); the store in IndexedDB is as it was.
        batch.forEach(function(present, path) {
          if (!pending.has(path)) pending.set(path, present);
        });
        var name = error && error.name ? error.name : String(error);
        console.info('undertow: the store could not be saved in IndexedDB (' + name + ')');
        faulted = true;
        page.note('store', name === 'QuotaExceededError'
          ? 'Progress could not be saved: the browser\'s storage for this site is full. It is tried again at the next change.'
          : 'Progress could not be saved (' + name + '). It is tried again at the next change.');
        return;
      }
      if (faulted) {
        faulted = false;
        page.note('store', '');
      }
      Module['undertowStorePushes'] = (Module['undertowStorePushes'] || 0) + 1;
      push();
    };
    IDBFS.getDB(folder, function(error, db) {
      if (error) return done(error);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
        batch.forEach(function(present, path) {
          var stat = null;
          try {
            stat = present ? FS.stat(path) : null;
          } catch (e) {
            stat = null; // gone again since: deleted, as it now is
          }
          if (stat && FS.isFile(stat.mode)) {
            files.put({timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
          } else {
            files.delete(path);
          }
        });
      } catch (e) {
        return done(e);
      }
      transaction.oncomplete = function() { done(null); };
      transaction.onabort = function() { done(transaction.error || 'AbortError'); };
      transaction.onerror = function(event) {
        event.preventDefault(); // the transaction's abort reports it
      };
      // Committed at once: a tab closed right after asked for nothing more.
      if (typeof transaction.commit === 'function') transaction.commit();
    });
  }

  Module['undertowStore'] = {
    changed: function(path, present) {
      if (!writer()) return;
      pending.set(path, present);
      push();
    },
    said: function(line) {
      // The game's line, without the folder: the player knows no folders here.
      page.note('store', line.split(folder + '/').join(''));
    },
    push: push,
    pending: function() { return pending.size + (pushing ? 1 : 0); },
  };

  // Leaving: whatever the frame left unsaved is saved and pushed now, not at the next frame that never
  // comes.
  var leave = function() {
    if (!writer()) return;
    if (typeof Module['_undertowStoreFlush'] === 'function') Module['_undertowStoreFlush']();
    push();
  };
  window.addEventListener('pagehide', leave);
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') leave();
  });

  try {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
  } catch (error) {
    console.info('undertow: no IDBFS (' + error + '); the store lives in memory');
    page.note('kept', notKept);
    return;
  }
  if (typeof indexedDB === 'undefined') {
    page.note('kept', notKept);
    return;
  }
  addRunDependency('undertow-store');
  var settled = false;
  var settle = function(ok) {
    if (settled) return;
    settled = true;
    if (ok) mounted = true;
    else page.note('kept', notKept);
    removeRunDependency('undertow-store');
  };
  // Too late an answer would fill the folder under a running game: the game then only reads, never
  // writes defaults over what IndexedDB holds.
  var timer = setTimeout(function() {
    console.info('undertow: IndexedDB did not answer in ' + waitLimit / 1000 + ' s; playing without it');
    readOnly();
    settle(false);
  }, waitLimit);
  FS.syncfs(true, function(error) {
    clearTimeout(timer);
    if (error) {
      console.info('undertow: IndexedDB cannot be read (' + error + '); the store lives in memory');
    }
    settle(!error);
  });
}]);
