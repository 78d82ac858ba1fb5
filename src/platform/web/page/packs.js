// The game's files that come after it has started (tools/web/pack_assets sorts them): the main scene
// with its pictures, downloaded as soon as the game's own files are in, while its loading screen shows;
// and the sounds, downloaded once the start screen is up, since no browser plays a sound before the
// first tap. make_site lists each pack's files, in order and with their sizes, in the build-info block.
//
// A pack is its files' bytes one after the other. Each file is written into the game's file system
// (/share/undertow/...) as soon as its last byte is in, and the game is told (undertowFileArrived):
// its scene load waits for the scene and its pictures, a sound asked to play before its clip is here
// starts when the clip comes. Before the game's main() runs, every file still on its way is announced
// (undertowFileExpected); a pack whose download fails for good has its missing files reported
// (undertowFileFailed), which the game treats as it treats a missing file.
//
// make_site puts this file inline in the page before loader.js, which drives it through
// window.undertowPacks.
'use strict';

window.undertowPacks = (() => {
  const ROOT = '/share/undertow/';
  const listings = (() => {
    try {
      return JSON.parse(document.getElementById('build-info').textContent || '{}').packs || {};
    } catch (e) {
      return {};
    }
  })();

  // message: the whole sentence for the page; reason: the short why, for the game's fault line.
  class PackError extends Error {
    constructor(message, reason) {
      super(message);
      this.reason = reason;
    }
  }

  let game = null; // the game's Module, once its runtime is up
  const early = []; // [path, bytes] that came before it
  const delivered = new Set();
  const running = {}; // pack name -> its download's promise

  function write(path, bytes) {
    /* global FS */
    const full = ROOT + path;
    FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
    FS.writeFile(full, bytes);
    game.ccall('undertowFileArrived', null, ['string'], [full]);
  }

  function handOver(path, bytes) {
    delivered.add(path);
    if (game) write(path, bytes);
    else early.push([path, bytes]);
  }

  // The game's runtime is up and main() has not run yet: it hears of every file still on its way,
  // then gets those that came meanwhile.
  function gameReady(module) {
    game = module;
    for (const listing of Object.values(listings)) {
      for (const [path] of listing) {
        if (!delivered.has(path)) game.ccall('undertowFileExpected', null, ['string'], [ROOT + path]);
      }
    }
    for (const [path, bytes] of early.splice(0)) write(path, bytes);
  }

  // Reads the pack as it streams in; each file goes to the game when complete. A retry downloads the
  // pack again and hands over only what had not come.
  async function download(name) {
    const listing = listings[name];
    if (!listing) throw new PackError(name + ' is not listed in this page', 'not listed in this page');
    const total = listing.reduce((sum, [, size]) => sum + size, 0);
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      throw new PackError(name + ' could not be downloaded (' + error.message + ')', error.message);
    }
    if (!response.ok) throw new PackError(name + ' could not be downloaded (HTTP ' + response.status + ')', 'HTTP ' + response.status);
    const reader = response.body.getReader();
    let index = 0; // the file being filled
    let file = new Uint8Array(listing.length ? listing[0][1] : 0);
    let filled = 0;
    let received = 0;
    const next = () => {
      while (index < listing.length && filled === listing[index][1]) {
        if (!delivered.has(listing[index][0])) handOver(listing[index][0], file);
        ++index;
        file = new Uint8Array(index < listing.length ? listing[index][1] : 0);
        filled = 0;
      }
    };
    next(); // empty files
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        received += value.length;
        if (received > total) break;
        for (let at = 0; at < value.length;) {
          const take = Math.min(value.length - at, file.length - filled);
          file.set(value.subarray(at, at + take), filled);
          filled += take;
          at += take;
          next();
        }
      }
    } catch (error) {
      throw new PackError(name + ' stopped downloading (' + error.message + ')', 'stopped: ' + error.message);
    }
    if (received !== total) {
      throw new PackError(name + ' does not belong to this version of the page (' + received + ' bytes or more, not ' + total + ')',
        'from another version of the game');
    }
  }

  // One download of a pack at a time; a new call after a failure starts again.
  function fetchPack(name) {
    if (!running[name]) {
      running[name] = download(name).catch((error) => {
        delete running[name];
        throw error;
      });
    }
    return running[name];
  }

  // The pack's files that never came: the game hears of each, once.
  function giveUp(name, reason) {
    for (const [path] of listings[name] || []) {
      if (delivered.has(path)) continue;
      delivered.add(path);
      if (game) game.ccall('undertowFileFailed', null, ['string', 'string'], [ROOT + path, reason]);
    }
  }

  return {
    names: Object.keys(listings),
    gameReady,
    fetch: fetchPack,
    giveUp,
    PackError,
  };
})();
