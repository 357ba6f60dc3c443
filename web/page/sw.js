// The service worker: keeps this build of the page in the browser's cache, so
// the game starts with no network after its first visit. scripts/web writes
// the build's stamp and file list below; a new build is a new sw.js, which
// installs its own cache and drops the old one. Only the build's own files are
// answered from the cache; everything else (the server's API) goes to the network.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'quorvane-' + BUILD;

self.addEventListener('install', (event) => {
  // Fresh from the server, past the browser's HTTP cache, so a new build never keeps an old file.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quorvane-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's files by their path under the scope ('' is the page itself).
function fileOf(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  const file = name === '' ? './' : name;
  return FILES.includes(file) ? file : null;
}

self.addEventListener('fetch', (event) => {
  const file = fileOf(event.request);
  if (!file) return;
  // The cached build first (it is this worker's build); the network if it is missing.
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(file).then((hit) => hit || fetch(event.request))));
});
