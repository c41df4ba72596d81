// The page's service worker: every file of the page kept on the device, so a
// second visit starts from there and plays offline. The cache is named after
// the build's files; a new build's worker fills its own and drops the old.
'use strict';
const version = 'morvask-@MORVASK_VERSION@';
const files = ['./', @MORVASK_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(version).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('morvask-') && name !== version)
    .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

// From the device when kept (a page's ?seed= is the same page), else from
// the server.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(version)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
