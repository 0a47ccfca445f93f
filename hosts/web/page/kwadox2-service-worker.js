// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the page for playing offline: every file of the page is cached when the worker is
// installed, and each request goes to the network first (so that a new version is seen at
// once) and to the cache when the network fails.
'use strict';

const CACHE_NAME = 'kwadox2-page';
const PAGE_FILES = [
  './', 'index.html', 'kwadox2-page.css', 'kwadox2-page.js', 'kwadox2-machine.js',
  'kwadox2-one-tab.js', 'kwadox2-replays.js', 'kwadox2-sound.js', 'kwadox2-sound-worklet.js',
  'kwadox2-touch.js', 'kwadox2.js', 'kwadox2.wasm', 'kwadox2.webmanifest', 'kwadox2-icon-32.png',
  'kwadox2-icon-256.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(PAGE_FILES))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function networkFirst(request) {
  const cache = await caches.open(CACHE_NAME);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const cached = await cache.match(request, { ignoreSearch: true });
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(networkFirst(request));
});
