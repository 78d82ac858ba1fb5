// The offline copy: one build of the game, kept whole, answered whole.
//
// make_site writes the build line below: the build's hash (of every file of the site) and each file with
// its SHA-256. Install fetches every file into a cache named for the build and checks each against its
// hash (a host that changed builds meanwhile fails the install instead of caching a mixture); one file
// missing fails the install. Fetch answers a file of the build from this worker's cache only. Activate
// deletes the caches of other builds of this site.
//
// Why two builds never mix: a page is controlled for its whole life by the worker that answered its
// navigation (or by none, on the first visit), and each worker answers only from the cache of its own
// build. So nothing here calls skipWaiting() or clients.claim(): a new worker waits until no page of the
// old one is open (the old worker and its cache keep serving those pages), and a page loaded without a
// worker is never taken over mid-life by one holding another build. The cost: an update starts on the
// first visit after every tab of the old one has closed.
'use strict';

const BUILD = {"hash": "unassembled", "files": {}}; // @build (written by make_site)

const SCOPE = new URL(self.registration.scope);
const PREFIX = 'undertow:' + SCOPE.pathname + ':';
const CACHE = PREFIX + BUILD.hash;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.entries(BUILD.files).map(async ([path, integrity]) => {
        // no-cache: revalidated with the host, never a stale copy from the HTTP cache
        const response = await fetch(new Request(path, {cache: 'no-cache', integrity}));
        if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
        await cache.put(path, response);
      }));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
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
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(path);
    // A miss means the browser evicted the whole cache: the network then serves one build whole.
    return hit || fetch(request);
  })());
});
