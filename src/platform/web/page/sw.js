// The offline copy: one build of the game, kept whole, answered whole, checked each time it answers.
//
// make_site writes the build line below: the build's hash (of every file of the site) and each file with
// its SHA-256. Install fetches every file into a cache named for the build and checks each against its
// hash (a host that changed builds meanwhile fails the install instead of caching a mixture); one file
// missing fails the install. Fetch answers a file of the build from this worker's cache, after checking
// it against its hash again: storage can be damaged after install (a disk, a cleaner, a browser's bug). A
// copy that is not the build's drops the whole cache (what else of it is sound is not known), the file
// is fetched from the network past any HTTP cache, checked the same way, and the build is cached afresh
// in the background. Activate deletes the caches of other builds of this site. Nothing here touches the
// game's store (IndexedDB).
//
// Why two builds never mix: a page is controlled for its whole life by the worker that answered its
// navigation (or by none, on the first visit), and each worker answers only files of its own build. So
// nothing here calls skipWaiting() or clients.claim(): a new worker waits until no page of the old one is
// open (the old worker and its cache keep serving those pages), and a page loaded without a worker is
// never taken over mid-life by one holding another build. The cost: an update starts on the first visit
// after every tab of the old one has closed.
'use strict';

const BUILD = {"hash": "unassembled", "files": {}}; // @build (written by make_site)

const SCOPE = new URL(self.registration.scope);
const PREFIX = 'undertow:' + SCOPE.pathname + ':';
const CACHE = PREFIX + BUILD.hash;

// The network's copy of a file of this build, past the HTTP cache; a host that now serves another
// build, or a damaged file, is an error (the integrity check).
async function fromNetwork(path) {
  const response = await fetch(new Request(path, {cache: 'no-cache', integrity: BUILD.files[path]}));
  if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
  return response;
}

async function cacheBuild() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.keys(BUILD.files).map(async (path) => cache.put(path, await fromNetwork(path))));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

async function sha256(response) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
  let binary = '';
  for (const byte of digest) binary += String.fromCharCode(byte);
  return 'sha256-' + btoa(binary);
}

let healing = null;
async function answer(path, request, event) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(path);
  // A miss means the browser evicted the whole cache: the network then serves one build whole.
  if (!hit) return fetch(request);
  if ((await sha256(hit.clone())) === BUILD.files[path]) return hit;
  console.info('undertow worker: the offline copy of ' + path + ' is damaged; fetching the build again');
  await caches.delete(CACHE);
  if (!healing) {
    healing = cacheBuild().catch((error) => {
      console.info('undertow worker: the offline copy could not be made again (' + error.message + ')');
    }).finally(() => {
      healing = null;
    });
    event.waitUntil(healing);
  }
  return fromNetwork(path);
}

self.addEventListener('install', (event) => {
  event.waitUntil(cacheBuild());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    }
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return;
  let path;
  try {
    path = decodeURIComponent(url.pathname.slice(SCOPE.pathname.length));
  } catch {
    return; // a malformed path: the network answers it, as without a worker
  }
  if (path === '' || path.endsWith('/')) path += 'index.html';
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, path)) return; // not ours: as without a worker
  event.respondWith(answer(path, request, event));
});
